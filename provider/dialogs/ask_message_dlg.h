// The commit message dialog: the person writes or confirms a commit's log message and, when the
// working copy is connected to an issue tracker, the issue id that goes with it.
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"
#include "provider/core/iroot.h"

#include <memory>

inline constexpr UINT IDD_ASK_MESSAGE = 1036;
inline constexpr int IDC_ASK_MESSAGE_DISABLE = 1120;
inline constexpr int IDC_ASK_MESSAGE_TEXT = 1121;
inline constexpr int IDC_ASK_MESSAGE_BUGID_LABEL = 3000;
inline constexpr int IDC_ASK_MESSAGE_BUGID = 3001;

// The issue tracker's settings, from the repository's "bugtraq:" properties.
struct IssueTrackerSettings {
    bool UseBugId = false;
    bool NumericOnly = true;
    bool WarnIfNoIssue = false;
    CStr Label;
    CStr LogRegex1;
    CStr LogRegex2;
};

class CAskMessageDlg : public CDialog {
public:
    explicit CAskMessageDlg(CWnd* parent = nullptr);
    ~CAskMessageDlg() override;

    // Storing a session takes a reference and releases the one held before.
    void SetSession(IKwScc* session);

    CStr Message;
    IssueTrackerSettings Tracker;
    CStr BugId;

    // The template of resource 1036, registered with the dialog layer.
    static void RegisterTemplate();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnMessageChanged();

    DECLARE_MESSAGE_MAP()

private:
    RootPtr<IKwScc> Session;
    CRichEditCtrl MessageCtrl;
    CButton DisableCheck;
    std::unique_ptr<CStatic> BugIdLabelCtrl;
    std::unique_ptr<CEdit> BugIdEdit;
};
