// The progress window: a log of the running operations' output, a progress bar with its text and a
// Cancel button that reaches every attached session. It lives on a thread of its own (see
// progress_thread.h) and is driven by synchronous messages, the operations' output lines by a queue;
// it decides by itself, from its settings, when it shows itself, when it hides and empties its log,
// where it stands and how transparent it is.
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/ikwscc.h"

#include <mutex>
#include <set>
#include <vector>

inline constexpr UINT IDD_PROGRESS = 1004;
inline constexpr int IDC_PROGRESS_ANIMATION = 1017;
inline constexpr int IDC_PROGRESS_LOG = 1018;
inline constexpr int IDC_PROGRESS_BAR = 1125;
inline constexpr int IDC_PROGRESS_TEXT = 1310;
inline constexpr UINT IDR_PROGRESS_CLIP = 1007;

inline constexpr UINT WM_PROGRESS_ATTACH = WM_USER + 1; // wParam session, lParam owner window
inline constexpr UINT WM_PROGRESS_DETACH = WM_USER + 2; // wParam session
inline constexpr UINT WM_PROGRESS_SET = WM_USER + 3;    // wParam text, lParam percent
inline constexpr UINT WM_PROGRESS_LOG = WM_USER + 4;    // wParam text
// A modal dialog, box or chooser of the process began or ended waiting for the person.
inline constexpr UINT WM_PROGRESS_MODAL_WAITS = WM_USER + 5;
// Lines wait in the window's queue (posted, never sent).
inline constexpr UINT WM_PROGRESS_LOG_QUEUED = WM_USER + 6;

// The window's timers.
inline constexpr UINT_PTR kProgressShowTimer = 1;
inline constexpr UINT_PTR kProgressCloseTimer = 2;
inline constexpr UINT_PTR kProgressGraceTimer = 3;
inline constexpr UINT_PTR kProgressOpaqueTimer = 4;

// Output lines on their way to the log from the operations' threads, which add them without waiting
// for the window: a long run of lines costs the operation a wake-up of the window's thread now and
// then instead of a round trip to it per line. The window takes every waiting line before it handles
// any message, so the lines keep their place among the other calls and show in every look at it.
class ProgressLogQueue {
public:
    // true when the window's thread is to be woken for the line: no wake-up is on its way.
    bool Add(const char* text);
    // The waiting lines, oldest first; a later line wakes the window again.
    std::vector<CStr> Take();

private:
    std::mutex Lock;
    std::vector<CStr> Lines;
    bool WakeOnItsWay = false;
};

// The read-only log, drawn like an editable box rather than greyed.
class CReadOnlyEdit : public CEdit {};

// A progress setting: the value the options write ("/PROGRESS/<name>" in the settings store),
// else the one under the older "...\Halvyn\PROGRESS" key, else the default. Never writes.
CStr ReadProgressSetting(const char* name, const char* defaultText);
// Stores a progress setting where ReadProgressSetting looks first; failures are silent.
void WriteProgressSetting(const char* name, const CStr& text);

class CCSVSProgressDlg : public CDialog {
public:
    CCSVSProgressDlg();
    // Gives back the references of the sessions still attached.
    ~CCSVSProgressDlg() override;

    // The template of resource 1004, registered with the dialog layer.
    static void RegisterTemplate();

    // Makes the hidden window with no parent; false when that failed.
    BOOL CreateHidden();
    // Before the window goes with its thread: saves its place when it stands elsewhere than where
    // it came up or was last saved (moved by the person while shown, with no hiding since).
    void SavePlaceIfMoved();

    // The queue whose lines the window takes (null: none); it outlives the window.
    ProgressLogQueue* Queued = nullptr;

    // The settings as read when the window was made.
    bool OldStyle = false;
    bool ShowEnabled = true;
    int ShowDelay = 2000;
    bool CloseEnabled = true;
    int CloseDelay = 2000;
    bool Transparent = true;
    BYTE Alpha = 255;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    LRESULT OnAttach(WPARAM wParam, LPARAM lParam);
    LRESULT OnDetach(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnAddLog(WPARAM wParam, LPARAM lParam);
    LRESULT OnModalWaits(WPARAM wParam, LPARAM lParam);
    LRESULT OnQueuedLog(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);
    void OnClose();
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);

    DECLARE_MESSAGE_MAP()

private:
    void RequestVisibility(bool want, int delay);
    void StartShowTimer(int delay);
    // Shows the window without activating it, unless it holds back for a waiting dialog.
    void ShowUnlessHeld();
    // Visible, or hidden only while a dialog waits.
    bool Showing() const;
    void SaveWindowPosition();
    void PlaceAtStoredPosition();
    // Appends text, lines ended by "\n" or "\r\n", at the end of the log.
    void AppendLog(CStr text);
    // Appends the queue's waiting lines, all in one.
    void TakeQueuedLog();

    CProgressCtrl ProgressCtrl;
    CAnimateCtrl AnimateCtrl;
    CReadOnlyEdit LogCtrl;

    bool WantVisible = false;
    bool InGrace = false;
    int PendingShowDelay = 0;
    UINT_PTR ShowTimerId = 0;
    UINT_PTR CloseTimerId = 0;
    UINT_PTR OpaqueTimerId = 0;
    std::multiset<IKwScc*> Attached;
    // While a modal dialog, box or chooser waits for the person the window (top-most, at its corner)
    // does not show, so that it covers none of their buttons.
    bool Held = false;
    bool HiddenByHold = false;  // it was showing when the hold began
    bool ShowAfterHold = false; // it showed or was to show when the hold began, or was asked to since
    POINT KnownPlace{0, 0};     // where the window came up or was last saved
    bool TakingLog = false;     // appending the queue's lines
};
