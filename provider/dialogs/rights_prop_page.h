// The "About (copyrights)" page of the options sheet: the provider's version and the Subversion
// client's version text.
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/ikwscc.h"

#include <string>

inline constexpr UINT IDD_ABOUT_PAGE = 1011;
inline constexpr int IDC_ABOUT_CLIENT_VERSION = 1041;
inline constexpr int IDC_ABOUT_VERSION = 1133;

class CRightsPropPage : public CPropertyPage {
    DECLARE_DYNCREATE(CRightsPropPage)

public:
    CRightsPropPage();
    ~CRightsPropPage() override;

    static void RegisterTemplate();
    // Asks the client for its version text now, before the sheet's window exists.
    BOOL Init(IKwScc* context, const char* path);

    std::string ClientVersion;
    std::string Unused;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
};
