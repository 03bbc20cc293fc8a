// The questions about files of an open project that were removed or renamed outside the
// environment: the monitor worker shows them, modally on its own thread with no parent window,
// once a queue has settled. The person ticks what should reach the repository and gives a
// comment; the dialog carries it out through a session of its own whose output lines fill the
// dialog's log.
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"
#include "provider/core/ikwsccout.h"
#include "provider/core/iroot.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

inline constexpr UINT IDD_RENAMED_CHOOSER = 1033;
inline constexpr UINT IDD_REMOVED_CHOOSER = 1035;

inline constexpr int IDC_CHOOSER_HEADING = 1091;
inline constexpr int IDC_CHOOSER_QUESTION = 1092;
inline constexpr int IDC_CHOOSER_FILES_LABEL = 1093;
inline constexpr int IDC_CHOOSER_TREE = 1115;
inline constexpr int IDC_CHOOSER_COMMENT_LABEL = 1094;
inline constexpr int IDC_CHOOSER_COMMENT = 1042;
inline constexpr int IDC_CHOOSER_LOG_LABEL = 1095;
inline constexpr int IDC_CHOOSER_LOG = 1041;
inline constexpr int IDC_CHOOSER_DISABLE = 1049;

// What the two dialogs share: the layout, the off-line check and the two presses of OK (the first
// does the work and shows the log, the second closes), Cancel, the monitoring check box, and the
// output side that writes into the log.
class CChooserDlg : public CDialog, public IKwSccOut {
public:
    ~CChooserDlg() override;

    // The output side: the dialog lives exactly as long as its modal run, so nothing is counted.
    int32_t AddRef() override { return 0; }
    int32_t Release() override { return 0; }
    bool GetInterface(int32_t, void** out) override;
    void OnRelease(int32_t) override {}
    void OnAddRef(int32_t) override {}
    bool WriteError(const char* text) override { return AppendLog(text); }
    bool WriteWarning(const char* text) override { return AppendLog(text); }
    bool WriteInfo(const char* text) override { return AppendLog(text); }
    bool WriteStatus(const char* text) override { return AppendLog(text); }
    bool ShowProgress(bool, HWND) override { return true; }
    bool Progress(int, int) override { return false; }

    // The templates of both dialogs.
    static void RegisterTemplates();

protected:
    CChooserDlg(UINT templateId, CWnd* parent);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDisableMonitoring();
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);

    // What differs between the two.
    virtual const char* Caption() const = 0;
    virtual const char* Question() const = 0;
    virtual const char* MonitorOption() const = 0;
    // Under ProviderLock: prunes the queue and lists what is left (AddItem).
    virtual void BuildList() = 0;
    // The first OK past the off-line check.
    virtual void OnCheckPassed() {}
    virtual void ApplyChoices() = 0;
    // The paths the work may change: it waits for the turns of their working copies.
    virtual CStrList PathsOfTheWork() const;
    // Under ProviderLock: what Cancel forgets, the listed entries (a folder with its contents) only.
    virtual void EmptyQueues() = 0;

    // A top-level item, checked, shown in ItemByPath under path.
    void AddItem(const CStr& path, const CStr& text);
    bool IsChecked(const CStr& path);
    // Opens the project of the working copy that holds folder on the dialog's session, with the
    // user name of its record; CloseProject closes it again.
    void OpenProjectOf(const CStr& folder);
    void CloseProject();
    CStr Comment();
    bool AppendLog(const char* text);

    RootPtr<IKwScc> Context;
    std::map<CStr, HTREEITEM> ItemByPath;

    DECLARE_MESSAGE_MAP()

private:
    // Whether the servers of the listed files answer, asking the person when they do not.
    bool PassOfflineCheck();

    CButton OkButton;
    CEdit CommentEdit;
    CEdit LogEdit;
    CButton CancelButton;
    CTreeCtrl Tree;
    int DisableMonitoring = 0;
};

// Files removed outside the environment: the checked ones are removed in the repository with the
// comment, one commit per folder.
class CRemovedChooserDlg : public CChooserDlg {
public:
    explicit CRemovedChooserDlg(CWnd* parent = nullptr);

protected:
    const char* Caption() const override;
    const char* Question() const override;
    const char* MonitorOption() const override { return "/SVN/REMOVEMONITOR"; }
    void BuildList() override;
    void OnCheckPassed() override;
    void ApplyChoices() override;
    void EmptyQueues() override;

private:
    // Removals the repository refused: they stay queued, to be asked about again.
    std::set<CStr> OfferAgain;
};

// Files renamed outside the environment: each checked one goes back to its old name on disk, is
// renamed through the working copy and committed, old and new path together, one commit per
// working copy.
class CRenamedChooserDlg : public CChooserDlg {
public:
    explicit CRenamedChooserDlg(CWnd* parent = nullptr);

protected:
    const char* Caption() const override;
    const char* Question() const override;
    const char* MonitorOption() const override { return "/SVN/RENAMEMONITOR"; }
    void BuildList() override;
    void ApplyChoices() override;
    CStrList PathsOfTheWork() const override;
    void EmptyQueues() override;

private:
    // Puts the checked items back at their old names, each in its turn; the ones moved back, in
    // the order they went.
    CStrList MoveBackInTurn(const CStrList& oldPaths);
    // One item back at its old name, when what the watcher saw still holds.
    bool MoveBack(const CStr& oldPath);
    // The rename of an item moved back; on failure the item returns to its new name.
    bool RenameInWorkingCopy(const CStr& oldPath);
    // Moves (old path, new path) whose commit failed: undone in the working copy, each left at its
    // new name on disk and offered again.
    void UndoMoves(const std::vector<std::pair<CStr, CStr>>& moves);

    std::map<CStr, CStr> NewPathByOld;
    // Renames that could not be carried out yet: they stay queued, to be asked about again.
    std::map<CStr, CStr> OfferAgain;
};

// The monitor worker's choosers: each runs its dialog modally on the calling thread, with no parent.
void ShowRemovedChooser();
void ShowRenamedChooser();
