// com::_com_ptr_t<I>: the smart interface pointer of the call wrappers. It adds and releases
// references, queries when assigned from a pointer of another interface, creates objects by
// class id, and throws com::_com_error(E_POINTER) when a null pointer is used (a missing client
// is then a COM error the caller's handler reports, not a crash).
#pragma once

#include "platform/com/comerror.h"
#include "platform/com/object.h"
#include "platform/com/runtime.h"
#include "platform/com/unknown.h"

#include <cstddef>
#include <type_traits>
#include <utility>

// `typedef com::_com_ptr_t<I> IPtr;`, the names the generated headers give the pointers.
#define ZARNIK_COM_SMARTPTR_TYPEDEF(I) typedef ::com::_com_ptr_t<I> I##Ptr

namespace com {

template <class T> class _com_ptr_t {
public:
    using Interface = T;

    _com_ptr_t() noexcept = default;
    _com_ptr_t(std::nullptr_t) noexcept {}
    _com_ptr_t(T* p) noexcept : p_(p) { AddRefIfAny(); }
    _com_ptr_t(T* p, bool fAddRef) noexcept : p_(p) {
        if (fAddRef)
            AddRefIfAny();
    }
    _com_ptr_t(const _com_ptr_t& other) noexcept : p_(other.p_) { AddRefIfAny(); }
    _com_ptr_t(_com_ptr_t&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}

    // From a pointer of another type: an up-cast when U derives from T, else QueryInterface
    // (E_NOINTERFACE leaves this null; another failure throws).
    template <class U>
    requires(!std::is_same_v<U, T>) _com_ptr_t(U* p) { Acquire(p); }
    template <class U>
    requires(!std::is_same_v<U, T>) _com_ptr_t(const _com_ptr_t<U>& other) {
        Acquire(other.GetInterfacePtr());
    }

    // Creates the object (throws on failure but E_NOINTERFACE, which leaves this null).
    explicit _com_ptr_t(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = CLSCTX_ALL) {
        HRESULT hr = CreateInstance(clsid, outer, context);
        if (FAILED(hr) && hr != E_NOINTERFACE)
            _com_issue_error(hr);
    }

    ~_com_ptr_t() { ReleaseIfAny(); }

    _com_ptr_t& operator=(const _com_ptr_t& other) noexcept {
        _com_ptr_t(other).Swap(*this);
        return *this;
    }
    _com_ptr_t& operator=(_com_ptr_t&& other) noexcept {
        _com_ptr_t(std::move(other)).Swap(*this);
        return *this;
    }
    _com_ptr_t& operator=(T* p) noexcept {
        _com_ptr_t(p).Swap(*this);
        return *this;
    }
    _com_ptr_t& operator=(std::nullptr_t) noexcept {
        ReleaseIfAny();
        return *this;
    }
    template <class U>
    requires(!std::is_same_v<U, T>) _com_ptr_t& operator=(U* p) {
        _com_ptr_t(p).Swap(*this);
        return *this;
    }
    template <class U>
    requires(!std::is_same_v<U, T>) _com_ptr_t& operator=(const _com_ptr_t<U>& other) {
        _com_ptr_t(other).Swap(*this);
        return *this;
    }

    // CoCreateInstance for T; what was held before is released first.
    HRESULT CreateInstance(REFCLSID clsid, IUnknown* outer = nullptr,
                           DWORD context = CLSCTX_ALL) noexcept requires ComInterface<T> {
        ReleaseIfAny();
        return CoCreateInstance(clsid, outer, context, uuidof<T>(), reinterpret_cast<void**>(&p_));
    }

    template <class Q> HRESULT QueryInterface(REFIID iid, Q*& out) const noexcept {
        return QueryInterface(iid, &out);
    }
    template <class Q> HRESULT QueryInterface(REFIID iid, Q** out) const noexcept {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (p_ == nullptr)
            return E_POINTER;
        return p_->QueryInterface(iid, reinterpret_cast<void**>(out));
    }

    // Takes over the caller's reference (fAddRef false) or adds one.
    void Attach(T* p) noexcept { Attach(p, false); }
    void Attach(T* p, bool fAddRef) noexcept {
        ReleaseIfAny();
        p_ = p;
        if (fAddRef)
            AddRefIfAny();
    }
    // Gives up the pointer without releasing it.
    T* Detach() noexcept { return std::exchange(p_, nullptr); }

    // As the Windows class: both throw E_POINTER on a null pointer.
    void AddRef() {
        if (p_ == nullptr)
            _com_issue_error(E_POINTER);
        p_->AddRef();
    }
    void Release() {
        if (p_ == nullptr)
            _com_issue_error(E_POINTER);
        std::exchange(p_, nullptr)->Release();
    }

    T* GetInterfacePtr() const noexcept { return p_; }
    T*& GetInterfacePtr() noexcept { return p_; }
    operator T*() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    T& operator*() const {
        if (p_ == nullptr)
            _com_issue_error(E_POINTER);
        return *p_;
    }
    T* operator->() const {
        if (p_ == nullptr)
            _com_issue_error(E_POINTER);
        return p_;
    }
    // Releases what is held and gives the place for an [out] pointer.
    T** operator&() noexcept {
        ReleaseIfAny();
        return &p_;
    }

    void Swap(_com_ptr_t& other) noexcept { std::swap(p_, other.p_); }

    friend bool operator==(const _com_ptr_t& a, std::nullptr_t) noexcept { return a.p_ == nullptr; }

private:
    template <class U> void Acquire(U* p) {
        if (p == nullptr)
            return;
        if constexpr (std::is_convertible_v<U*, T*>) {
            p_ = p;
            p_->AddRef();
        } else {
            static_assert(ComInterface<T>, "querying needs an interface with an id");
            HRESULT hr = p->QueryInterface(uuidof<T>(), reinterpret_cast<void**>(&p_));
            if (FAILED(hr)) {
                p_ = nullptr;
                if (hr != E_NOINTERFACE)
                    _com_issue_error(hr);
            }
        }
    }

    void AddRefIfAny() noexcept {
        if (p_ != nullptr)
            p_->AddRef();
    }
    void ReleaseIfAny() noexcept {
        if (p_ != nullptr)
            std::exchange(p_, nullptr)->Release();
    }

    T* p_ = nullptr;
};

template <class T, class... Args> _com_ptr_t<T> MakeObject(Args&&... args) {
    return _com_ptr_t<T>(new T(std::forward<Args>(args)...));
}

} // namespace com
