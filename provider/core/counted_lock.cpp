/*
 * Wraps a critical section with an entry count that is changed only while the section is held.
 */
#include "provider/core/counted_lock.h"

#include "platform/win/thread.h"

CCountedLock::CCountedLock() {
    win::InitializeCriticalSection(&section_);
}

CCountedLock::~CCountedLock() {
    while (OwnedByCaller() && depth_ > 0)
        Leave();
    win::DeleteCriticalSection(&section_);
}

bool CCountedLock::OwnedByCaller() const {
    return section_.OwningThread.load() == win::GetCurrentThreadId();
}

int CCountedLock::Enter() {
    win::EnterCriticalSection(&section_);
    return depth_++;
}

int CCountedLock::Leave() {
    if (!OwnedByCaller() || depth_ <= 0)
        return 0;
    // The new depth is copied before the section is left, because afterwards another thread may
    // enter and change depth_.
    int depth = --depth_;
    win::LeaveCriticalSection(&section_);
    return depth;
}

int CCountedLock::Depth() const {
    return OwnedByCaller() ? depth_ : 0;
}

bool CCountedLock::HeldByThisThread() const {
    return Depth() > 0;
}
