/*
 * Puts the options sheet together from pages that are its own members, handing each the context it
 * works with. The constructor decides which pages exist and in what order.
 */
#include "provider/dialogs/properties_sheet.h"

#include "provider/dialogs/progress_settings_dlg.h"
#include "provider/dialogs/prop_add_dlg.h"

// Also registers two dialogs that are not pages of the sheet.
void CKwSccPropertiesSheet::RegisterTemplates() {
    CFilePropPage::RegisterTemplate();
    CPropAddDlg::RegisterTemplate();
    CCvsPropPage::RegisterTemplate();
    CCvs2PropPage::RegisterTemplate();
    CListsPropPage::RegisterTemplate();
    CRightsPropPage::RegisterTemplate();
    CProgressSettingsDlg::RegisterTemplate();
}

// With a path, startPage 0 is the file page; without one, it is the executables page.
CKwSccPropertiesSheet::CKwSccPropertiesSheet(IKwScc* context, const char* path, const char* caption,
                                             CWnd* parent, int startPage)
    : CPropertySheet(caption, parent, static_cast<UINT>(startPage)) {
    m_nSheetId = IDD_PROPERTIES_SHEET;
    Context = RootPtr<IKwScc>(context);
    // A null path becomes empty text, so the later pages still get a valid string.
    FilePath = path != nullptr ? path : "";
    // The file's information is read here, before the sheet has a window.
    if (path != nullptr) {
        FilePage.Init(context, FilePath.c_str());
        // AddPage keeps a pointer, so the page must live as long as the sheet.
        AddPage(&FilePage);
    }
    ExecutablesPage.SetContext(context, FilePath.c_str());
    AddPage(&ExecutablesPage);
    OptionsPage.SetContext(context, FilePath.c_str());
    AddPage(&OptionsPage);
    ListsPage.SetContext(context);
    AddPage(&ListsPage);
    RightsPage.Init(context, FilePath.c_str());
    AddPage(&RightsPage);
}

CKwSccPropertiesSheet::~CKwSccPropertiesSheet() = default;

// clang-format off
BEGIN_MESSAGE_MAP(CKwSccPropertiesSheet, CPropertySheet)
END_MESSAGE_MAP()
// clang-format on

BOOL CKwSccPropertiesSheet::OnInitDialog() {
    return CPropertySheet::OnInitDialog();
}
