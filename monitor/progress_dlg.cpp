/*
 * Shows a window with a running folder count for as long as some scan wants it. The sink set by
 * InstallSink only posts a message, and the window's own thread then counts shows against hides in
 * ShowCounter, so overlapping scans share one window. The first show starts the timer and the
 * animation, and the last hide stops both.
 */
#include "monitor/progress_dlg.h"

#include "monitor/scan_progress.h"
#include "platform/ui/mfc.h"

#include <cstdio>

namespace tillet {

std::atomic<long>& ShowCounter() {
    static std::atomic<long> counter{0};
    return counter;
}

} // namespace tillet

LRESULT CProgressDlg::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&) {
    CenterWindow();
    text_ = GetDlgItem(IDC_PROGRESS_TEXT);
    animation_ = GetDlgItem(IDC_PROGRESS_ANIMATION);
    animation_.SendMessage(ACM_OPENA, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(IDR_SCANNING_AVI)));
    return TRUE;
}

void CProgressDlg::ShowCount() {
    char text[160];
    std::snprintf(text, sizeof text,
                  "Please wait,\n Zarnik Tillet is scanning your drives.\nDirectories processing: %ld",
                  tillet::FolderCounter().load());
    text_.SetWindowText(text);
}

LRESULT CProgressDlg::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    // Timer 1 is the one StartAnimation sets; another timer's message is passed on unhandled.
    if (wParam != 1) {
        handled = FALSE;
        return 0;
    }
    ShowCount();
    return 0;
}

// The count started with the first scan (tillet::ShowScanProgress), which may have met folders
// before this request arrived.
void CProgressDlg::StartAnimation() {
    SetTimer(1, 1000);
    ShowCount();
    // The -1 repeats the clip without end; the range 0 to 0xFFFF runs from its first frame to its
    // last.
    animation_.SendMessage(ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF));
}

void CProgressDlg::StopAnimation() {
    animation_.SendMessage(ACM_STOP);
    KillTimer(1);
}

void CProgressDlg::ShowScanProgress(bool show) {
    if (show) {
        if (tillet::ShowCounter() == 0) {
            StartAnimation();
            ShowWindow(SW_SHOW);
            SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        }
        ++tillet::ShowCounter();
        return;
    }
    // The count drops before the window is looked at, so it stays right after the window is
    // destroyed. With two scans running, the first hide leaves 1 and the window stays up.
    if (--tillet::ShowCounter() == 0 && IsWindow()) {
        StopAnimation();
        ShowWindow(SW_HIDE);
    }
}

LRESULT CProgressDlg::OnScanProgressRequest(UINT, WPARAM wParam, LPARAM, BOOL&) {
    ShowScanProgress(wParam != 0);
    return 0;
}

void CProgressDlg::InstallSink() {
    // The lambda keeps a copy of the handle, not a pointer to this object.
    HWND window = m_hWnd;
    tillet::SetScanProgressSink([window](bool show) {
        if (!show)
            std::fprintf(stderr, "tillet: full scan ended\n");
        win::PostMessageA(window, kScanProgressRequest, show ? 1 : 0, 0);
    });
}
