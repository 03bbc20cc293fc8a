// The small questions and notices of the repository binding: the Unified root MODULE, the default
// module for tags or branches, which changed binding values to store in the repository, and the
// warning that the environment may ignore the advanced get options. Each is a modal dialog the
// caller fills through its public members and reads after DoModal; none owns its context.
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"

#include <vector>

inline constexpr UINT IDD_ASK_MODULE_ROOT = 1048;
inline constexpr UINT IDD_ASK_TAGS_DIR = 1050;
inline constexpr UINT IDD_SAVE_BINDING = 1051;
inline constexpr UINT IDD_ADV_GET_WARN = 1060;

inline constexpr int IDC_MODULE_ROOT_GROUP = 1307;
inline constexpr int IDC_MODULE_ROOT_TEXT = 1237;
inline constexpr int IDC_MODULE_ROOT_EDIT = 1236;
inline constexpr int IDC_MODULE_ROOT_BROWSE = 1235;

inline constexpr int IDC_TAGS_DIR_GROUP = 1242;
inline constexpr int IDC_TAGS_DIR_ROOT_LABEL = 1243;
inline constexpr int IDC_TAGS_DIR_LABEL = 1244;
inline constexpr int IDC_TAGS_DIR_ROOT = 1245;
inline constexpr int IDC_TAGS_DIR_EDIT = 1246;
inline constexpr int IDC_TAGS_DIR_BROWSE = 1241;

inline constexpr int IDC_SAVE_BINDING_GROUP = 1307;
inline constexpr int IDC_SAVE_BINDING_TEXT = 1306;
inline constexpr int IDC_SAVE_BINDING_LIST = 1048;
inline constexpr int IDC_SAVE_BINDING_SAVE = 6;
inline constexpr int IDC_SAVE_BINDING_DONT_SAVE = 7;

inline constexpr int IDC_ADV_GET_WARN_TEXT = 1306;
inline constexpr int IDC_ADV_GET_WARN_DONT_SHOW = 1312;

// The repository tree browser behind the "..." buttons: shown with no parent window, it starts at
// module below repositoryUrl and, when the person confirms, gives the chosen module (true). While
// none is installed the buttons are disabled.
using ModuleBrowser = bool (*)(IKwScc* context, const CStr& repositoryUrl, CStr& module);
void SetModuleBrowser(ModuleBrowser browser);

// Asks for the Unified root MODULE. IDOK: Module is a folder the repository holds ("/" first, or
// empty for the repository root itself).
class CAskModuleRootDlg : public CDialog {
public:
    explicit CAskModuleRootDlg(CWnd* parent = nullptr);

    CStr Module;
    IKwScc* Context = nullptr;
    CStr RepositoryUrl;

    static void RegisterTemplate();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnBrowse();
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);

    DECLARE_MESSAGE_MAP()
};

// Asks for the default module for tags (ForTags) or for branches. IDOK: Module differs from
// RootModule and exists in the repository (or was just made there).
class CAskTagsDirDlg : public CDialog {
public:
    explicit CAskTagsDirDlg(CWnd* parent = nullptr);

    CStr Module;
    CStr RootModule;
    IKwScc* Context = nullptr;
    CStr RepositoryUrl;
    bool ForTags = false;

    static void RegisterTemplate();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnBrowse();
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);

    DECLARE_MESSAGE_MAP()
};

// Lists the binding values to store in the repository, each checked at start. Answers
// IDC_SAVE_BINDING_SAVE (6) with Checked filled (1 per checked item, 0 otherwise),
// IDC_SAVE_BINDING_DONT_SAVE (7), or IDCANCEL.
class CSaveBindingDlg : public CDialog {
public:
    explicit CSaveBindingDlg(CWnd* parent = nullptr);

    CStrList Items;
    std::vector<int> Checked;

    static void RegisterTemplate();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnSave();
    void OnDontSave();

    DECLARE_MESSAGE_MAP()

private:
    CCheckListBox CheckList;
};

// Warns that the environment may ignore the advanced get options, until the person asks never to
// be warned again ("/DIALOG/ADVGETWARN" = "1" through Context). IDOK, or IDCANCEL when it closed
// at once because the warning is off; the caller goes on either way.
class CAdvGetWarnDlg : public CDialog {
public:
    explicit CAdvGetWarnDlg(CWnd* parent = nullptr);

    IKwScc* Context = nullptr;
    int DontShowAgain = 0;

    static void RegisterTemplate();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
};

// Registers the four templates.
void RegisterBindingDialogTemplates();
