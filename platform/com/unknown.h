// IUnknown and the way interfaces declare their identifiers.
//
// An interface is a C++ abstract class deriving from its base interface (ultimately IUnknown),
// with only pure virtual methods, and names itself and its id in its body:
//
//     struct IVexorClient2 : IVexorClient {
//         ZARNIK_COM_INTERFACE(IVexorClient2, IVexorClient, "{94517D8B-3DF3-4895-BAB2-5056D282A930}")
//         virtual HRESULT CheckPath(BSTR url, BSTR rev, LONG* kind) = 0;
//     };
//
// com::uuidof<I>() then gives the id (what __uuidof gives on Windows), and com::Object answers
// QueryInterface for an interface and for every base of it.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"

#include <type_traits>

// The interface's own id and its direct base. The id text is checked at compile time.
#define ZARNIK_COM_INTERFACE(Self, Base, idText)                                                             \
public:                                                                                                      \
    using ComInterfaceSelf = Self;                                                                           \
    using ComInterfaceBase = Base;                                                                           \
    static constexpr IID ComInterfaceId = ::com::GuidFromText(idText);

struct IUnknown {
    ZARNIK_COM_INTERFACE(IUnknown, void, "{00000000-0000-0000-C000-000000000046}")

    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    // The typed form: asks for Q's own id.
    template <class Q> HRESULT QueryInterface(Q** out) {
        return QueryInterface(Q::ComInterfaceId, reinterpret_cast<void**>(out));
    }

protected:
    // Objects die by Release, never by delete through an interface.
    ~IUnknown() = default;
};

inline constexpr IID IID_IUnknown = IUnknown::ComInterfaceId;
typedef IUnknown* LPUNKNOWN;

namespace com {

// True when I declares its own id (a derived interface that forgot ZARNIK_COM_INTERFACE would
// otherwise pass for its base).
template <class I>
concept ComInterface = requires {
    typename I::ComInterfaceSelf;
    typename I::ComInterfaceBase;
}
&&std::is_same_v<typename I::ComInterfaceSelf, I>;

template <ComInterface I> constexpr const IID& uuidof() {
    return I::ComInterfaceId;
}

} // namespace com
