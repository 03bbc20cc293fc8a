/*
 * Runs the settings window: it fills a tree with drives and stored locations, lets the user tick,
 * add and delete them, and turns the result into running watchers and stored settings.
 * LocationItems maps each known path to its tree item, and the items' check marks decide which
 * paths become roots. OnApply is the centre: it stores the switches, cleans the caches up when one
 * changed, then brings the running watchers into line with the tree. Message boxes and the folder
 * chooser let a stop request in while they are up, so code after them tests IsWindow before
 * touching controls.
 */
#include "monitor/main_dlg.h"

#include "monitor/app_state.h"
#include "monitor/autostart.h"
#include "monitor/monitors.h"
#include "monitor/root_cache.h"
#include "monitor/settings_flags.h"
#include "monitor/settings_store.h"
#include "platform/ui/mfc.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace tillet {

namespace {

constexpr size_t kMaxItemText = 259;

} // namespace

// Only checked locations count as outer ones. With /a/ and /a/b/ checked and /c/ unchecked, roots
// gets /a/ and others gets /a/b/ and /c/; with /a/ unchecked instead, /a/b/ becomes a root itself.
void SplitLocationMarks(const std::map<std::string, bool>& marks, std::vector<std::string>& roots,
                        std::vector<std::string>& others) {
    for (const auto& [path, checked] : marks) {
        if (!checked) {
            others.push_back(path);
            continue;
        }
        bool inside = std::any_of(marks.begin(), marks.end(), [&](const auto& outer) {
            // The path is left out of its own search, so that it cannot count as lying inside
            // itself.
            return outer.first != path && outer.second && IsPathPrefix(outer.first, path);
        });
        (inside ? others : roots).push_back(path);
    }
}

} // namespace tillet

LRESULT CAboutDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    CenterWindow(GetParent());
    return TRUE;
}

LRESULT CAboutDlg::OnCloseCmd(WORD, WORD id, HWND, BOOL&) {
    EndDialog(id);
    return 0;
}

// The control is looked up from the window on each call and not kept, so callers need a window
// that still exists.
ui::TreeViewControl* CZarnikTilletMainDlg::Tree() const {
    return ui::ControlOf<ui::TreeViewControl>(win::GetDlgItem(m_hWnd, IDC_TREE_LOCATIONS));
}

// A location is listed only when it is a folder that exists; every folder shows the same icon.
HTREEITEM CZarnikTilletMainDlg::InsertLocationItem(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return nullptr;
    TVINSERTSTRUCTA insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    // The insert structure wants a writable char pointer, which the const path cannot give; the
    // copy lives until Insert returns.
    std::string text = path;
    insert.item.pszText = text.data();
    return Tree()->Insert(insert);
}

LRESULT CZarnikTilletMainDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    CenterWindow();
    SetIcon(ui::LoadIconResource(IDR_MAINFRAME), TRUE);
    SetIcon(ui::LoadIconResource(IDR_MAINFRAME), FALSE);
    if (CMessageLoop* loop = _Module.GetMessageLoop()) {
        loop->AddMessageFilter(this);
        loop->AddIdleHandler(this);
    }
    // The check box style has to be on before the first item goes in, since the marks are set
    // while the tree is filled below.
    GetDlgItem(IDC_TREE_LOCATIONS).ModifyStyle(0, TVS_CHECKBOXES);
    auto& flags = tillet::SettingsFlags();
    CheckRadioButton(IDC_RADIO_MONITORED, IDC_RADIO_NOT_MONITORED,
                     flags.InversLogic ? IDC_RADIO_NOT_MONITORED : IDC_RADIO_MONITORED);
    CheckDlgButton(IDC_CHECK_SVN, flags.CheckSVN ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CHECK_CVS, flags.CheckCVS ? BST_CHECKED : BST_UNCHECKED);

    // Drives start out checked, and their items are remembered in DriveItems so that OnDelete
    // leaves them alone.
    for (const std::string& drive : tillet::LogicalDriveRoots()) {
        if (HTREEITEM item = InsertLocationItem(drive)) {
            LocationItems[drive] = item;
            DriveItems.insert(item);
            Tree()->SetCheck(item, true);
        }
    }
    // Read after the drives are in, so that a stored mark replaces a drive's default one and a
    // stored drive gets no second item.
    ReadCheckDrivers();

    std::string startup;
    tillet::ReadStartupValue(startup);
    // Whatever non-empty value is stored ticks the box; it is not compared with the program's own
    // path.
    CheckDlgButton(IDC_START_WITH_SESSION, startup.empty() ? BST_UNCHECKED : BST_CHECKED);
    return TRUE;
}

// The value is a run of path;flag; pairs. For "/home/a/;1;/srv/;0;" the first round finds the
// separators at 8 and 10, takes "/home/a/" with "1" and goes on at 11; after the second pair no
// separator is left and the loop ends. An empty value adds nothing, and a tail without its closing
// semicolon is dropped.
void CZarnikTilletMainDlg::ReadCheckDrivers() {
    std::string value;
    tillet::RegReadString(HKEY_CURRENT_USER, tillet::SettingPath("CheckDrivers"), value);
    size_t at = 0;
    for (;;) {
        size_t pathEnd = value.find(';', at);
        if (pathEnd == std::string::npos)
            break;
        size_t flagEnd = value.find(';', pathEnd + 1);
        if (flagEnd == std::string::npos)
            break;
        std::string path = value.substr(at, pathEnd - at);
        std::string flag = value.substr(pathEnd + 1, flagEnd - pathEnd - 1);
        // Another flag means that the pairs can no longer be told apart, so reading ends here; the
        // pairs already read stay.
        if (flag != "0" && flag != "1")
            break;
        at = flagEnd + 1;
        auto known = LocationItems.find(path);
        // A path listed twice reuses its item, and the later flag wins.
        HTREEITEM item = known != LocationItems.end() ? known->second : InsertLocationItem(path);
        // Stored even when null: a location whose folder is absent now stays known, so OnApply
        // does not take its watcher for a deleted one.
        LocationItems[path] = item;
        if (item != nullptr)
            Tree()->SetCheck(item, flag == "1");
    }
}

// Writes the format that ReadCheckDrivers reads, in tree order. It needs the live tree, which is
// why OnApply calls it before a box can come up.
std::string CZarnikTilletMainDlg::CheckDriversValue() {
    std::string value;
    for (HTREEITEM item : Tree()->Children(TVI_ROOT)) {
        value += Tree()->ItemText(item).substr(0, tillet::kMaxItemText) + ";";
        value += Tree()->GetCheck(item) ? "1;" : "0;";
    }
    return value;
}

void CZarnikTilletMainDlg::SplitLocations(std::vector<std::string>& roots, std::vector<std::string>& others) {
    std::map<std::string, bool> marks;
    for (const auto& [path, item] : LocationItems)
        marks[path] = item == nullptr || Tree()->GetCheck(item);
    tillet::SplitLocationMarks(marks, roots, others);
}

LRESULT CZarnikTilletMainDlg::OnApply(WORD, WORD, HWND, BOOL&) {
    auto& flags = tillet::SettingsFlags();
    bool changed = false;
    auto store = [&](std::atomic<bool>& flag, bool now, const char* name) {
        // The comparison has to come before the assignment below, which overwrites the old value;
        // one differing switch is enough to set changed.
        changed = changed || flag != now;
        flag = now;
        tillet::WriteFlag(name, now);
    };
    store(flags.InversLogic, IsDlgButtonChecked(IDC_RADIO_NOT_MONITORED) == BST_CHECKED, "InversLogic");
    store(flags.CheckSVN, IsDlgButtonChecked(IDC_CHECK_SVN) == BST_CHECKED, "CheckSVN");
    store(flags.CheckCVS, IsDlgButtonChecked(IDC_CHECK_CVS) == BST_CHECKED, "CheckCVS");
    // What the window shows now is stored even when the stop request ends the window while the
    // clean-up's box is up; the watchers are then left to the exit.
    bool startWithSession = IsDlgButtonChecked(IDC_START_WITH_SESSION) == BST_CHECKED;
    std::string locations = CheckDriversValue();
    // The clean-up ends every watcher and starts the checked roots again with the new switches;
    // the StartMonitor calls further down then pass over those already running.
    if (changed) {
        BOOL handled = TRUE;
        OnCleanupAndRestart(BN_CLICKED, IDC_CLEANUP_RESTART, nullptr, handled);
    }
    tillet::WriteStartupValue(startWithSession ? tillet::ExePath() : std::string());
    if (!IsWindow()) {
        tillet::RegWriteString(HKEY_CURRENT_USER, tillet::SettingPath("CheckDrivers"), locations);
        return 0;
    }
    // Collected first and stopped afterwards, because StopMonitor erases from the very map this
    // loop walks.
    std::vector<std::string> gone;
    for (const auto& [root, thread] : tillet::RunningMonitors())
        if (LocationItems.count(root) == 0)
            gone.push_back(root);
    for (const std::string& root : gone)
        tillet::StopMonitor(root);

    std::vector<std::string> roots, others;
    SplitLocations(roots, others);
    // Watchers that are no longer roots end before new ones start. If /a/b/ was watched and /a/ is
    // now checked too, /a/b/ is stopped here and /a/ then covers it.
    for (const std::string& other : others)
        if (tillet::RunningMonitors().count(other) != 0)
            tillet::StopMonitor(other);
    // With both switches off nothing is started; if one was on before, the clean-up above has
    // already ended the watchers.
    if (flags.CheckSVN || flags.CheckCVS)
        for (const std::string& root : roots)
            tillet::StartMonitor(root);
    tillet::RegWriteString(HKEY_CURRENT_USER, tillet::SettingPath("CheckDrivers"), locations);
    return 0;
}

LRESULT CZarnikTilletMainDlg::OnOk(WORD code, WORD, HWND control, BOOL& handled) {
    OnApply(code, IDOK, control, handled);
    // The stop request ended the program meanwhile.
    if (!IsWindow())
        return 0;
    return OnCancel(code, IDC_OK_APPLY_HIDE, control, handled);
}

// While a watcher runs, closing only hides the window and the program goes on. With none left
// there is nothing to keep running, so the window goes and the command's id becomes the exit code.
LRESULT CZarnikTilletMainDlg::OnCancel(WORD, WORD id, HWND, BOOL&) {
    if (!tillet::RunningMonitors().empty()) {
        ShowWindow(SW_HIDE);
        return 0;
    }
    DestroyWindow();
    win::PostQuitMessage(id);
    return 0;
}

// The watchers are not stopped here: Start does that once its message loop has returned.
LRESULT CZarnikTilletMainDlg::OnStopAndExit(WORD, WORD, HWND, BOOL&) {
    DestroyWindow();
    win::PostQuitMessage(IDC_STOP_AND_EXIT);
    return 0;
}

// The pair 666, 666 is the stop message that the request handler and the display-lost handler in
// program.cpp send; both values must match. Real moves are passed on as unhandled.
LRESULT CZarnikTilletMainDlg::OnMove(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled) {
    if (wParam != 666 || lParam != 666) {
        handled = FALSE;
        return 0;
    }
    DestroyWindow();
    win::PostQuitMessage(666);
    return 0;
}

// The loop holds plain pointers to this dialog, added in OnInitDialog, so they are taken out
// before the window is gone.
LRESULT CZarnikTilletMainDlg::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    if (CMessageLoop* loop = _Module.GetMessageLoop()) {
        loop->RemoveMessageFilter(this);
        loop->RemoveIdleHandler(this);
    }
    handled = FALSE;
    return 0;
}

LRESULT CZarnikTilletMainDlg::OnCleanupAndRestart(WORD, WORD, HWND, BOOL&) {
    MessageBox(
        "You have changed options which require restarting of the service with the complete re-scanning "
        "of local folders.\nThis will take certain time. Please be patient while your harddisks are "
        "examined.\n\nNote, the service will not work properly untill it finishes re-scanning.\nCheck "
        "your harddisks activity to find when re-scanning will be finished.",
        "Information", MB_OK | MB_ICONINFORMATION);
    // The box only informs: the clean-up goes on also when the stop request ended the window
    // while the box was up (closing it); only the restart is left to no one then.
    tillet::StopMonitor("ALL");
    std::error_code error;
    // The watchers must have ended before this loop, as each saves its cache on the way out and
    // would put a file back. A folder that cannot be opened gives an empty loop, and an entry that
    // cannot be removed does not hold up the rest.
    for (const auto& entry : std::filesystem::directory_iterator(tillet::CacheFolder(), error)) {
        std::error_code ignored;
        std::filesystem::permissions(
            entry.path(), std::filesystem::perms::owner_write,
            std::filesystem::perm_options::add | std::filesystem::perm_options::nofollow, ignored);
        std::filesystem::remove(entry.path(), ignored);
    }
    auto& flags = tillet::SettingsFlags();
    // SplitLocations reads the check marks, so it can run only while the window exists.
    if (IsWindow() && (flags.CheckSVN || flags.CheckCVS)) {
        std::vector<std::string> roots, others;
        SplitLocations(roots, others);
        for (const std::string& root : roots)
            tillet::StartMonitor(root);
    }
    return 0;
}

LRESULT CZarnikTilletMainDlg::OnAdd(WORD, WORD, HWND, BOOL&) {
    std::optional<std::string> chosen = ui::ChooseFolder(m_hWnd, "Select folder", "", BIF_RETURNONLYFSDIRS);
    // The stop request ends the window, and the chooser with it.
    if (!chosen || chosen->empty() || !IsWindow())
        return 0;
    std::string path = *chosen;
    // Leaves exactly one final slash, the form in which the running watchers are keyed:
    // "/srv/data//" becomes "/srv/data/", and "/" is emptied and then restored.
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    path += '/';
    // Locations are folders: two that differ in letter case alone are two folders.
    if (LocationItems.count(path) != 0)
        return 0;
    // The new location is only listed and ticked; its watcher starts with the next OnApply.
    if (HTREEITEM item = InsertLocationItem(path)) {
        Tree()->SetCheck(item, true);
        LocationItems[path] = item;
    }
    return 0;
}

LRESULT CZarnikTilletMainDlg::OnDelete(WORD, WORD, HWND, BOOL&) {
    HTREEITEM item = Tree()->Selected();
    if (item == nullptr || DriveItems.count(item) != 0)
        return 0;
    // The key comes from the item's text, so it has to be read before the item is deleted. A
    // running watcher goes on until OnApply finds its root missing from the map.
    LocationItems.erase(Tree()->ItemText(item).substr(0, tillet::kMaxItemText));
    Tree()->Delete(item);
    return 0;
}

LRESULT CZarnikTilletMainDlg::OnAbout(WORD, WORD, HWND, BOOL&) {
    CAboutDlg about;
    about.DoModal(win::GetActiveWindow());
    return 0;
}
