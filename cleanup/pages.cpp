/*
 * Ties the controls of the two pages to their members and chooses the wizard buttons for each
 * page. Data exchange attaches m_folder, m_operation and m_log to their windows, which has to
 * happen before OnBrowse or other code can use them.
 */
#include "cleanup/pages.h"

#include "cleanup/resource.h"

// ---- first page ----

// clang-format off
BEGIN_MESSAGE_MAP(CFirstPage, CPropertyPage)
    ON_BN_CLICKED(IDC_BROWSE, &CFirstPage::OnBrowse)
END_MESSAGE_MAP()
// clang-format on

CFirstPage::CFirstPage() : CPropertyPage(IDD_FIRST_PAGE) {}

void CFirstPage::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_FOLDER, m_folder);
    DDX_Control(dx, IDC_OPERATION, m_operation);
}

BOOL CFirstPage::OnSetActive() {
    // The buttons belong to the sheet, which both pages share, so each page sets them again
    // whenever it becomes active.
    Sheet()->SetWizardButtons(PSWIZB_NEXT);
    return CPropertyPage::OnSetActive();
}

void CFirstPage::OnBrowse() {
    // A cancelled chooser empties the field.
    m_folder.SetWindowText(brask::BrowseForFolder(this).c_str());
}

// ---- second page ----

CSecondPage::CSecondPage() : CPropertyPage(IDD_SECOND_PAGE) {}

void CSecondPage::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_LOG, m_log);
}

BOOL CSecondPage::OnSetActive() {
    Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    return CPropertyPage::OnSetActive();
}

namespace brask {

std::string BrowseForFolder(CWnd* owner) {
    // The chosen path comes back whole, however long.
    std::optional<std::string> chosen = ui::ChooseFolder(ui::SafeHwnd(owner), "Please choose a folder:", "",
                                                         BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE);
    // No choice becomes an empty string, which OnBrowse writes over the old text.
    return chosen.value_or("");
}

} // namespace brask
