// Small helpers for the getters of the result objects.
#pragma once

#include "platform/com/com.h"

#include <string_view>

namespace vexor {

inline HRESULT GiveText(BSTR* out, std::string_view text) {
    if (out == nullptr)
        return E_POINTER;
    *out = com::BstrFromString(text);
    return *out != nullptr || text.empty() ? S_OK : E_OUTOFMEMORY;
}

template <class T, class U> HRESULT GiveValue(T* out, U value) {
    if (out == nullptr)
        return E_POINTER;
    *out = static_cast<T>(value);
    return S_OK;
}

inline HRESULT GiveFlag(VARIANT_BOOL* out, bool value) {
    return GiveValue(out, value ? VARIANT_TRUE : VARIANT_FALSE);
}

// Hands out an interface with a reference for the caller (null allowed).
template <class I, class P> HRESULT GiveInterface(I** out, const P& pointer) {
    if (out == nullptr)
        return E_POINTER;
    *out = pointer;
    if (*out != nullptr)
        (*out)->AddRef();
    return S_OK;
}

// The position of a 1-based index in a container of `size` items, or -1 (DISP_E_BADINDEX).
inline long IndexOf(LONG index, std::size_t size) {
    if (index < 1 || static_cast<std::size_t>(index) > size)
        return -1;
    return index - 1;
}

} // namespace vexor
