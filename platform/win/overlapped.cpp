/*
 * Both calls turn the handle into an OverlappedIoObject and leave the work to that object's
 * virtual method. A handle of another kind fails with ERROR_INVALID_HANDLE, which is checked
 * before the pointers, so implementations get non-null pointers from here.
 */
#include "platform/win/overlapped.h"

#include "platform/win/error.h"

namespace win {

BOOL GetOverlappedResult(HANDLE handle, LPOVERLAPPED overlapped, LPDWORD bytesTransferred, BOOL wait) {
    auto object = ObjectFromHandleAs<OverlappedIoObject>(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!overlapped || !bytesTransferred) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return object->GetOverlappedResult(overlapped, bytesTransferred, wait);
}

BOOL CancelIo(HANDLE handle) {
    auto object = ObjectFromHandleAs<OverlappedIoObject>(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return object->CancelIo();
}

} // namespace win
