// CCountedLock: a critical section that counts its owner's entries; CLockHolder: the scoped holder
// that about every function touching a shared table makes on its stack.
#pragma once

#include "platform/win/sync.h"

class CCountedLock {
public:
    CCountedLock();
    ~CCountedLock();
    CCountedLock(const CCountedLock&) = delete;
    CCountedLock& operator=(const CCountedLock&) = delete;

    // Gives the depth before this entry.
    int Enter();
    // Gives the new depth. Nothing happens, and 0 is given, when the calling thread does not hold
    // the lock: the depth belongs to the owner alone.
    int Leave();
    // The calling thread's entries (0 when another thread holds it or nobody does).
    int Depth() const;
    // Whether the calling thread holds the lock: what a function that must be called under it
    // asserts.
    bool HeldByThisThread() const;

private:
    bool OwnedByCaller() const;

    mutable CRITICAL_SECTION section_;
    int depth_ = 0; // touched by the owner only
};

class CLockHolder {
public:
    explicit CLockHolder(CCountedLock& lock) : Lock(&lock), Count(0) {
        Lock->Enter();
        Count = 1;
    }
    ~CLockHolder() {
        while (Count > 0) {
            Lock->Leave();
            --Count;
        }
    }
    CLockHolder(const CLockHolder&) = delete;
    CLockHolder& operator=(const CLockHolder&) = delete;

    // Gives the lock back before the scope ends (once per entry this holder owns).
    void Release() {
        if (Count > 0) {
            Lock->Leave();
            --Count;
        }
    }
    // Takes the lock again after Release.
    void Reacquire() {
        Lock->Enter();
        ++Count;
    }

    CCountedLock* Lock;
    int Count;
};
