/*
 * Carries one string from the caller through an edit box and back: Value holds it before the
 * window exists and after OK, and the box holds it in between.
 */
#include "provider/dialogs/edit_param_dlg.h"

void CEditParam::RegisterTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = IDD_EDIT_PARAM;
    t.caption = "Edit param";
    t.fontFace = "MS Sans Serif";
    t.fontSize = 8;
    t.cx = 186;
    t.cy = 55;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.controls = {
        DefPushButton("OK", IDOK, 39, 28, 50, 14),
        PushButton("Cancel", IDCANCEL, 93, 28, 50, 14),
        EditText(IDC_EDIT_PARAM_VALUE, 7, 7, 172, 14, ES_AUTOHSCROLL),
    };
    ui::RegisterTemplate(t);
}

CEditParam::CEditParam(CWnd* parent) : CDialog(IDD_EDIT_PARAM, parent) {}

void CEditParam::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_EDIT_PARAM_VALUE, ValueEdit);
}

BOOL CEditParam::OnInitDialog() {
    CDialog::OnInitDialog();
    ValueEdit.SetWindowText(Value.c_str());
    SetWindowText(Caption.c_str());
    return TRUE;
}

void CEditParam::OnOK() {
    CString text;
    // The box is read before CDialog::OnOK ends the dialog. Cancel skips this, so Value keeps what
    // SetValue stored.
    ValueEdit.GetWindowText(text);
    Value = text;
    CDialog::OnOK();
}
