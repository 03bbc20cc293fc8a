// The "File info" page of the options sheet, present when the sheet is opened for one file: the
// file's URL, path, branch or tag, version and lock, and its versioned properties, which the page
// adds, edits and removes, each change committed at once.
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"

inline constexpr UINT IDD_FILE_INFO_PAGE = 1008;
inline constexpr int IDC_FILE_URL = 1000;
inline constexpr int IDC_FILE_PATH = 1019;
inline constexpr int IDC_FILE_VERSION = 1020;
inline constexpr int IDC_FILE_LOCK = 1022;
inline constexpr int IDC_FILE_VALUE = 1023;
inline constexpr int IDC_FILE_PROPERTIES = 1101;
inline constexpr int IDC_FILE_ADD = 1102;
inline constexpr int IDC_FILE_EDIT = 1103;
inline constexpr int IDC_FILE_REMOVE = 1104;
inline constexpr int IDC_FILE_SAVE = 1112;
inline constexpr int IDC_FILE_BRANCH = 1308;

class CFilePropPage : public CPropertyPage {
    DECLARE_DYNCREATE(CFilePropPage)

public:
    CFilePropPage();
    ~CFilePropPage() override;

    static void RegisterTemplate();

    // Reads the file's information and properties (before the page has a window); always true.
    // The context is the sheet's, which outlives the page.
    BOOL Init(IKwScc* context, const char* path);
    void RefreshProperties();

    CStr PathText;
    CStr VersionText;
    CStr LockText;
    CStr UrlText;
    CStr ValueText;
    CStr BranchText;
    PropertyMap Properties;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnSelectionChanged();
    void OnAdd();
    void OnEdit();
    void OnRemove();
    void OnSave();

    DECLARE_MESSAGE_MAP()

private:
    void FindBranchOrTag(const CStr& repositoryRoot);
    void OpenPropertyDialog(const CStr& name);
    CStr SelectedName() const;
    void ShowFailure();

    CListBox PropertiesCtrl;
    CStr Title;
    IKwScc* Context = nullptr;
};
