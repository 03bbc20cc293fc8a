// Shared inside the window and message layer only (window*.cpp, message.cpp, msgqueue.cpp,
// timer.cpp, geometry.cpp).
//
// Locks: the user lock (UserState::lock) guards the window table, the classes, the thread
// registry, the z-order lists and each thread's focus and active window; a queue's own lock
// guards its messages and timers. Order: user lock before a queue lock; the timer clock's lock
// and the wait lock of platform/win/handle.h after both. No window procedure is ever called with
// a lock held.
#pragma once

#include "platform/win/geometry.h"
#include "platform/win/handle.h"
#include "platform/win/message.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace win::user {

// A message sent to another thread, or a request run there on behalf of a caller.
struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::function<LRESULT()> request; // run in place of a window procedure when set

    LRESULT result = 0; // 0 when it ended unhandled (window gone, thread ended)
    const std::shared_ptr<Waitable> done = std::make_shared<Waitable>(true, false);
};

struct Timer {
    HWND hwnd = nullptr; // NULL for a thread timer
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    ULONGLONG due = 0;     // when it comes due next
    bool ready = false;    // came due; one WM_TIMER is waiting to be taken
    ULONGLONG readyAt = 0; // the due time that made it ready
    uint64_t seq = 0;      // order of setting, for equal due times
};

class ThreadQueue {
public:
    explicit ThreadQueue(DWORD id) : threadId(id) {}
    const DWORD threadId;
    // Signalled whenever input arrives; the owner resets it (under `lock`) before it sleeps
    // after finding nothing, so no arrival is missed.
    const std::shared_ptr<Waitable> wake = std::make_shared<Waitable>(true, false);

    std::mutex lock;
    bool dead = false; // the thread has ended: nothing is accepted any more
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quitPending = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    UINT_PTR nextThreadTimerId = 1;
    uint64_t nextTimerSeq = 0;

    // Guarded by the user lock.
    HWND focus = nullptr;
    HWND active = nullptr;
};

struct WindowData {
    HWND hwnd = nullptr;
    DWORD threadId = 0;
    std::shared_ptr<ThreadQueue> queue;
    std::string className; // as registered
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children; // z-order, top first
    RECT rect{};                // parent's client coordinates, or screen for top-level windows
    std::vector<unsigned char> extra;
    bool messageOnly = false;
    bool destroying = false;
    bool placed = false; // its place was set since it was made (even to where it stood)
    bool layeredSet = false;
    COLORREF colorKey = 0;
    BYTE alpha = 255;
    DWORD layeredFlags = 0;
    SIZE dialogBase{0, 0}; // 0 x 0: not a dialog
};

struct ClassData {
    ATOM atom = 0;
    std::string name;
    WNDCLASSA wc{}; // name pointers are not kept
};

struct UserState {
    std::mutex lock;
    struct Slot {
        uint16_t generation = 1;
        std::unique_ptr<WindowData> window;
    };
    std::vector<Slot> slots; // slot 0 is never used
    std::deque<uint16_t> freeSlots;
    std::unordered_map<std::string, ClassData> classes; // by lower-case name
    ATOM nextAtom = 0xC000;
    std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> queues;
    std::vector<HWND> topLevel; // z-order, top first; message-only windows are not listed
    POINT cursor{0, 0};
    // The primary monitor first.
    std::vector<MonitorArea> monitors{MonitorArea{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}};
};

// Process-wide, never destroyed (threads may still end while the library's statics go).
UserState& State();

// With the user lock held: the virtual screen, the rectangle around every monitor.
RECT VirtualScreen();

// With the user lock held: the window, null for an invalid handle.
WindowData* Find(HWND hwnd);
// Find, setting ERROR_INVALID_WINDOW_HANDLE for an invalid handle.
WindowData* Lookup(HWND hwnd);
// Lookup for a window the calling thread must own: null with ERROR_ACCESS_DENIED for another
// thread's.
WindowData* LookupOwn(HWND hwnd);
// Whether `hwnd` is `ancestor` or lies below it.
bool IsSelfOrDescendant(HWND ancestor, HWND hwnd);
// The top-level window above `hwnd` (itself when top-level).
HWND RootOf(HWND hwnd);
// RootOf(hwnd), then the top-level window of its owner, of that one's owner, and so on; a
// window met twice ends the list (a window made a child after it came to own others can close
// a loop).
std::vector<HWND> OwnerChain(HWND hwnd);
// Whether the window and its ancestors all have WS_VISIBLE.
bool VisibleLocked(const WindowData& w);
// The window's screen origin (its client area's top-left corner).
POINT ScreenOrigin(const WindowData& w);
// The list the window is kept in for z-order: its parent's children or the top-level list.
std::vector<HWND>* SiblingList(WindowData& w);
// Moves a top-level window to the top of its group: topmost windows stay above the rest.
void InsertTopLevelLocked(WindowData& w);

// The calling thread's queue, made on first use; null while the thread is ending.
std::shared_ptr<ThreadQueue> CurrentQueue();
// With the user lock held: a live thread's queue, null when it has none.
std::shared_ptr<ThreadQueue> QueueOfThreadLocked(DWORD threadId);

// Calls the window procedure of a window of the calling thread; 0 for any other window.
LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Handles every message sent to the calling thread's queue; true when there was one.
bool DeliverSentMessages(ThreadQueue& queue);
// Queues a sent message; false when the thread has ended.
bool EnqueueSent(ThreadQueue& queue, const std::shared_ptr<SentMessage>& message);
// Waits for a sent message to be handled, handling messages sent to the calling thread meanwhile.
void AwaitReply(const std::shared_ptr<SentMessage>& message);
// Runs `request` on the queue's thread (directly when that is the calling thread) and returns
// its result; 0 when that thread has ended.
LRESULT RunOnThread(const std::shared_ptr<ThreadQueue>& queue, std::function<LRESULT()> request);
// Queues a posted message, with the user lock held; false when the thread has ended.
bool PostLocked(ThreadQueue& queue, const MSG& msg);

// Timers, with the queue's lock held. `now` is the timer clock's time.
void UpdateTimers(ThreadQueue& queue, ULONGLONG now);
// The ready timer to deliver next among those `accept` takes, null when none.
Timer* NextReadyTimer(ThreadQueue& queue, const std::function<bool(const Timer&)>& accept);
// Milliseconds until the next timer that is not ready comes due; INFINITE when none, or when the
// clock is not moved by real time.
DWORD MsUntilNextTimer(ThreadQueue& queue, ULONGLONG now, bool realtime);
// Drops the window's timers and posted messages.
void PurgeWindowLocked(ThreadQueue& queue, HWND hwnd);
// The timer clock's time and whether real time moves it.
ULONGLONG TimerNow(bool* realtime = nullptr);

// Frees the windows of an ended thread without calling their procedures (user lock taken).
void ReleaseThreadWindows(DWORD threadId);

// Focus and activation (window_state.cpp).
void ChangeActive(const std::shared_ptr<ThreadQueue>& queue, HWND top);
void HandOffActivation(HWND hwnd);
void ClearFocusWithin(HWND hwnd);

} // namespace win::user
