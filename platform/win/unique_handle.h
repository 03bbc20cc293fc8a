// A HANDLE owned by one object: closed when the owner goes or is given another. The calls that
// make handles answer a failure with NULL or with INVALID_HANDLE_VALUE; both mean "no handle"
// here, and an empty owner holds INVALID_HANDLE_VALUE.
#pragma once

#include "platform/win/handle.h"

#include <utility>

namespace win {

class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { Reset(); }

    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    explicit operator bool() const { return Valid(); }

    // Gives the handle up without closing it.
    HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
    // Closes what is held and takes handle.
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        HANDLE old = std::exchange(handle_, handle);
        if (old != nullptr && old != INVALID_HANDLE_VALUE)
            CloseHandle(old);
    }

    friend bool operator==(const UniqueHandle& owner, HANDLE handle) { return owner.handle_ == handle; }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

} // namespace win
