/*
 * Shows the output and progress of running operations in one window that opens and closes after a
 * delay, so that short work need not flash it up. Sessions come and go through OnAttach and
 * OnDetach, which call RequestVisibility; that mostly sets timers, and OnTimer acts on them.
 * OnModalWaits holds the window back while a dialog waits. Log lines arrive by queue or by message
 * and end in AppendLog. The message handlers share the visibility flags and timer ids without a
 * lock, since the window's own thread runs them; the queue has a mutex.
 */
#include "provider/dialogs/progress_dlg.h"

#include "platform/ui/modal_wait.h"
#include "platform/win/geometry.h"
#include "platform/win/window.h"
#include "provider/core/process_state.h"
#include "provider/core/settings.h"
#include "provider/core/translate.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

CStr ReadProgressSetting(const char* name, const char* defaultText) {
    const std::string legacyKey = std::string(LegacySettingsRoot) + "\\PROGRESS";
    // An empty stored value counts as missing and gives the default, so a caller can pass "" to
    // learn whether there is a value at all.
    const std::string value =
        ReadStoredOrLegacy(("/PROGRESS/" + std::string(name)).c_str(), legacyKey.c_str(), name);
    return value.empty() ? CStr(defaultText) : CStr(value);
}

void WriteProgressSetting(const char* name, const CStr& text) {
    WriteSetting(("/PROGRESS/" + std::string(name)).c_str(), text);
}

namespace {

int ReadNumber(const char* name, const char* defaultText) {
    return std::atoi(ReadProgressSetting(name, defaultText).c_str());
}

// Only "1" is true; "true" or "yes" reads as false.
bool ReadFlag(const char* name, const char* defaultText) {
    return ReadProgressSetting(name, defaultText) == "1";
}

} // namespace

void CCSVSProgressDlg::RegisterTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = IDD_PROGRESS;
    t.caption = "Progress...";
    t.fontFace = "MS Sans Serif";
    t.fontSize = 8;
    t.cx = 298;
    t.cy = 84;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.exStyle = WS_EX_TOOLWINDOW;
    t.controls = {
        EditText(IDC_PROGRESS_LOG, 3, 3, 237, 60, ES_MULTILINE | ES_READONLY | WS_VSCROLL | ES_AUTOVSCROLL),
        Control("Animate1", IDC_PROGRESS_ANIMATION, ANIMATE_CLASSA,
                ACS_CENTER | ACS_TRANSPARENT | ACS_AUTOPLAY | WS_TABSTOP, 245, 3, 50, 42),
        PushButton("Cancel", IDCANCEL, 245, 49, 50, 14),
        Control("Progress1", IDC_PROGRESS_BAR, PROGRESS_CLASSA, WS_BORDER | WS_DISABLED, 3, 67, 211, 14),
        LText("Progress", IDC_PROGRESS_TEXT, 218, 70, 77, 8),
    };
    ui::RegisterTemplate(t);
}

CCSVSProgressDlg::CCSVSProgressDlg() : CDialog(IDD_PROGRESS, nullptr) {}

CCSVSProgressDlg::~CCSVSProgressDlg() {
    for (IKwScc* session : Attached)
        session->Release();
}

BOOL CCSVSProgressDlg::CreateHidden() {
    return Create(IDD_PROGRESS, nullptr);
}

void CCSVSProgressDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PROGRESS_BAR, ProgressCtrl);
    DDX_Control(dx, IDC_PROGRESS_ANIMATION, AnimateCtrl);
    DDX_Control(dx, IDC_PROGRESS_LOG, LogCtrl);
}

// clang-format off
BEGIN_MESSAGE_MAP(CCSVSProgressDlg, CDialog)
    ON_MESSAGE(WM_PROGRESS_ATTACH, &CCSVSProgressDlg::OnAttach)
    ON_MESSAGE(WM_PROGRESS_DETACH, &CCSVSProgressDlg::OnDetach)
    ON_MESSAGE(WM_PROGRESS_SET, &CCSVSProgressDlg::OnSetProgress)
    ON_MESSAGE(WM_PROGRESS_LOG, &CCSVSProgressDlg::OnAddLog)
    ON_MESSAGE(WM_PROGRESS_MODAL_WAITS, &CCSVSProgressDlg::OnModalWaits)
    ON_MESSAGE(WM_PROGRESS_LOG_QUEUED, &CCSVSProgressDlg::OnQueuedLog)
    ON_WM_TIMER()
    ON_WM_CLOSE()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()
// clang-format on

BOOL CCSVSProgressDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    OldStyle = ReadFlag("OLDSTYLE", "0");
    ShowEnabled = ReadFlag("SHOW", "1");
    ShowDelay = ReadNumber("SHOWDELAY", "2000");
    if (OldStyle) {
        // The old style takes fixed values for these and reads neither their settings nor the
        // stored place.
        CloseEnabled = true;
        CloseDelay = 2000;
        Transparent = false;
        Alpha = 255;
    } else {
        CloseEnabled = ReadFlag("CLOSE", "1");
        CloseDelay = ReadNumber("CLOSEDELAY", "2000");
        Transparent = ReadFlag("TRANSPARENT", "1");
        if (Transparent) {
            // The layered style has to be on before SetLayeredWindowAttributes, which fails
            // without it.
            ModifyStyleEx(0, WS_EX_LAYERED);
            SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
            const int transparency = ReadNumber("TRANSPARENCY", "25");
            // A transparency of 25 gives 75 * 255 / 100 = 191, 0 gives 255 (solid) and 100 gives 0
            // (invisible).
            Alpha = static_cast<BYTE>((100 - transparency) * 255 / 100);
            win::SetLayeredWindowAttributes(m_hWnd, 0, Alpha, LWA_ALPHA);
        }
        PlaceAtStoredPosition();
    }

    InGrace = false;
    ShowTimerId = CloseTimerId = OpaqueTimerId = 0;
    // A dialog may be waiting already, and OnModalWaits acts on changes alone, so the starting
    // state is read here.
    Held = ui::ModalWaits() > 0;
    SetWindowText(Tr("Progress..."));
    ProgressCtrl.SetRange32(0, 100);
    SetDlgItemText(IDC_PROGRESS_TEXT, "");
    AnimateCtrl.Open(IDR_PROGRESS_CLIP);
    SetDlgItemText(IDCANCEL, Tr("Cancel"));
    // The log keeps every line until the close timer empties it.
    LogCtrl.SetLimitText(0);
    return TRUE;
}

void CCSVSProgressDlg::PlaceAtStoredPosition() {
    const CStr x = ReadProgressSetting("X", "");
    const CStr y = ReadProgressSetting("Y", "");
    RECT own{};
    GetWindowRect(&own);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    const bool stored = !x.empty() && !y.empty();
    RECT saved = own;
    if (stored) {
        saved = RECT{std::atoi(x.c_str()), std::atoi(y.c_str()), 0, 0};
        saved.right = saved.left + width;
        saved.bottom = saved.top + height;
    }
    // The monitor the saved place lies on, or the one nearest to it (a screen since removed).
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    win::GetMonitorInfoA(win::MonitorFromRect(&saved, MONITOR_DEFAULTTONEAREST), &info);
    const RECT& work = info.rcWork;
    int left = work.right - width;
    int top = work.bottom - height;
    // On a work area of 1920 by 1040, a 450 by 200 window saved at 1800,-50 goes to 1470,0. The
    // outer max wins when the window is larger than the area, so its top left corner stays in
    // view.
    if (stored) {
        // Kept where it was saved, 0,0 too; a place off the work area comes inside it, where the
        // person can read the log and reach Cancel.
        left = std::max<int>(work.left, std::min<int>(saved.left, work.right - width));
        top = std::max<int>(work.top, std::min<int>(saved.top, work.bottom - height));
    }
    SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    KnownPlace = POINT{left, top};
}

// Hiding is only scheduled here. A show timer still running is left alone: its tick finds
// WantVisible false and shows nothing.
void CCSVSProgressDlg::RequestVisibility(bool want, int delay) {
    WantVisible = want;
    if (!want) {
        CloseTimerId = SetTimer(kProgressCloseTimer, static_cast<UINT>(delay));
        return;
    }
    // New work calls off the pending hide, and with it the emptying of the log.
    if (CloseTimerId != 0) {
        KillTimer(CloseTimerId);
        CloseTimerId = 0;
    }
    // The delay starts when the waiting dialog ends.
    if (Held) {
        ShowAfterHold = true;
        return;
    }
    // In the grace time after a show tick, further work shows the window at once. With a delay of
    // 2000, work from 0 to 500 starts the timer, the tick at 2000 shows nothing, and work begun at
    // 3000 appears without delay.
    if (InGrace) {
        ShowWindow(SW_SHOWNOACTIVATE);
        return;
    }
    // A running timer is not restarted, so a string of short operations is timed from the first.
    if (ShowTimerId != 0)
        return;
    StartShowTimer(delay);
}

void CCSVSProgressDlg::StartShowTimer(int delay) {
    PendingShowDelay = delay;
    ShowTimerId = SetTimer(kProgressShowTimer, static_cast<UINT>(delay));
}

void CCSVSProgressDlg::ShowUnlessHeld() {
    if (!Held)
        ShowWindow(SW_SHOWNOACTIVATE);
}

bool CCSVSProgressDlg::Showing() const {
    return IsWindowVisible() != FALSE || HiddenByHold;
}

LRESULT CCSVSProgressDlg::OnModalWaits(WPARAM, LPARAM) {
    // The count is read afresh, so a second dialog opened over the first (1 to 2 and back to 1)
    // changes nothing here.
    const bool held = ui::ModalWaits() > 0;
    if (held == Held)
        return 0;
    Held = held;
    if (held) {
        // Read before the timer id is cleared below: a pending show has to survive the hold.
        ShowAfterHold = ShowTimerId != 0;
        if (ShowTimerId != 0) {
            KillTimer(kProgressShowTimer);
            ShowTimerId = 0;
        }
        HiddenByHold = IsWindowVisible() != FALSE;
        if (HiddenByHold) {
            ShowWindow(SW_HIDE);
            ShowAfterHold = true;
        }
        return 0;
    }
    HiddenByHold = false;
    // Work that goes on after the dialog shows as work does, once it has run for the show delay; a
    // window the person closed, or one closing after its work, stays hidden.
    if (std::exchange(ShowAfterHold, false) && WantVisible)
        StartShowTimer(ShowDelay);
    return 0;
}

LRESULT CCSVSProgressDlg::OnAttach(WPARAM wParam, LPARAM lParam) {
    auto* session = reinterpret_cast<IKwScc*>(wParam);
    if (session != nullptr) {
        session->AddRef();
        Attached.insert(session);
    }
    if (OldStyle) {
        HWND owner = reinterpret_cast<HWND>(lParam);
        if (owner != nullptr) {
            const bool visible = IsWindowVisible() != FALSE;
            ShowWindow(SW_HIDE);
            win::SetParent(m_hWnd, owner);
            RECT ownerRect{};
            win::GetWindowRect(owner, &ownerRect);
            RECT own{};
            GetWindowRect(&own);
            POINT at{(ownerRect.left + ownerRect.right) / 2 - (own.right - own.left) / 2,
                     (ownerRect.top + ownerRect.bottom) / 2 - (own.bottom - own.top) / 2};
            // As a child of owner the window is placed in client coordinates, while both
            // rectangles are in screen ones.
            win::ScreenToClient(owner, &at);
            SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            if (visible)
                ShowWindow(SW_SHOWNOACTIVATE);
        }
        SetWindowPos(&wndNoTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    if (ShowEnabled)
        RequestVisibility(true, ShowDelay);
    return 0;
}

LRESULT CCSVSProgressDlg::OnDetach(WPARAM wParam, LPARAM) {
    auto* session = reinterpret_cast<IKwScc*>(wParam);
    if (OldStyle) {
        // Taken before the parent changes, so the window keeps its place on the screen once it is
        // top-level again.
        RECT own{};
        GetWindowRect(&own);
        const bool visible = IsWindowVisible() != FALSE;
        ShowWindow(SW_HIDE);
        win::SetParent(m_hWnd, nullptr);
        SetWindowPos(&wndTopMost, own.left, own.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
        if (visible)
            ShowWindow(SW_SHOWNOACTIVATE);
    }
    // One detach takes out every entry of the session, however often it was attached. The entries
    // go first and the releases follow, so the set never holds a session whose reference has been
    // given up. A session that was not attached, null too, gets no call.
    auto [first, last] = Attached.equal_range(session);
    size_t removed = 0;
    for (auto it = first; it != last; ++it)
        ++removed;
    Attached.erase(first, last);
    for (size_t i = 0; i < removed; ++i)
        session->Release();
    if (!Attached.empty())
        return 0;
    // With closing off, a window on show stays up, and one hidden by a waiting dialog counts as on
    // show. Otherwise the close tick is still wanted: WantVisible turns false, so a pending show
    // comes to nothing, and the tick empties the log.
    if (CloseEnabled)
        RequestVisibility(false, CloseDelay);
    else if (!Showing())
        RequestVisibility(false, 0);
    return 0;
}

LRESULT CCSVSProgressDlg::OnSetProgress(WPARAM wParam, LPARAM lParam) {
    const CStr text = wParam != 0 ? CStr(reinterpret_cast<const char*>(wParam)) : CStr();
    const int percent = static_cast<int>(lParam);
    SetDlgItemText(IDC_PROGRESS_TEXT, text.c_str());
    ProgressCtrl.SetPos(percent);
    ProgressCtrl.EnableWindow(percent >= 1 && percent <= 99);
    ProgressCtrl.Invalidate(TRUE);
    return 0;
}

namespace {

// A line as the log holds it: ended by "\r\n", its own breaks made "\r\n".
void AddLogLine(CStr& log, const char* text) {
    CStr line = text != nullptr ? CStr(text) : CStr();
    // Removing "\r" first keeps a break already written as "\r\n" from turning into "\r\r\n":
    // "a\r\nb" ends as "a\r\nb\r\n".
    line.Replace("\r", "");
    line.Replace("\n", "\r\n");
    log += line;
    log += "\r\n";
}

} // namespace

bool ProgressLogQueue::Add(const char* text) {
    std::lock_guard hold(Lock);
    Lines.emplace_back(text != nullptr ? text : "");
    // Three lines added before the window looks give true, false, false; after the next Take the
    // answer is true again.
    return !std::exchange(WakeOnItsWay, true);
}

std::vector<CStr> ProgressLogQueue::Take() {
    std::lock_guard hold(Lock);
    // The flag and the lines change under one lock, so a line is either in this batch or asks for
    // a new wake-up.
    WakeOnItsWay = false;
    return std::exchange(Lines, {});
}

LRESULT CCSVSProgressDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // This runs ahead of the close tick too, so lines still waiting then go into the log before it
    // is emptied.
    TakeQueuedLog();
    return CDialog::WindowProc(message, wParam, lParam);
}

void CCSVSProgressDlg::AppendLog(CStr text) {
    // Appended at the end: a long operation never rewrites the log it has written so far.
    LogCtrl.SetSel(0x7FFFFFFF, -1);
    LogCtrl.ReplaceSel(text.c_str());
    LogCtrl.LineScroll(32000);
}

void CCSVSProgressDlg::TakeQueuedLog() {
    // Before the log exists (the window being made) the lines wait; as it goes they are dropped
    // with the rest of the log.
    // The log's own notifications while it appends come back here: they find the lines taken.
    if (Queued == nullptr || LogCtrl.GetSafeHwnd() == nullptr || TakingLog)
        return;
    const std::vector<CStr> lines = Queued->Take();
    if (lines.empty())
        return;
    CStr text;
    for (const CStr& line : lines)
        AddLogLine(text, line.c_str());
    // Another thread may add lines while AppendLog runs, and a nested call could put them into the
    // middle of this append. With the flag set they wait for a later message; Take has cleared
    // WakeOnItsWay, so Add asks for one.
    TakingLog = true;
    AppendLog(std::move(text));
    TakingLog = false;
}

LRESULT CCSVSProgressDlg::OnAddLog(WPARAM wParam, LPARAM) {
    CStr line;
    AddLogLine(line, reinterpret_cast<const char*>(wParam));
    AppendLog(std::move(line));
    return 0;
}

LRESULT CCSVSProgressDlg::OnQueuedLog(WPARAM, LPARAM) {
    // The lines were taken as the message came in.
    return 0;
}

void CCSVSProgressDlg::OnTimer(UINT_PTR id) {
    switch (id) {
    case kProgressShowTimer:
        // Windows timers repeat, so a tick that is to happen once kills its timer first.
        KillTimer(kProgressShowTimer);
        ShowTimerId = 0;
        // A tick already queued when OnModalWaits killed the timer can still arrive, hence the
        // check for a hold.
        if (WantVisible)
            ShowUnlessHeld();
        InGrace = true;
        SetTimer(kProgressGraceTimer, static_cast<UINT>(PendingShowDelay));
        break;
    case kProgressCloseTimer:
        KillTimer(kProgressCloseTimer);
        CloseTimerId = 0;
        ShowWindow(SW_HIDE);
        // Cleared so that the end of a hold does not bring back a window that has closed.
        HiddenByHold = ShowAfterHold = false;
        LogCtrl.SetWindowText("");
        SetDlgItemText(IDC_PROGRESS_TEXT, "");
        SaveWindowPosition();
        break;
    case kProgressGraceTimer:
        KillTimer(kProgressGraceTimer);
        InGrace = false;
        break;
    case kProgressOpaqueTimer: {
        POINT cursor{};
        win::GetCursorPos(&cursor);
        HWND under = win::WindowFromPoint(cursor);
        // While the pointer is over the window or a control in it the timer keeps running; the
        // first tick after it has left restores Alpha.
        if (under != nullptr && (under == m_hWnd || win::IsChild(m_hWnd, under)))
            break;
        KillTimer(kProgressOpaqueTimer);
        OpaqueTimerId = 0;
        win::SetLayeredWindowAttributes(m_hWnd, 0, Alpha, LWA_ALPHA);
        break;
    }
    default:
        break;
    }
    CDialog::OnTimer(id);
}

BOOL CCSVSProgressDlg::OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
    // A running timer marks the window as already solid, so further mouse moves change nothing
    // here.
    if (Transparent && OpaqueTimerId == 0) {
        win::SetLayeredWindowAttributes(m_hWnd, 0, 255, LWA_ALPHA);
        OpaqueTimerId = SetTimer(kProgressOpaqueTimer, 250);
    }
    return CDialog::OnSetCursor(window, hitTest, message);
}

void CCSVSProgressDlg::OnOK() {
    // Return in the log does not end the window.
}

void CCSVSProgressDlg::OnCancel() {
    // Cancel reaches the operations; the window stays as it is.
    for (IKwScc* session : Attached)
        session->Cancel();
}

void CCSVSProgressDlg::OnClose() {
    // The base handler is not called, because a dialog answers WM_CLOSE by pressing Cancel, which
    // would reach the operations. They go on, and later work can show the window again.
    ShowWindow(SW_HIDE);
    SaveWindowPosition();
}

void CCSVSProgressDlg::SaveWindowPosition() {
    // In the old style the window may sit inside an owner, and its stored place is not read back.
    if (OldStyle)
        return;
    RECT own{};
    GetWindowRect(&own);
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(own.left));
    WriteProgressSetting("X", text);
    std::snprintf(text, sizeof text, "%d", static_cast<int>(own.top));
    WriteProgressSetting("Y", text);
    KnownPlace = POINT{own.left, own.top};
}

void CCSVSProgressDlg::SavePlaceIfMoved() {
    if (OldStyle || m_hWnd == nullptr)
        return;
    RECT own{};
    GetWindowRect(&own);
    if (own.left != KnownPlace.x || own.top != KnownPlace.y)
        SaveWindowPosition();
}
