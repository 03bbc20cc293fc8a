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

// A new BSTR with a copy of the text up to its NUL; null for a null text or when out of memory.
BSTR SysAllocString(const OLECHAR* text);
// A new BSTR of `length` characters copied from `text` (zero-filled when `text` is null).
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
BSTR SysAllocStringByteLen(const char* text, UINT length);
// Replace *target by a new copy; FALSE (target untouched) when out of memory.
INT SysReAllocString(BSTR* target, const OLECHAR* text);
INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

// Conversions with std::string, embedded NULs included.
BSTR BstrFromString(std::string_view text);
std::string StringFromBstr(BSTR text);

// Owns one BSTR. Unlike the Windows class a copy duplicates the text (no shared buffer), so
// one object's GetAddress or Attach never changes another's.
class _bstr_t {
public:
    _bstr_t() noexcept = default;
    _bstr_t(const _bstr_t& other);
    _bstr_t(_bstr_t&& other) noexcept;
    _bstr_t(const char* text);
    _bstr_t(const std::string& text);
    // Takes over `text` (fCopy false) or copies it (fCopy true).
    _bstr_t(BSTR text, bool fCopy);
    ~_bstr_t();

    _bstr_t& operator=(const _bstr_t& other);
    _bstr_t& operator=(_bstr_t&& other) noexcept;
    _bstr_t& operator=(const char* text);
    _bstr_t& operator=(const std::string& text);

    _bstr_t& operator+=(const _bstr_t& other);
    friend _bstr_t operator+(const _bstr_t& a, const _bstr_t& b);

    // The text; "" when empty or null, never a null pointer (a null here would crash the many
    // callers that build a std::string from it).
    operator const char*() const noexcept;
    // The BSTR itself, null when empty-null, for passing as an [in] argument.
    operator BSTR() const noexcept { return bstr_; }
    BSTR GetBSTR() const noexcept { return bstr_; }
    // Frees the text and gives the place for an [out] BSTR.
    BSTR* GetAddress();
    BSTR& GetBSTRRef() noexcept { return bstr_; }
    // A new BSTR the caller frees (fCopy true), or the one held (fCopy false).
    BSTR copy(bool fCopy = true) const;
    void Assign(BSTR text);
    void Attach(BSTR text);
    BSTR Detach() noexcept;

    UINT length() const noexcept { return SysStringLen(bstr_); }
    std::string str() const { return StringFromBstr(bstr_); }
    // True when there is no text at all (null or empty).
    bool operator!() const noexcept { return length() == 0; }

    friend bool operator==(const _bstr_t& a, const _bstr_t& b) noexcept;
    friend bool operator==(const _bstr_t& a, const char* b) noexcept;
    friend bool operator<(const _bstr_t& a, const _bstr_t& b) noexcept;

private:
    BSTR bstr_ = nullptr;
};

} // namespace com
