// com::Object: the reference-counted base of every COM object of the layer and of the
// components. It implements IUnknown for the listed interfaces (each with all its base
// interfaces) and ISupportErrorInfo (yes for each of them):
//
//     class StringList final : public com::Object<com::DispatchImpl<IVexorStringList>> { ... };
//     com::_com_ptr_t<StringList> list = com::MakeObject<StringList>();
//
// The count is atomic and starts at 0; the object deletes itself at the last Release. The
// first listed interface gives the object's identity (its IUnknown).
#pragma once

#include "platform/com/errorinfo.h"
#include "platform/com/unknown.h"

#include <atomic>
#include <new>
#include <type_traits>

namespace com {

// An entry of com::Object: an interface, or an implementation mixin (such as
// com::DispatchImpl<I>) that names the interface it implements as ComMixinOf. An interface that
// forgot its ZARNIK_COM_INTERFACE is neither, and is refused at compile time.
template <class T>
concept InterfaceEntry = ComInterface<T> ||(requires {
    typename T::ComMixinOf;
} && ComInterface<typename T::ComMixinOf> && std::is_base_of_v<typename T::ComMixinOf, T>);

namespace detail {

template <class T> struct EntryInterface { using type = typename T::ComMixinOf; };
template <ComInterface T> struct EntryInterface<T> { using type = T; };

// Walks an interface and its bases looking for `iid`; `self` points into the object.
template <class Chain> bool FindInChain(Chain* self, REFIID iid, void** out) {
    if (iid == Chain::ComInterfaceId) {
        *out = self;
        return true;
    }
    if constexpr (std::is_void_v<typename Chain::ComInterfaceBase>)
        return false;
    else
        return FindInChain<typename Chain::ComInterfaceBase>(self, iid, out);
}

template <class Chain> bool InChain(REFIID iid) {
    if (iid == Chain::ComInterfaceId)
        return true;
    if constexpr (std::is_void_v<typename Chain::ComInterfaceBase>)
        return false;
    else
        return InChain<typename Chain::ComInterfaceBase>(iid);
}

} // namespace detail

template <InterfaceEntry... Entries> class Object : public Entries..., public ISupportErrorInfo {
    static_assert(sizeof...(Entries) > 0, "an object implements at least one interface");

public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        bool found = (FindIn<Entries>(iid, out) || ...);
        if (!found && iid == IID_ISupportErrorInfo) {
            *out = static_cast<ISupportErrorInfo*>(this);
            found = true;
        }
        if (!found)
            return QueryOtherInterface(iid, out);
        AddRef();
        return S_OK;
    }

    template <class Q> HRESULT QueryInterface(Q** out) {
        return QueryInterface(Q::ComInterfaceId, reinterpret_cast<void**>(out));
    }

    ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

    ULONG Release() override {
        ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override {
        bool mine = (detail::InChain<typename detail::EntryInterface<Entries>::type>(iid) || ...);
        return mine && iid != IID_IUnknown ? S_OK : S_FALSE;
    }

    // The object's identity: the IUnknown of its first interface.
    IUnknown* GetUnknown() noexcept {
        return static_cast<typename detail::EntryInterface<First>::type*>(this);
    }

protected:
    virtual ~Object() = default;

    // For interfaces answered otherwise than by the list. It must add the reference itself.
    virtual HRESULT QueryOtherInterface(REFIID iid, void** out) { return E_NOINTERFACE; }

private:
    template <class T, class...> struct FirstOf { using type = T; };
    using First = typename FirstOf<Entries...>::type;

    template <class Entry> bool FindIn(REFIID iid, void** out) {
        using Self = typename detail::EntryInterface<Entry>::type;
        return detail::FindInChain<Self>(static_cast<Self*>(static_cast<Entry*>(this)), iid, out);
    }

    std::atomic<ULONG> refs_{0};
};

template <class T> class _com_ptr_t;

// A new object holding one reference, which the returned pointer owns.
template <class T, class... Args> _com_ptr_t<T> MakeObject(Args&&... args);

// A class factory for the class registry: makes a T and hands out its IUnknown. Exceptions
// from the constructor become HRESULTs in CoCreateInstance.
template <class T> HRESULT CreateObject(IUnknown** out) {
    if (out == nullptr)
        return E_POINTER;
    T* object = new T();
    *out = object->GetUnknown();
    (*out)->AddRef();
    return S_OK;
}

} // namespace com
