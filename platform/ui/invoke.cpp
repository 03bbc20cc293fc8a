#include "platform/ui/invoke.h"

#include "platform/win/thread.h"

#include <exception>

namespace ui {

namespace {

struct InvokePayload {
    const std::function<void()>* function;
    bool ran;
    std::exception_ptr failure;
};

} // namespace

bool RunOnWindowThread(HWND hwnd, const std::function<void()>& function) {
    DWORD owner = win::GetWindowThreadProcessId(hwnd, nullptr);
    if (owner == 0)
        return false;
    if (owner == win::GetCurrentThreadId()) {
        function();
        return true;
    }
    InvokePayload payload{&function, false, nullptr};
    win::SendMessageA(hwnd, WM_UI_INVOKE, 0, reinterpret_cast<LPARAM>(&payload));
    // An exception must not unwind through the other thread's message dispatch: it is carried
    // back and raised here, where the caller can catch it.
    if (payload.failure)
        std::rethrow_exception(payload.failure);
    return payload.ran;
}

bool HandleInvoke(UINT message, LPARAM lParam) {
    if (message != WM_UI_INVOKE)
        return false;
    auto* payload = reinterpret_cast<InvokePayload*>(lParam);
    if (payload != nullptr && payload->function != nullptr) {
        try {
            (*payload->function)();
        } catch (...) {
            payload->failure = std::current_exception();
        }
        payload->ran = true;
    }
    return true;
}

} // namespace ui
