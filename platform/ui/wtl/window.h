// The window library's shapes (WTL/ATL): CWindow, a thin wrapper of a window handle; message maps
// written as ProcessWindowMessage; the message loop with its filters and idle handlers; the
// module object that keeps each thread's loop.
#pragma once

#include "platform/ui/cstring.h"
#include "platform/ui/dialogcore.h"
#include "platform/ui/geometry.h"
#include "platform/win/timer.h"

#include <map>
#include <mutex>
#include <vector>

// Holds a window handle without owning it: there is no destructor that destroys the window, and
// copies simply refer to the same one. Nothing clears m_hWnd when the window goes away, except
// where a derived class does so itself, as WtlDialogBase does through its router.
class CWindow {
public:
    HWND m_hWnd = nullptr;

    // The constructor is not explicit, so a plain HWND can be passed wherever a CWindow is
    // expected.
    CWindow(HWND hwnd = nullptr) : m_hWnd(hwnd) {}

    BOOL IsWindow() const { return win::IsWindow(m_hWnd); }
    BOOL DestroyWindow() { return win::DestroyWindow(m_hWnd); }
    BOOL ShowWindow(int command) { return win::ShowWindow(m_hWnd, command); }
    BOOL SetWindowText(LPCSTR text) { return win::SetWindowTextA(m_hWnd, text != nullptr ? text : ""); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return win::SendMessageA(m_hWnd, message, wParam, lParam);
    }
    // The wrapper is returned by value, so it needs no freeing. For a missing control it holds a
    // null handle, which is what a caller has to test.
    CWindow GetDlgItem(int id) const { return CWindow(win::GetDlgItem(m_hWnd, id)); }
    BOOL CheckDlgButton(int id, UINT check) {
        // BM_SETCHECK answers zero, and the comparison turns that into TRUE.
        return win::SendDlgItemMessageA(m_hWnd, id, BM_SETCHECK, check, 0) == 0;
    }
    UINT IsDlgButtonChecked(int id) const {
        return static_cast<UINT>(win::SendDlgItemMessageA(m_hWnd, id, BM_GETCHECK, 0, 0));
    }
    // Walks every id from firstId to lastId, so the buttons of a group need consecutive ids. With
    // 10, 12 and 11, buttons 10 and 12 are cleared and 11 is set; a checkId outside the range
    // clears them all.
    BOOL CheckRadioButton(int firstId, int lastId, int checkId) {
        for (int id = firstId; id <= lastId; ++id)
            win::SendDlgItemMessageA(m_hWnd, id, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
        return TRUE;
    }
    DWORD GetStyle() const { return static_cast<DWORD>(win::GetWindowLongA(m_hWnd, GWL_STYLE)); }
    // FALSE means that the style already was as asked, and then the flags are not applied.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
        return win::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
    }
    // Centres over the window given, else the owner (parent of a child), else the work area.
    BOOL CenterWindow(HWND centre = nullptr);
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc = nullptr) {
        return win::SetTimer(m_hWnd, id, elapseMs, proc);
    }
    BOOL KillTimer(UINT_PTR id) { return win::KillTimer(m_hWnd, id); }
    // Returns the icon that was set before for that size, so the caller can put it back or free it
    // if it owns it.
    HICON SetIcon(HICON icon, BOOL big = TRUE) {
        return reinterpret_cast<HICON>(
            SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
    }
    // TRUE means that the message has been dealt with as dialog input, so it must not be
    // translated or dispatched again. A filter can return this result directly.
    BOOL IsDialogMessage(MSG* msg) { return ui::IsDialogMessage(m_hWnd, msg); }
    HWND GetParent() const { return win::GetParent(m_hWnd); }
    int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = MB_OK);
};

// What a window class's message map writes (BEGIN_MSG_MAP ... END_MSG_MAP).
class CMessageMap {
public:
    virtual ~CMessageMap() = default;
    // TRUE means handled, with the answer in result. On FALSE the caller goes on with its default
    // handling and should ignore result, which a handler that declined may have written. mapId
    // picks one of the maps in a class; the dialog router passes 0.
    virtual BOOL ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                      DWORD mapId = 0) = 0;
};

// Opens the function and its switch and leaves both open for END_MSG_MAP to close, so the two must
// be used as a pair. The entries between them are plain if statements, tried in the order written.
// The casts to void keep an empty map from giving warnings about unused names.
#define BEGIN_MSG_MAP(theClass)                                                                              \
public:                                                                                                      \
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,          \
                              DWORD dwMsgMapID = 0) override {                                               \
        BOOL bHandled = TRUE;                                                                                \
        (void)hWnd;                                                                                          \
        (void)bHandled;                                                                                      \
        switch (dwMsgMapID) {                                                                                \
        case 0:

// bHandled is set to TRUE before the call, so a handler claims the message unless it sets the flag
// to FALSE. In that case the later entries are still tried, and after them the caller's default
// handling.
#define MESSAGE_HANDLER(msg, func)                                                                           \
    if (uMsg == (msg)) {                                                                                     \
        bHandled = TRUE;                                                                                     \
        lResult = func(uMsg, wParam, lParam, bHandled);                                                      \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

// WM_COMMAND packs the id in the low word of wParam and the notification code in the high word:
// 0x00010064 is id 100 with code 1. The handler gets the code first and then the id, the reverse
// of the order in the macro.
#define COMMAND_HANDLER(id, code, func)                                                                      \
    if (uMsg == WM_COMMAND && (id) == LOWORD(wParam) && (code) == HIWORD(wParam)) {                          \
        bHandled = TRUE;                                                                                     \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);            \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

// Matches any notification code, so it also catches the codes of a control that a COMMAND_HANDLER
// names. Put the more specific entry first, or this one claims the message before it.
#define COMMAND_ID_HANDLER(id, func)                                                                         \
    if (uMsg == WM_COMMAND && (id) == LOWORD(wParam)) {                                                      \
        bHandled = TRUE;                                                                                     \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);            \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

// Both ends belong to the range, and the handler tells the commands apart by its second argument,
// the id.
#define COMMAND_RANGE_HANDLER(idFirst, idLast, func)                                                         \
    if (uMsg == WM_COMMAND && LOWORD(wParam) >= (idFirst) && LOWORD(wParam) <= (idLast)) {                   \
        bHandled = TRUE;                                                                                     \
        lResult = func(HIWORD(wParam), LOWORD(wParam), reinterpret_cast<HWND>(lParam), bHandled);            \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

#define NOTIFY_HANDLER(id, code, func)                                                                       \
    if (uMsg == WM_NOTIFY && (id) == reinterpret_cast<LPNMHDR>(lParam)->idFrom &&                            \
        static_cast<UINT>(code) == reinterpret_cast<LPNMHDR>(lParam)->code) {                                \
        bHandled = TRUE;                                                                                     \
        lResult = func(static_cast<int>(wParam), reinterpret_cast<LPNMHDR>(lParam), bHandled);               \
        if (bHandled)                                                                                        \
            return TRUE;                                                                                     \
    }

// Control gets here when no entry claimed the message, or through default when the map id has no
// case; both end in FALSE. The first break keeps the last map from running into default.
#define END_MSG_MAP()                                                                                        \
    break;                                                                                                   \
    default:                                                                                                 \
        break;                                                                                               \
        }                                                                                                    \
        return FALSE;                                                                                        \
        }

// Sees a message before it is translated and dispatched. Returning TRUE swallows it, so the target
// window never gets it.
class CMessageFilter {
public:
    virtual ~CMessageFilter() = default;
    virtual BOOL PreTranslateMessage(MSG* msg) = 0;
};

// Called on the loop's own thread when its queue is empty. Messages wait while it runs, so the
// work should be short.
class CIdleHandler {
public:
    virtual ~CIdleHandler() = default;
    virtual BOOL OnIdle() = 0;
};

// Run reads the queue of the thread that calls it, so it serves just the windows created on that
// thread.
class CMessageLoop {
public:
    virtual ~CMessageLoop() = default;
    BOOL AddMessageFilter(CMessageFilter* filter);
    BOOL RemoveMessageFilter(CMessageFilter* filter);
    BOOL AddIdleHandler(CIdleHandler* handler);
    BOOL RemoveIdleHandler(CIdleHandler* handler);
    // Until WM_QUIT; its exit code.
    virtual int Run();
    // The filters, last added first.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // An override that returns TRUE is called again with the next count for as long as no message
    // is waiting; FALSE lets the loop sleep until one arrives.
    virtual BOOL OnIdle(int count);

    // The message taken last. Run fills it anew on each round, and after WM_QUIT it supplies the
    // exit code from wParam.
    MSG m_msg{};

private:
    // Both lists keep the order of adding, which decides the order of the calls: filters run from
    // the back, idle handlers from the front.
    std::vector<CMessageFilter*> filters_;
    std::vector<CIdleHandler*> idlers_;
};

// Shared by the threads of the program: each registers its loop on itself, and others can find
// that loop by the thread's id.
class CAppModule {
public:
    // The arguments are not used; the call registers the window classes, which has to happen
    // before windows of those classes are made, and returns 0 for success.
    HRESULT Init(void* objectMap, HINSTANCE instance, const void* libraryId = nullptr);
    // Forgets the registered loops without stopping or deleting them.
    void Term();
    BOOL AddMessageLoop(CMessageLoop* loop);
    BOOL RemoveMessageLoop();
    // The calling thread's loop (or that of the thread given).
    CMessageLoop* GetMessageLoop(DWORD threadId = 0) const;

private:
    // Mutable so that the const GetMessageLoop can lock it too.
    mutable std::mutex lock_;
    // Keyed by thread id, with at most one loop for each thread.
    std::map<DWORD, CMessageLoop*> loops_;
};
