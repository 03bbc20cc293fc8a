// The repository tree browser: the person picks a folder (a module) or a file below a repository
// URL. The tree is filled lazily: the top level when the dialog opens, each folder the first time
// it is expanded.
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"
#include "provider/core/iroot.h"

#include <vector>

struct ListingEntry;

inline constexpr UINT IDD_MODULE_TREE = 1015;
inline constexpr int IDC_MODULE_TREE = 1051;
inline constexpr int IDI_TREE_FOLDER = 1016;
inline constexpr int IDI_TREE_FOLDER_SELECTED = 1017;
inline constexpr int IDI_TREE_FILE = 1018;

class CModuleTreeDlg : public CDialog {
public:
    explicit CModuleTreeDlg(CWnd* parent = nullptr);
    ~CModuleTreeDlg() override;

    // Storing a context takes a reference and releases the one held before.
    void SetContext(IKwScc* context);

    // False, nothing stored, for an empty text.
    bool SetUrl(const CStr& url);
    // The module opened and selected at start; "\" and "/" both separate its parts.
    bool SetModule(const CStr& module);
    bool SetRevision(const CStr& revision);
    // After IDOK: the chosen folder (a file's folder), and the chosen item's path with a leading "/".
    bool GetModule(CStr& out) const;
    bool GetFileName(CStr& out) const;

    // The template of resource 1015, registered with the dialog layer.
    static void RegisterTemplate();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnItemExpanded(NMHDR* header, LRESULT* result);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);

    DECLARE_MESSAGE_MAP()

private:
    // The listing of url at the dialog's revision; the context's own revision is kept.
    bool Fetch(const CStr& url, ListingEntry& listing);
    void FillTree(HTREEITEM parent, const std::vector<ListingEntry>& entries);
    void OpenPresetModule();

    CTreeCtrl Tree;
    RootPtr<IKwScc> Context;
    CStr Url;
    CImageList Images;
    CStr Module;
    CStr PresetModule;
    CStr FileName;
    CStr Revision = "HEAD";
};
