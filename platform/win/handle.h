// Kernel-like objects behind HANDLEs, and the one waiting mechanism they share.
//
// A HANDLE is an opaque value naming an entry of a process-wide table; the entry holds a
// reference to the object. CloseHandle drops the table's reference only: a thread that is
// waiting on the object, or another handle to it, keeps it alive. Every layer that hands out
// HANDLEs (events, threads, processes, file-like objects) registers its objects here, so
// CloseHandle and the waits work across kinds.
#pragma once

#include "platform/win/types.h"

#include <condition_variable>
#include <memory>
#include <vector>

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED_0 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64
#define STILL_ACTIVE 259

namespace win {

class KernelObject {
public:
    KernelObject() = default;
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;
    virtual ~KernelObject();

    // The file descriptor the object stands on (a standard stream, a pipe, a file), -1 when
    // it has none. Used where a handle is given as a child's standard stream.
    virtual int FileDescriptor() const { return -1; }
};

class Waitable;

// One waiting thread; registered with every object it waits on while it sleeps.
struct WaitBlock {
    std::condition_variable wake;
};

// An object with a signalled state. Manual-reset objects stay signalled until Unsignal; an
// auto-reset object is unsignalled again by the one wait that it satisfies.
class Waitable : public KernelObject {
public:
    Waitable(bool manualReset, bool initiallySignalled)
        : manualReset_(manualReset), signalled_(initiallySignalled) {}

    void Signal();
    void Unsignal();
    bool IsSignalled() const;

private:
    friend DWORD WaitForObjects(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll,
                                DWORD milliseconds);
    const bool manualReset_;
    bool signalled_;                  // guarded by the process-wide wait lock
    std::vector<WaitBlock*> waiters_; // guarded by the wait lock
};

// Enters an object into the handle table. Never returns NULL or INVALID_HANDLE_VALUE for a
// non-null object; handle values are not reused within a process.
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);

// The object a handle names, null for a closed or unknown handle.
std::shared_ptr<KernelObject> ObjectFromHandle(HANDLE handle);

template <class T> std::shared_ptr<T> ObjectFromHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(ObjectFromHandle(handle));
}

BOOL CloseHandle(HANDLE handle);

// WAIT_OBJECT_0 + index of the (first) object that satisfied an any-wait, WAIT_OBJECT_0 when
// all were signalled together for an all-wait, WAIT_TIMEOUT, or WAIT_FAILED with the last error
// set (no objects, more than MAXIMUM_WAIT_OBJECTS, the same object twice in an all-wait).
DWORD WaitForObjects(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll, DWORD milliseconds);

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

} // namespace win
