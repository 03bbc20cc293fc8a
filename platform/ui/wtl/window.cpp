/*
 * Centres and restyles windows through a bare handle, pumps a thread's messages, and keeps a table
 * of message loops by thread. The loop lets its idle handlers run when the queue is empty, then
 * waits for a message, offers it to the filters and dispatches it only if none claims it. Filters,
 * handlers and loops are held as plain pointers that are never deleted here, so their owners must
 * keep them alive until they are removed. One mutex guards the module's table; the lists inside a
 * loop have no lock and belong to the loop's thread.
 */
#include "platform/ui/wtl/window.h"

#include "platform/ui/msgbox.h"
#include "platform/ui/wnd.h"
#include "platform/win/geometry.h"
#include "platform/win/thread.h"

#include <algorithm>

BOOL CWindow::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    DWORD old = GetStyle();
    DWORD now = (old & ~remove) | add;
    if (now == old)
        return FALSE;
    // The style is written only when it differs; with an unchanged style the function has already
    // returned, without applying the flags.
    win::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(now));
    if (flags != 0)
        win::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                          SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

BOOL CWindow::CenterWindow(HWND centre) {
    bool child = (GetStyle() & WS_CHILD) != 0;
    if (centre == nullptr)
        centre = child ? win::GetParent(m_hWnd) : win::GetWindow(m_hWnd, GW_OWNER);
    RECT own{};
    win::GetWindowRect(m_hWnd, &own);
    RECT area{};
    win::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT around = area;
    // A child is centred even over a hidden window, but a top-level window ignores a hidden one
    // and uses the work area.
    if (centre != nullptr && (child || win::IsWindowVisible(centre)))
        win::GetWindowRect(centre, &around);
    int width = own.right - own.left;
    int height = own.bottom - own.top;
    int x = (around.left + around.right) / 2 - width / 2;
    int y = (around.top + around.bottom) / 2 - height / 2;
    if (child) {
        POINT p{x, y};
        win::ScreenToClient(win::GetParent(m_hWnd), &p);
        x = p.x;
        y = p.y;
    } else {
        // The inner min keeps the right edge inside and the outer max then has the last word, so
        // an oversized window shows its left edge. With an area from 0 to 1024 and a width of 300,
        // x = 900 becomes 724.
        x = std::max(static_cast<int>(area.left), std::min(x, static_cast<int>(area.right) - width));
        y = std::max(static_cast<int>(area.top), std::min(y, static_cast<int>(area.bottom) - height));
    }
    return win::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CWindow::MessageBox(LPCSTR text, LPCSTR caption, UINT type) {
    return ui::MessageBox(m_hWnd, text != nullptr ? text : "", caption != nullptr ? caption : ui::AppName(),
                          type);
}

BOOL CMessageLoop::AddMessageFilter(CMessageFilter* filter) {
    if (filter == nullptr)
        return FALSE;
    // Duplicates are not refused: a filter added twice is asked twice and needs two removals.
    filters_.push_back(filter);
    return TRUE;
}

BOOL CMessageLoop::RemoveMessageFilter(CMessageFilter* filter) {
    auto it = std::find(filters_.begin(), filters_.end(), filter);
    if (it == filters_.end())
        return FALSE;
    filters_.erase(it);
    return TRUE;
}

BOOL CMessageLoop::AddIdleHandler(CIdleHandler* handler) {
    if (handler == nullptr)
        return FALSE;
    idlers_.push_back(handler);
    return TRUE;
}

BOOL CMessageLoop::RemoveIdleHandler(CIdleHandler* handler) {
    auto it = std::find(idlers_.begin(), idlers_.end(), handler);
    if (it == idlers_.end())
        return FALSE;
    idlers_.erase(it);
    return TRUE;
}

int CMessageLoop::Run() {
    for (;;) {
        int idle = 0;
        MSG peek{};
        // PM_NOREMOVE leaves the message in the queue for GetMessageA below. The count restarts at
        // 0 on each round and grows while OnIdle returns TRUE and the queue stays empty.
        while (!win::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idle++)) {
        }
        BOOL got = win::GetMessageA(&m_msg, nullptr, 0, 0);
        if (got == 0)
            break;
        // An error gives -1, which is not zero and brings no message, so it must be kept away from
        // the dispatch.
        if (got == -1)
            continue;
        if (!PreTranslateMessage(&m_msg)) {
            win::TranslateMessage(&m_msg);
            win::DispatchMessageA(&m_msg);
        }
    }
    return static_cast<int>(m_msg.wParam);
}

BOOL CMessageLoop::PreTranslateMessage(MSG* msg) {
    // A filter may remove itself while it runs: walk a copy.
    std::vector<CMessageFilter*> filters = filters_;
    // The first filter to return TRUE ends the walk. One removed by another filter meanwhile is
    // still called from the copy, so it must not be deleted before the walk ends.
    for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
        if ((*it)->PreTranslateMessage(msg))
            return TRUE;
    }
    return FALSE;
}

BOOL CMessageLoop::OnIdle(int) {
    std::vector<CIdleHandler*> idlers = idlers_;
    for (CIdleHandler* idler : idlers)
        idler->OnIdle();
    // FALSE ends the idle round after one pass, so Run goes on to wait; what the handlers
    // themselves return is ignored.
    return FALSE;
}

HRESULT CAppModule::Init(void*, HINSTANCE, const void*) {
    ui::EnsureWindowClasses();
    return 0;
}

void CAppModule::Term() {
    std::lock_guard<std::mutex> hold(lock_);
    loops_.clear();
}

BOOL CAppModule::AddMessageLoop(CMessageLoop* loop) {
    std::lock_guard<std::mutex> hold(lock_);
    // emplace does not replace an entry: a second loop for the same thread gives FALSE and the
    // first stays registered.
    auto [it, added] = loops_.emplace(win::GetCurrentThreadId(), loop);
    (void)it;
    return added ? TRUE : FALSE;
}

BOOL CAppModule::RemoveMessageLoop() {
    std::lock_guard<std::mutex> hold(lock_);
    // The entry is found by the calling thread's id, so a loop must be removed on the thread that
    // added it.
    return loops_.erase(win::GetCurrentThreadId()) != 0 ? TRUE : FALSE;
}

CMessageLoop* CAppModule::GetMessageLoop(DWORD threadId) const {
    std::lock_guard<std::mutex> hold(lock_);
    // Thread id 0 stands for the caller. The lock covers the lookup alone, not the later use of
    // the loop returned.
    auto it = loops_.find(threadId != 0 ? threadId : win::GetCurrentThreadId());
    return it != loops_.end() ? it->second : nullptr;
}
