// The scan progress window: shown while any watcher scans its root in full, with the number of
// folders met so far, refreshed every second.
#pragma once

#include "monitor/resource.h"
#include "platform/ui/wtl/dialogimpl.h"

#include <atomic>

namespace tillet {

// Scans that want the window shown now.
std::atomic<long>& ShowCounter();

} // namespace tillet

class CProgressDlg : public CDialogImpl<CProgressDlg>, public CMessageFilter, public CIdleHandler {
public:
    enum { IDD = IDD_PROGRESS };
    // A watcher's show (wParam 1) or hide (0) request, handed to the window's thread.
    static constexpr UINT kScanProgressRequest = WM_APP + 1;

    BOOL PreTranslateMessage(MSG* msg) override { return IsDialogMessage(msg); }
    BOOL OnIdle() override { return FALSE; }

    void StartAnimation();
    void StopAnimation();
    // On the window's thread: counts the request and shows or hides the window.
    void ShowScanProgress(bool show);
    // Makes the watchers' requests reach this window (posted, never waited for); the end of each
    // full scan is logged.
    void InstallSink();

    BEGIN_MSG_MAP(CProgressDlg)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    MESSAGE_HANDLER(kScanProgressRequest, OnScanProgressRequest)
    END_MSG_MAP()

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnTimer(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnScanProgressRequest(UINT, WPARAM wParam, LPARAM, BOOL&);

private:
    void ShowCount();
    CWindow text_;
    CWindow animation_;
};
