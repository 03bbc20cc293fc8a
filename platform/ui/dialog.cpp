/*
 * Turns a dialog object into a window by handing its template to the ui dialog core, and leads the
 * core's messages back into virtual methods. The object keeps its own copy of the template, which
 * DoModal and Create both fetch when it is not there yet. The message map carries WM_INITDIALOG
 * and the OK and Cancel commands to the handlers, which finish in ui::EndDialog unless validation
 * holds OnOK back.
 */
#include "platform/ui/dialog.h"

#include "platform/ui/dialogcore.h"
#include "platform/ui/driver.h"
#include "platform/ui/msgbox.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

// clang-format off
BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
    ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
END_MESSAGE_MAP()
// clang-format on

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_pParentWnd(parent), m_nIDHelp(templateId), templateId_(templateId) {}

CDialog::~CDialog() = default;

bool CDialog::LoadTemplate() {
    if (haveTemplate_)
        return true;
    if (!ui::FindTemplate(templateId_, template_)) {
        ui::ReportFault("dialog " + std::to_string(templateId_) + " has no template");
        return false;
    }
    haveTemplate_ = true;
    return true;
}

// Unlike LoadTemplate this reports no fault when the lookup fails, and the next call looks again.
// The reference is to the object's own copy, so changes made before DoModal or Create go into the
// window.
ui::DialogTemplate& CDialog::Template() {
    if (!haveTemplate_ && ui::FindTemplate(templateId_, template_))
        haveTemplate_ = true;
    return template_;
}

INT_PTR CDialog::DoModal() {
    if (!LoadTemplate())
        return -1;
    return ui::RunModalDialog(template_, ui::SafeHwnd(m_pParentWnd), this);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    // Another id drops the cached copy together with changes made through Template(); the same id
    // keeps them.
    if (templateId != templateId_) {
        templateId_ = templateId;
        haveTemplate_ = false;
    }
    m_pParentWnd = parent;
    if (!LoadTemplate())
        return FALSE;
    return CreateIndirect(template_, parent);
}

BOOL CDialog::CreateIndirect(const ui::DialogTemplate& dialogTemplate, CWnd* parent) {
    // Create passes template_ itself, so the address is compared to avoid copying the template
    // onto itself.
    if (&dialogTemplate != &template_) {
        template_ = dialogTemplate;
        templateId_ = dialogTemplate.id;
        haveTemplate_ = true;
    }
    m_pParentWnd = parent;
    HWND dialog = ui::CreateDialogWindow(template_, ui::SafeHwnd(parent), this);
    if (dialog == nullptr)
        return FALSE;
    if ((template_.style & WS_CHILD) == 0)
        ui::CurrentDriver()->DialogCreated(dialog, template_.id, false);
    return TRUE;
}

void CDialog::EndDialog(int result) {
    ui::EndDialog(m_hWnd, result);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    // A child dialog (a property page) leaves its keyboard to the dialog it sits in.
    if ((GetStyle() & WS_CHILD) != 0)
        return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR && msg->message != WM_KEYUP)
        return FALSE;
    // ui::IsDialogMessage dispatches what it does not use itself, so TRUE means the caller must
    // not dispatch the message again.
    return ui::IsDialogMessage(m_hWnd, msg);
}
