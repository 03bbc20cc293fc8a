/*
 * Lets the person pick one path out of several and accepts OK only with a row selected. Files must
 * be filled before DoModal, because the list is built once in OnInitDialog.
 */
#include "provider/dialogs/file_chooser_dlg.h"

#include "provider/core/translate.h"

void CFileChooserDlg::RegisterTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = IDD_FILE_CHOOSER;
    t.caption = "Choose file for history";
    t.fontFace = "MS Sans Serif";
    t.fontSize = 8;
    t.cx = 307;
    t.cy = 223;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.controls = {
        DefPushButton("OK", IDOK, 95, 202, 50, 14),
        PushButton("Cancel", IDCANCEL, 161, 202, 50, 14),
        LText(
            "IDE supplies several files for Halvyn operation that support only one file. Please choose file "
            "for operation.",
            IDC_FILE_CHOOSER_TEXT, 5, 4, 297, 18),
        Control("List1", IDC_FILE_CHOOSER_LIST, WC_LISTVIEWA,
                LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER | LVS_NOSORTHEADER |
                    WS_BORDER | WS_TABSTOP,
                5, 25, 297, 171),
    };
    ui::RegisterTemplate(t);
}

CFileChooserDlg::CFileChooserDlg(CWnd* parent) : CDialog(IDD_FILE_CHOOSER, parent) {}

void CFileChooserDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_FILE_CHOOSER_LIST, FileList);
}

BOOL CFileChooserDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Wide enough for any path; the heading is hidden and stays untranslated.
    FileList.InsertColumn(0, "name", LVCFMT_LEFT, 8196);
    // Rows are inserted at rising indexes, so the list keeps the order of Files: three files
    // become rows 0, 1 and 2.
    int row = 0;
    for (const CStr& file : Files)
        FileList.InsertItem(row++, file.c_str());
    SetWindowText(Tr("Choose file for history"));
    SetDlgItemText(
        IDC_FILE_CHOOSER_TEXT,
        Tr("IDE supplies several files for Halvyn operation that support only one file. Please choose "
           "file for operation."));
    SetDlgItemText(IDOK, Tr("Ok"));
    SetDlgItemText(IDCANCEL, Tr("Cancel"));
    return TRUE;
}

void CFileChooserDlg::OnOK() {
    // Starting at -1 includes row 0 in the search. LVS_SINGLESEL allows one selected row at most,
    // so the first hit is the choice; a negative result means none, as with an empty list.
    const int row = FileList.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        MessageBox(Tr("Please select file"), Tr("Error"), MB_OK | MB_ICONWARNING);
        // Returning without CDialog::OnOK keeps the dialog open for another try.
        return;
    }
    Chosen = FileList.GetItemText(row, 0);
    CDialog::OnOK();
}
