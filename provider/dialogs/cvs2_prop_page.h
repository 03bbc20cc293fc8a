// The "SVN options" page of the options sheet: one check box per switch of the provider's
// behaviour, when to ask for commit messages, the language, and the progress window's settings.
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"
#include "provider/core/iroot.h"

#include <array>

inline constexpr UINT IDD_SVN_OPTIONS_PAGE = 1013;
inline constexpr int IDC_OPT_ASKMESSAGE = 1123;
inline constexpr int IDC_OPT_LANGUAGE = 1047;
inline constexpr int IDC_OPT_PROGRESS_SETTINGS = 1326;
inline constexpr int IDC_OPT_REMOVE_LOCAL = 1316;

// A check box of the page and the setting it edits.
struct OptionCheckBox {
    int Id;
    const char* Text;
    const char* Setting;
    const char* Default;
};

// In the page's order, top to bottom.
extern const std::array<OptionCheckBox, 21> SvnOptionCheckBoxes;

class CCvs2PropPage : public CPropertyPage {
    DECLARE_DYNCREATE(CCvs2PropPage)

public:
    CCvs2PropPage();
    ~CCvs2PropPage() override;

    static void RegisterTemplate();
    BOOL SetContext(IKwScc* context, const char* path);

    // One per entry of SvnOptionCheckBoxes.
    std::array<int, 21> Checks{};

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void OnChanged();
    void OnProgressSettings();

    DECLARE_MESSAGE_MAP()

private:
    void FillLanguages();

    CComboBox AskMessageCtrl;
    CComboBox LanguageCtrl;
    CStr Title;
    RootPtr<IKwScc> Context;
};
