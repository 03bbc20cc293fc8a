// BSTR: a counted text in UTF-8 (this platform's code page). As on Windows the length is
// stored in front of the characters, the text is NUL-terminated, may hold NULs inside, and a
// null BSTR means the empty text to every function here.
#pragma once

#include "platform/com/guid.h"
#include "platform/win/types.h"

#include <string>
#include <string_view>

typedef OLECHAR* BSTR;

namespace com {

// A new BSTR of `length` characters copied from `text` (zero-filled when `text` is null).
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
BSTR SysAllocStringByteLen(const char* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

// Conversions with std::string, embedded NULs included.
BSTR BstrFromString(std::string_view text);
std::string StringFromBstr(BSTR text);

// Owns one BSTR; it is never copied.
class _bstr_t {
public:
    _bstr_t() noexcept = default;
    _bstr_t(const _bstr_t&) = delete;
    _bstr_t& operator=(const _bstr_t&) = delete;
    _bstr_t(const char* text);
    _bstr_t(const std::string& text);
    // Takes over `text` (fCopy false) or copies it (fCopy true).
    _bstr_t(BSTR text, bool fCopy);
    ~_bstr_t();

    // The text; "" when empty or null, never a null pointer (a null here would crash the many
    // callers that build a std::string from it).
    operator const char*() const noexcept;
    // The BSTR itself, null when empty-null, for passing as an [in] argument.
    operator BSTR() const noexcept { return bstr_; }
    // Frees the text and gives the place for an [out] BSTR.
    BSTR* GetAddress();

    UINT length() const noexcept { return SysStringLen(bstr_); }
    std::string str() const { return StringFromBstr(bstr_); }

private:
    BSTR bstr_ = nullptr;
};

} // namespace com
