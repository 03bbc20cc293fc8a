// The progress window's settings: whether it shows itself for long operations and after how many
// seconds, whether and when it closes, its transparency and the old style.
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/ikwscc.h"
#include "provider/core/iroot.h"

// The ids tie the template, the data exchange and the message map together, so each control must
// keep one distinct id within the dialog.
inline constexpr UINT IDD_PROGRESS_SETTINGS = 1061;
inline constexpr int IDC_PS_SHOW = 1033;
inline constexpr int IDC_PS_SHOW_SECONDS = 1322;
inline constexpr int IDC_PS_SECONDS_LABEL = 1323;
inline constexpr int IDC_PS_CLOSE = 1325;
inline constexpr int IDC_PS_CLOSE_SECONDS = 1321;
inline constexpr int IDC_PS_INACTIVITY_LABEL = 1324;
inline constexpr int IDC_PS_TRANSPARENT = 1318;
inline constexpr int IDC_PS_TRANSPARENCY = 1319;
inline constexpr int IDC_PS_PERCENT = 1320;
inline constexpr int IDC_PS_OLDSTYLE = 1317;

class CProgressSettingsDlg : public CDialog {
public:
    CProgressSettingsDlg(IKwScc* context, CWnd* parent);
    ~CProgressSettingsDlg() override;

    static void RegisterTemplate();

    // The on/off fields are int, not bool, because DDX_Check exchanges the button state as an int.
    int OldStyle = 0;
    int ShowEnabled = 0;
    // Whole seconds from 0 to 600; the stored option is this times 1000.
    int ShowSeconds = 0;
    int CloseEnabled = 0;
    int CloseSeconds = 0;
    int Transparent = 0;
    // Percent, from 0 to 90.
    int Transparency = 25;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void UpdateEnabling();
    void UpdatePercentLabel();
    void OnHScroll(UINT code, UINT position, CScrollBar* scrollBar);

    DECLARE_MESSAGE_MAP()

private:
    CStr Read(const char* path, const char* defaultText);

    // May be null: the dialog then shows the defaults and OK stores nothing.
    RootPtr<IKwScc> Context;
    // Has no window until the first data exchange attaches it.
    CSliderCtrl TransparencyCtrl;
};
