/*
 * Converts, copies and frees tagged automation values, and wraps them in an owning class.
 * VariantChangeType has Convert build the result in a separate VARIANT and touches the destination
 * only once that has worked. Inside Convert, integers, booleans and numeric text meet in one long
 * long, which StoreInteger then narrows to the wanted kind. The plain functions report an HRESULT,
 * while _variant_t turns a failed one into an exception. VariantClear and VariantCopy read the old
 * tag of their target, so a new VARIANT must go through VariantInit before either sees it.
 */
#include "platform/com/variant.h"

#include "platform/com/comerror.h"
#include "platform/com/dispatch.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <string>
#include <utility>

namespace com {

namespace {

// A tag outside this list does not tell which union member is live, so clearing, copying and
// converting refuse it. VT_VARIANT is in the enum but is refused too.
bool KnownType(VARTYPE vt) {
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I2:
    case VT_I4:
    case VT_UI4:
    case VT_I8:
    case VT_BOOL:
    case VT_ERROR:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return true;
    default:
        return false;
    }
}

bool IsInteger(VARTYPE vt) {
    return vt == VT_I2 || vt == VT_I4 || vt == VT_UI4 || vt == VT_I8 || vt == VT_BOOL;
}

// Every integer kind fits in a long long except VT_UI4's top half, which fits too (64-bit).
long long IntegerOf(const VARIANT& v) {
    switch (v.vt) {
    case VT_I2:
        return v.iVal;
    case VT_I4:
        return v.lVal;
    case VT_UI4:
        return v.ulVal;
    case VT_I8:
        return v.llVal;
    case VT_BOOL:
        // Any non-zero boolVal reads as -1. True therefore becomes the text "-1" unless
        // VARIANT_ALPHABOOL is set, and overflows VT_UI4 because it is negative.
        return v.boolVal != VARIANT_FALSE ? -1 : 0;
    default:
        return 0;
    }
}

// Sets the tag before the range check, so after a failure `out` names a kind it holds no value
// for, and Convert resets it. For example, 40000 for VT_I2 is above 32767 and gives
// DISP_E_OVERFLOW.
HRESULT StoreInteger(long long n, VARTYPE vt, VARIANT& out) {
    out.vt = vt;
    switch (vt) {
    case VT_I2:
        if (n < std::numeric_limits<SHORT>::min() || n > std::numeric_limits<SHORT>::max())
            return DISP_E_OVERFLOW;
        out.iVal = static_cast<SHORT>(n);
        return S_OK;
    case VT_I4:
        if (n < std::numeric_limits<LONG>::min() || n > std::numeric_limits<LONG>::max())
            return DISP_E_OVERFLOW;
        out.lVal = static_cast<LONG>(n);
        return S_OK;
    case VT_UI4:
        if (n < 0 || n > static_cast<long long>(std::numeric_limits<ULONG>::max()))
            return DISP_E_OVERFLOW;
        out.ulVal = static_cast<ULONG>(n);
        return S_OK;
    case VT_I8:
        out.llVal = n;
        return S_OK;
    case VT_BOOL:
        out.boolVal = n != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

std::string_view Trim(std::string_view s) {
    // The cast matters: isspace is undefined for a negative char, which a non-ASCII byte is where
    // char is signed.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

HRESULT ParseInteger(std::string_view text, long long& n) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // from_chars stops at the first character it cannot use, so "12x" is a mismatch. This test
    // precedes the range test, so a number that is too long and ends in a letter is a mismatch
    // too, not an overflow.
    if (text.empty() || end != text.data() + text.size())
        return DISP_E_TYPEMISMATCH;
    if (ec == std::errc::result_out_of_range)
        return DISP_E_OVERFLOW;
    return ec == std::errc() ? S_OK : DISP_E_TYPEMISMATCH;
}

// The conversion into a fresh VARIANT `out` (VT_EMPTY on failure).
HRESULT Convert(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT& out) {
    VariantInit(&out);
    if (!KnownType(src.vt) || !KnownType(vt))
        return DISP_E_BADVARTYPE;
    // Every known kind converts to VT_EMPTY, even VT_NULL and VT_ERROR, because this comes before
    // their refusal below.
    if (vt == VT_EMPTY)
        return S_OK;
    if (src.vt == vt) {
        return VariantCopy(&out, &src);
    }
    if (src.vt == VT_NULL || src.vt == VT_ERROR || vt == VT_NULL || vt == VT_ERROR)
        return DISP_E_TYPEMISMATCH;

    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        IUnknown* from = src.vt == VT_UNKNOWN    ? src.punkVal
                         : src.vt == VT_DISPATCH ? static_cast<IUnknown*>(src.pdispVal)
                                                 : nullptr;
        if (src.vt != VT_UNKNOWN && src.vt != VT_DISPATCH && src.vt != VT_EMPTY)
            return DISP_E_TYPEMISMATCH;
        void* p = nullptr;
        if (from != nullptr) {
            // QueryInterface returns a reference of its own, which `out` takes over, so no AddRef
            // follows. A null source pointer or VT_EMPTY skips the call and yields a null pointer
            // of the wanted kind.
            HRESULT hr = from->QueryInterface(vt == VT_UNKNOWN ? IID_IUnknown : IID_IDispatch, &p);
            if (FAILED(hr))
                return hr == E_NOINTERFACE ? DISP_E_TYPEMISMATCH : hr;
        }
        out.vt = vt;
        if (vt == VT_UNKNOWN)
            out.punkVal = static_cast<IUnknown*>(p);
        else
            out.pdispVal = static_cast<IDispatch*>(p);
        return S_OK;
    }
    if (src.vt == VT_UNKNOWN || src.vt == VT_DISPATCH)
        return DISP_E_TYPEMISMATCH;

    if (vt == VT_BSTR) {
        std::string text;
        if (src.vt == VT_EMPTY)
            text.clear();
        else if (src.vt == VT_BOOL && (flags & VARIANT_ALPHABOOL) != 0)
            text = src.boolVal != VARIANT_FALSE ? "True" : "False";
        else
            text = std::to_string(IntegerOf(src));
        out.vt = VT_BSTR;
        out.bstrVal = BstrFromString(text);
        return S_OK;
    }

    // VT_EMPTY leaves this at zero and so converts to 0 or false.
    long long n = 0;
    if (src.vt == VT_BSTR) {
        std::string_view text(src.bstrVal == nullptr ? "" : src.bstrVal, SysStringLen(src.bstrVal));
        if (vt == VT_BOOL && (EqualsNoCase(Trim(text), "true") || EqualsNoCase(Trim(text), "false"))) {
            n = EqualsNoCase(Trim(text), "true") ? 1 : 0;
        } else {
            HRESULT hr = ParseInteger(text, n);
            if (FAILED(hr))
                return hr;
        }
    } else if (IsInteger(src.vt)) {
        n = IntegerOf(src);
    } else if (src.vt != VT_EMPTY) {
        return DISP_E_TYPEMISMATCH;
    }
    HRESULT hr = StoreInteger(n, vt, out);
    if (FAILED(hr))
        VariantInit(&out);
    return hr;
}

} // namespace

void VariantInit(VARIANTARG* v) {
    if (v == nullptr)
        return;
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    v->llVal = 0;
}

HRESULT VariantClear(VARIANTARG* v) {
    if (v == nullptr)
        return E_INVALIDARG;
    if (!KnownType(v->vt))
        return DISP_E_BADVARTYPE;
    switch (v->vt) {
    case VT_BSTR:
        SysFreeString(v->bstrVal);
        break;
    case VT_UNKNOWN:
        if (v->punkVal != nullptr)
            v->punkVal->Release();
        break;
    case VT_DISPATCH:
        if (v->pdispVal != nullptr)
            v->pdispVal->Release();
        break;
    default:
        break;
    }
    // Resetting the tag keeps a second VariantClear from freeing the same text or reference again.
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src) {
    if (dest == nullptr || src == nullptr)
        return E_INVALIDARG;
    if (!KnownType(src->vt))
        return DISP_E_BADVARTYPE;
    // Going on would clear the very value that is about to be copied.
    if (dest == src)
        return S_OK;
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr))
        return hr;
    // This bitwise copy still shares src's pointer; the cases below duplicate the text or add a
    // reference. dest is written only after that, so a failed allocation leaves it VT_EMPTY.
    VARIANT copy = *src;
    switch (src->vt) {
    case VT_BSTR:
        if (src->bstrVal != nullptr) {
            copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
            if (copy.bstrVal == nullptr)
                return E_OUTOFMEMORY;
        }
        break;
    case VT_UNKNOWN:
        if (copy.punkVal != nullptr)
            copy.punkVal->AddRef();
        break;
    case VT_DISPATCH:
        if (copy.pdispVal != nullptr)
            copy.pdispVal->AddRef();
        break;
    default:
        break;
    }
    *dest = copy;
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt) {
    if (dest == nullptr || src == nullptr)
        return E_INVALIDARG;
    VARIANT converted;
    HRESULT hr;
    try {
        hr = Convert(*src, flags, vt, converted);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    if (FAILED(hr))
        return hr;
    // Only now may dest go: it can be src itself.
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        // An unsupported tag in dest makes VariantClear refuse it. The converted value then has no
        // owner and must be freed here.
        VariantClear(&converted);
        return hr;
    }
    *dest = converted;
    return S_OK;
}

// --- _variant_t ---

_variant_t::_variant_t() noexcept {
    VariantInit(this);
}

_variant_t::_variant_t(const VARIANT& src) {
    // VariantCopy clears its destination first, so the tag must be valid before the call.
    VariantInit(this);
    if (HRESULT hr = VariantCopy(this, &src); FAILED(hr))
        _com_issue_error(hr);
}

_variant_t::_variant_t(const _variant_t& src) : _variant_t(static_cast<const VARIANT&>(src)) {}

// Takes over the source's bits and then empties the source, so only one of the two destructors
// frees the text or reference.
_variant_t::_variant_t(_variant_t&& src) noexcept : tagVARIANT(src) {
    VariantInit(&src);
}

_variant_t::_variant_t(bool value) noexcept {
    VariantInit(this);
    vt = VT_BOOL;
    boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

_variant_t::_variant_t(int value) noexcept {
    VariantInit(this);
    vt = VT_I4;
    lVal = value;
}

_variant_t::_variant_t(const char* text) {
    VariantInit(this);
    // A null text gives a VT_BSTR with a null pointer, not VT_EMPTY.
    bstrVal = text == nullptr ? nullptr : BstrFromString(text);
    vt = VT_BSTR;
}

_variant_t::_variant_t(const std::string& text) {
    VariantInit(this);
    bstrVal = BstrFromString(text);
    vt = VT_BSTR;
}

_variant_t::_variant_t(IDispatch* value, bool fAddRef) noexcept {
    VariantInit(this);
    vt = VT_DISPATCH;
    pdispVal = value;
    if (fAddRef && value != nullptr)
        value->AddRef();
}

_variant_t::~_variant_t() {
    VariantClear(this);
}

namespace {

_variant_t Converted(const _variant_t& from, VARTYPE vt) {
    if (from.vt == vt)
        return from;
    _variant_t result;
    if (HRESULT hr = VariantChangeType(&result, &from, 0, vt); FAILED(hr))
        _com_issue_error(hr);
    return result;
}

} // namespace

// VT_EMPTY, 0 and "false" give false, but VT_NULL has no conversion to bool and throws.
_variant_t::operator bool() const {
    return Converted(*this, VT_BOOL).boolVal != VARIANT_FALSE;
}

_variant_t::operator _bstr_t() const {
    _variant_t text = Converted(*this, VT_BSTR);
    // The exchange leaves null in `text`, so its destructor does not free the string that the
    // _bstr_t takes over without copying.
    return _bstr_t(std::exchange(text.bstrVal, nullptr), false);
}

} // namespace com
