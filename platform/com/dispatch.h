// IDispatch: late-bound calls by DISPID with arguments in VARIANTs. Events of the outside
// components reach their sinks through IDispatch::Invoke.
#pragma once

#include "platform/com/unknown.h"
#include "platform/com/variant.h"

typedef LONG DISPID;
typedef DWORD LCID;
struct ITypeInfo; // type libraries are not supported: GetTypeInfo answers E_NOTIMPL

#define DISPID_UNKNOWN (-1)
#define DISPID_VALUE 0
#define DISPID_PROPERTYPUT (-3)

#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8

#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800

// Arguments of Invoke. As on Windows rgvarg holds them in reverse order: the last argument of
// the call is rgvarg[0].
struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

// What Invoke fills when it answers DISP_E_EXCEPTION. The receiver frees the texts.
struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

struct IDispatch : IUnknown {
    ZARNIK_COM_INTERFACE(IDispatch, IUnknown, "{00020400-0000-0000-C000-000000000046}")

    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* excepInfo, UINT* argErr) = 0;
};

inline constexpr IID IID_IDispatch = IDispatch::ComInterfaceId;
typedef IDispatch* LPDISPATCH;

namespace com {

// Reads the positional argument `position` (0 = the first of the call) as kind `vt` into
// `result` (which the caller clears). DISP_E_PARAMNOTFOUND when the call has fewer arguments,
// DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW when it does not convert (then *argErr is the index
// into rgvarg).
HRESULT DispGetParam(const DISPPARAMS* params, UINT position, VARTYPE vt, VARIANT* result, UINT* argErr);

// Frees the texts of an EXCEPINFO and zeroes it.
void ClearExcepInfo(EXCEPINFO* info);

} // namespace com

namespace com {

// Implementation mixin for an interface derived from IDispatch: no type information, no names,
// and Invoke answers DISP_E_MEMBERNOTFOUND unless the class overrides it. Dual interfaces of
// the components are called early-bound, so most objects never override Invoke; event sinks do.
template <class I> class DispatchImpl : public I {
    static_assert(std::is_base_of_v<IDispatch, I>, "DispatchImpl is for interfaces derived from IDispatch");

public:
    using ComMixinOf = I;

    HRESULT GetTypeInfoCount(UINT* count) override {
        if (count == nullptr)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info != nullptr)
            *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }
};

} // namespace com
