// The options sheet: the pages that set the provider's options, in the order File info (only when
// opened for a file), SVN executables, SVN options, Known lists, About (copyrights). Each options
// page reads its settings when it is first shown, and OK or Apply writes those of every page shown.
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"
#include "provider/core/iroot.h"
#include "provider/dialogs/cvs2_prop_page.h"
#include "provider/dialogs/cvs_prop_page.h"
#include "provider/dialogs/file_prop_page.h"
#include "provider/dialogs/lists_prop_page.h"
#include "provider/dialogs/rights_prop_page.h"

// The id the sheet's window is made with, by which drivers find it.
inline constexpr UINT IDD_PROPERTIES_SHEET = 30001;

class CKwSccPropertiesSheet : public CPropertySheet {
public:
    // path may be null (no file); startPage indexes the pages added.
    CKwSccPropertiesSheet(IKwScc* context, const char* path, const char* caption, CWnd* parent,
                          int startPage);
    ~CKwSccPropertiesSheet() override;

    // The page templates, registered with the dialog layer.
    static void RegisterTemplates();

    BOOL OnInitDialog() override;

    RootPtr<IKwScc> Context;
    CStr FilePath;
    CFilePropPage FilePage;
    CCvsPropPage ExecutablesPage;
    CCvs2PropPage OptionsPage;
    CListsPropPage ListsPage;
    CRightsPropPage RightsPage;

protected:
    DECLARE_MESSAGE_MAP()
};
