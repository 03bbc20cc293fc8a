// IRoot, the base of the provider's own interfaces, and CRoot, which makes a reference-counted
// object of a class that implements them.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

// Interface identifiers answered by IRoot::GetInterface.
constexpr int32_t IID_IKwSccOut = 0x3000001;
constexpr int32_t IID_IKwSccTextOut = 0x3000002;
// The session object behind a context (COrbelCvs), for the parts that give its own members their
// bodies; answered by the session alone.
constexpr int32_t IID_COrbelCvs = 0x3000003;

class IRoot {
public:
    virtual int32_t AddRef() = 0;
    // Destroys the object when the count reaches 0.
    virtual int32_t Release() = 0;
    // Another interface of the same object, with a reference added; false for an unknown id.
    virtual bool GetInterface(int32_t id, void** out) = 0;
    // Hooks called with the count before it changes.
    virtual void OnRelease(int32_t count) = 0;
    virtual void OnAddRef(int32_t count) = 0;

protected:
    ~IRoot() = default;
};

// T with a reference count that starts at 0. The count is atomic: sessions and output objects are
// held by dialogs, worker threads and the environment's threads at once.
template <class T> class CRoot final : public T {
public:
    using T::T;

    int32_t AddRef() override {
        this->OnAddRef(RefCount.load());
        return ++RefCount;
    }

    int32_t Release() override {
        this->OnRelease(RefCount.load());
        int32_t count = --RefCount;
        if (count == 0)
            delete this;
        return count;
    }

    int32_t GetRefCountForTesting() const { return RefCount.load(); }

private:
    std::atomic<int32_t> RefCount{0};
};

// Holds one reference to an IRoot-based interface.
template <class I> class RootPtr {
public:
    RootPtr() = default;
    RootPtr(I* p) : p_(p) {
        if (p_ != nullptr)
            p_->AddRef();
    }
    RootPtr(const RootPtr& other) : RootPtr(other.p_) {}
    RootPtr(RootPtr&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    RootPtr& operator=(const RootPtr& other) {
        RootPtr copy(other);
        Swap(copy);
        return *this;
    }
    RootPtr& operator=(RootPtr&& other) noexcept {
        RootPtr moved(std::move(other));
        Swap(moved);
        return *this;
    }
    ~RootPtr() { Reset(); }

    // Takes over a reference the caller already owns.
    static RootPtr Adopt(I* p) {
        RootPtr held;
        held.p_ = p;
        return held;
    }

    void Reset() {
        if (p_ != nullptr) {
            I* p = p_;
            p_ = nullptr;
            p->Release();
        }
    }
    // Gives up the reference without releasing it.
    I* Detach() {
        I* p = p_;
        p_ = nullptr;
        return p;
    }
    I* get() const { return p_; }
    I* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    void Swap(RootPtr& other) noexcept {
        I* p = p_;
        p_ = other.p_;
        other.p_ = p;
    }
    I* p_ = nullptr;
};
