// VARIANT: the tagged value of automation calls, for the kinds this system passes (empty, null,
// error/missing, bool, 16/32/64-bit integers, unsigned 32-bit, text, dispatch and unknown
// pointers), with the Windows functions and a `_variant_t`-like owner.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

#include <cstdint>

struct IDispatch;

typedef USHORT VARTYPE;
typedef SHORT VARIANT_BOOL;

#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI4 = 19,
    VT_I8 = 20,
};

// VariantChangeType flags (accepted, no effect here).
#define VARIANT_NOVALUEPROP 0x1
#define VARIANT_ALPHABOOL 0x2

struct tagVARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        ULONG ulVal;
        SHORT iVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
    };
};
typedef tagVARIANT VARIANT;
typedef VARIANT VARIANTARG;
typedef VARIANT* LPVARIANT;

#define V_VT(v) ((v)->vt)
#define V_BOOL(v) ((v)->boolVal)
#define V_I2(v) ((v)->iVal)
#define V_I4(v) ((v)->lVal)
#define V_UI4(v) ((v)->ulVal)
#define V_I8(v) ((v)->llVal)
#define V_BSTR(v) ((v)->bstrVal)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_ERROR(v) ((v)->scode)

namespace com {

void VariantInit(VARIANTARG* v);
// Frees what the value owns (the text, a reference) and leaves VT_EMPTY. DISP_E_BADVARTYPE for
// a kind not listed above (the value is then left alone).
HRESULT VariantClear(VARIANTARG* v);
// Clears `dest`, then makes it an independent copy of `src` (text duplicated, reference added).
HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src);
// Converts `src` to kind `vt` into `dest` (which may be `src`). Integers convert among
// themselves (DISP_E_OVERFLOW when out of range), to and from bool (non-zero is true, true is
// -1) and to and from decimal text; text converts to bool from "true"/"false" or a number;
// VT_UNKNOWN and VT_DISPATCH convert by QueryInterface. Others: DISP_E_TYPEMISMATCH.
HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt);

// Owns one VARIANT (clears it when done); throws com::_com_error when a conversion fails.
class _variant_t : public tagVARIANT {
public:
    _variant_t() noexcept;
    _variant_t(const VARIANT& src);
    _variant_t(const _variant_t& src);
    _variant_t(_variant_t&& src) noexcept;
    _variant_t& operator=(const _variant_t&) = delete;
    _variant_t(bool value) noexcept;
    _variant_t(int value) noexcept;
    _variant_t(const char* text);
    _variant_t(const std::string& text);
    // Holds the pointer with a reference of its own (fAddRef) or the caller's (not fAddRef).
    _variant_t(IDispatch* value, bool fAddRef = true) noexcept;
    // Another interface pointer must not become a bool.
    _variant_t(IUnknown* value) = delete;
    ~_variant_t();

    // Conversions through VariantChangeType.
    operator bool() const;
    operator _bstr_t() const;
};

} // namespace com
