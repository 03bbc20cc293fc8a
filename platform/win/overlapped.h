// Overlapped (asynchronous) requests on HANDLEs: the OVERLAPPED record, and the calls that take
// a request's result or cancel it, for every kind of object that completes requests that way.
#pragma once

#include "platform/win/handle.h"
#include "platform/win/types.h"

#define STATUS_PENDING 0x00000103u

// Internal holds STATUS_PENDING while the request runs and then the request's Win32 error code
// (0 on success); InternalHigh holds the bytes transferred. The event, when given, is reset
// when the request is issued and set when it completes.
typedef struct _OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

#define HasOverlappedIoCompleted(lpOverlapped) ((lpOverlapped)->Internal != STATUS_PENDING)

namespace win {

// A handle object whose requests can be overlapped.
class OverlappedIoObject : public KernelObject {
public:
    virtual BOOL GetOverlappedResult(LPOVERLAPPED overlapped, LPDWORD bytesTransferred, BOOL wait) = 0;
    // Cancels the handle's outstanding requests. Unlike on Windows, the cancelled requests have
    // completed (event set, result ERROR_OPERATION_ABORTED) when this returns, so the caller may
    // free its buffer and OVERLAPPED at once.
    virtual BOOL CancelIo() = 0;
};

// FALSE with ERROR_IO_INCOMPLETE while the request runs and `wait` is FALSE; FALSE with the
// request's error when it failed.
BOOL GetOverlappedResult(HANDLE handle, LPOVERLAPPED overlapped, LPDWORD bytesTransferred, BOOL wait);
BOOL CancelIo(HANDLE handle);

} // namespace win
