// The connect dialog: the person binds a local folder to a place in a repository (the repository
// URL, the module below it, the local path, the revision and the user name). It checks that the
// URL and the module answer, creates a local repository or a module, browses the repository, the
// disk and the history, and remembers the URLs and modules used in the known lists.
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/advanced_get_options.h"
#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"
#include "provider/core/iroot.h"

inline constexpr UINT IDD_CONNECT = 1000;
inline constexpr int IDC_CONNECT_URL = 1000;
inline constexpr int IDC_CONNECT_URL_BROWSE = 1001;
inline constexpr int IDC_CONNECT_MODULE = 1002;
inline constexpr int IDC_CONNECT_LOCAL_PATH = 1003;
inline constexpr int IDC_CONNECT_URL_CHECK = 1004;
inline constexpr int IDC_CONNECT_URL_CREATE = 1005;
inline constexpr int IDC_CONNECT_URL_STATUS = 1006;
inline constexpr int IDC_CONNECT_MODULE_CHECK = 1007;
inline constexpr int IDC_CONNECT_MODULE_CREATE = 1008;
inline constexpr int IDC_CONNECT_LOCAL_BROWSE = 1009;
inline constexpr int IDC_CONNECT_MODULE_STATUS = 1010;
inline constexpr int IDC_CONNECT_MODULE_BROWSE = 1011;
inline constexpr int IDC_CONNECT_HELP = 1044;
inline constexpr int IDC_CONNECT_USER = 1114;
inline constexpr int IDC_CONNECT_REVISION_LABEL = 1146;
inline constexpr int IDC_CONNECT_REVISION = 1147;
inline constexpr int IDC_CONNECT_REVISION_BROWSE = 1148;

class CConnect2CVS : public CDialog {
public:
    explicit CConnect2CVS(CWnd* parent = nullptr);
    ~CConnect2CVS() override;

    // Storing a context takes a reference and releases the one held before.
    void SetContext(IKwScc* context);

    CStr Url;
    CStr LocalPath;
    // The part of the binding's URL below Url, escaped as URLs are; its field shows the names
    // unescaped, and a name typed there is taken literally.
    CStr Module;
    CStr HelpText;
    CStr UserName;
    CStr Revision;
    bool LocalPathEditable = false;
    bool RevisionEnabled = true;
    // Its revision is shown at start and receives the chosen one at OK.
    CAdvancedGetOptions Options;

    // The template of resource 1000, registered with the dialog layer.
    static void RegisterTemplate();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);

    void OnUrlEditChange();
    void OnBrowseUrl();
    void OnCheckUrl();
    void OnCreateRepository();
    void OnCreateModule();
    // The status line says a creation succeeded; a failure also shows the error in a box.
    void ShowCreation(bool created, CStatic& status, const char* done, const char* failed, const char* bad);
    void OnCheckModule();
    void OnBrowseModule();
    void OnBrowseLocalPath();
    void OnModuleEditChange();
    void OnModuleSelChange();
    void OnBrowseRevision();

    DECLARE_MESSAGE_MAP()

private:
    void NormalizeFields();
    // The local path follows a new module text while it may be changed.
    void OnModuleChange(const CStr& module);
    // The module below Url that a resolved URL names (decoded); empty when it lies elsewhere.
    CStr ModuleOf(const CStr& resolved) const;

    RootPtr<IKwScc> Context;
    CStr PathModule;
    CStrList KnownRoots;
    CStrList KnownModules;

    CEdit UserNameCtrl;
    CButton LocalPathButton;
    CEdit LocalPathCtrl;
    CStatic ModuleStatus;
    CComboBox ModuleCtrl;
    CStatic UrlStatus;
    CComboBox UrlCtrl;
};
