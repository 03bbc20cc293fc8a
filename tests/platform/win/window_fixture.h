// Test windows whose procedure is a std::function, a recorder for what they receive, and
// bounded waits, shared by the window, message and timer tests.
#pragma once

#include "platform/win/error.h"
#include "platform/win/handle.h"
#include "platform/win/message.h"
#include "platform/win/sync.h"
#include "platform/win/thread.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace wtest {

constexpr DWORD kDeadlineMs = 30000;

// Polls until `done` holds or the generous deadline has passed.
inline bool Eventually(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What a test window does with a message; nullopt leaves it to DefWindowProcA.
using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

constexpr const char* kClass = "ZarnikTestWindow";

// The class procedure: the handler arrives as lpCreateParams and is kept in GWLP_USERDATA, the
// way a class library hooks its objects onto windows.
inline LRESULT TestProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        win::SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* handler = reinterpret_cast<Handler*>(win::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (handler && *handler) {
        if (std::optional<LRESULT> result = (*handler)(hwnd, message, wParam, lParam))
            return *result;
    }
    return win::DefWindowProcA(hwnd, message, wParam, lParam);
}

inline void RegisterTestClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = TestProc;
        wc.lpszClassName = kClass;
        wc.cbWndExtra = 16;
        ASSERT_NE(win::RegisterClassA(&wc), 0);
    });
}

// Makes a test window on the calling thread; `handler` must outlive it (or its thread).
inline HWND MakeWindow(Handler* handler, DWORD style = WS_OVERLAPPED, HWND parent = nullptr, int id = 0,
                       RECT r = RECT{0, 0, 100, 100}, const char* text = "", DWORD exStyle = 0) {
    RegisterTestClass();
    return win::CreateWindowExA(exStyle, kClass, text, style, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)),
                                nullptr, handler);
}

// Destroys the windows it made when it goes out of scope: declare it after the handlers (and
// what they use), so the windows go first.
class Windows {
public:
    Windows() = default;
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;
    ~Windows() {
        for (auto it = list_.rbegin(); it != list_.rend(); ++it)
            if (win::IsWindow(*it))
                win::DestroyWindow(*it);
    }
    HWND Make(Handler* handler, DWORD style = WS_OVERLAPPED, HWND parent = nullptr, int id = 0,
              RECT r = RECT{0, 0, 100, 100}, const char* text = "", DWORD exStyle = 0) {
        HWND hwnd = MakeWindow(handler, style, parent, id, r, text, exStyle);
        EXPECT_NE(hwnd, nullptr);
        list_.push_back(hwnd);
        return hwnd;
    }

private:
    std::vector<HWND> list_;
};

// A thread-safe list of what happened, in order.
class Recorder {
public:
    void Add(std::string entry) {
        std::lock_guard<std::mutex> guard(lock_);
        entries_.push_back(std::move(entry));
    }
    std::vector<std::string> Entries() const {
        std::lock_guard<std::mutex> guard(lock_);
        return entries_;
    }
    size_t Size() const {
        std::lock_guard<std::mutex> guard(lock_);
        return entries_.size();
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(lock_);
        entries_.clear();
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> entries_;
};

// Empties the calling thread's queue (WM_QUIT included), so a test leaves nothing behind.
inline void DrainQueue() {
    MSG msg;
    while (win::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// Handles closed at the end of a test.
struct Handles {
    std::vector<HANDLE> list;
    HANDLE Add(HANDLE h) {
        EXPECT_NE(h, nullptr);
        list.push_back(h);
        return h;
    }
    ~Handles() {
        for (HANDLE h : list)
            win::CloseHandle(h);
    }
};

// Starts a thread and gives its handle to `handles`.
inline HANDLE Start(Handles& handles, std::function<DWORD()> routine) {
    return handles.Add(win::StartThread(std::move(routine)));
}

inline bool Finished(HANDLE thread) {
    return win::WaitForSingleObject(thread, kDeadlineMs) == WAIT_OBJECT_0;
}

// Runs a message loop until WM_QUIT, dispatching everything.
inline void RunLoop() {
    MSG msg;
    while (win::GetMessageA(&msg, nullptr, 0, 0) > 0)
        win::DispatchMessageA(&msg);
}

} // namespace wtest
