// The settings window, the program's main window: the monitoring locations with their check
// marks, the switches, starting with the session, and the commands that apply them, clean the
// caches up and end the program. Also the about box.
#pragma once

#include "monitor/resource.h"
#include "platform/ui/controls/treeview.h"
#include "platform/ui/wtl/dialogimpl.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace tillet {

// The roots among checked locations (location path to its check mark): the checked ones inside
// no other checked location (paths compared exactly, whole path segments); the rest are others.
void SplitLocationMarks(const std::map<std::string, bool>& marks, std::vector<std::string>& roots,
                        std::vector<std::string>& others);

} // namespace tillet

class CAboutDlg : public CDialogImpl<CAboutDlg> {
public:
    enum { IDD = IDD_ABOUTBOX };

    BEGIN_MSG_MAP(CAboutDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    COMMAND_ID_HANDLER(IDOK, OnCloseCmd)
    COMMAND_ID_HANDLER(IDCANCEL, OnCloseCmd)
    END_MSG_MAP()

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCloseCmd(WORD, WORD id, HWND, BOOL&);
};

class CZarnikTilletMainDlg : public CDialogImpl<CZarnikTilletMainDlg>,
                             public CMessageFilter,
                             public CIdleHandler {
public:
    enum { IDD = IDD_MAINDLG };

    BOOL PreTranslateMessage(MSG* msg) override { return IsDialogMessage(msg); }
    BOOL OnIdle() override { return FALSE; }

    // Roots and others of the locations, by their tree items' check marks (a location without an
    // item counts as checked).
    void SplitLocations(std::vector<std::string>& roots, std::vector<std::string>& others);

    BEGIN_MSG_MAP(CZarnikTilletMainDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_MOVE, OnMove)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    COMMAND_HANDLER(IDOK, BN_CLICKED, OnApply)
    COMMAND_HANDLER(IDC_OK_APPLY_HIDE, BN_CLICKED, OnOk)
    COMMAND_ID_HANDLER(IDCANCEL, OnCancel)
    COMMAND_HANDLER(IDC_STOP_AND_EXIT, BN_CLICKED, OnStopAndExit)
    COMMAND_HANDLER(IDC_CLEANUP_RESTART, BN_CLICKED, OnCleanupAndRestart)
    COMMAND_HANDLER(IDC_ADD_LOCATION, BN_CLICKED, OnAdd)
    COMMAND_HANDLER(IDC_DELETE_LOCATION, BN_CLICKED, OnDelete)
    COMMAND_HANDLER(ID_APP_ABOUT, BN_CLICKED, OnAbout)
    END_MSG_MAP()

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnMove(UINT, WPARAM wParam, LPARAM lParam, BOOL& handled);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnApply(WORD, WORD, HWND, BOOL&);
    LRESULT OnOk(WORD, WORD, HWND, BOOL&);
    LRESULT OnCancel(WORD, WORD id, HWND, BOOL&);
    LRESULT OnStopAndExit(WORD, WORD, HWND, BOOL&);
    LRESULT OnCleanupAndRestart(WORD, WORD, HWND, BOOL&);
    LRESULT OnAdd(WORD, WORD, HWND, BOOL&);
    LRESULT OnDelete(WORD, WORD, HWND, BOOL&);
    LRESULT OnAbout(WORD, WORD, HWND, BOOL&);

private:
    ui::TreeViewControl* Tree() const;
    HTREEITEM InsertLocationItem(const std::string& path);
    void ReadCheckDrivers();
    // The "CheckDrivers" value of the tree's items and check marks.
    std::string CheckDriversValue();

    std::map<std::string, HTREEITEM> LocationItems;
    std::set<HTREEITEM> DriveItems;
};
