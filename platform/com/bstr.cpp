/*
 * Allocates, measures and frees length-prefixed texts, and gives them an owning wrapper. New texts
 * come from Allocate, which writes the byte count in front of the characters; the length functions
 * read that count back, and SysFreeString steps back over it to reach the start of the block. A
 * non-null BSTR made any other way must not be passed to them.
 */
#include "platform/com/bstr.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace com {

namespace {

// Layout: a 32-bit byte count, the bytes, a NUL. The BSTR points at the bytes.
constexpr std::size_t kPrefix = sizeof(std::uint32_t);
constexpr UINT kMaxLength = 0x7FFFFFF0u;

std::uint32_t* Header(BSTR text) {
    return reinterpret_cast<std::uint32_t*>(text - kPrefix);
}

BSTR Allocate(const char* text, UINT length) {
    // The cap keeps prefix, text and NUL together at 0x7FFFFFF5 bytes at most, within a signed
    // 32-bit range.
    if (length > kMaxLength)
        return nullptr;
    char* block = static_cast<char*>(std::malloc(kPrefix + length + 1));
    if (block == nullptr)
        return nullptr;
    std::uint32_t count = length;
    std::memcpy(block, &count, kPrefix);
    BSTR result = block + kPrefix;
    if (text != nullptr)
        std::memcpy(result, text, length);
    else
        std::memset(result, 0, length);
    result[length] = '\0';
    return result;
}

} // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    return Allocate(text, length);
}

BSTR SysAllocStringByteLen(const char* text, UINT length) {
    return Allocate(text, length);
}

void SysFreeString(BSTR text) {
    // The heap block starts four bytes before the text, so that address, not the BSTR itself, goes
    // to free.
    if (text != nullptr)
        std::free(text - kPrefix);
}

UINT SysStringLen(BSTR text) {
    if (text == nullptr)
        return 0;
    std::uint32_t n;
    std::memcpy(&n, Header(text), kPrefix);
    return n;
}

UINT SysStringByteLen(BSTR text) {
    return SysStringLen(text);
}

BSTR BstrFromString(std::string_view text) {
    // Tested before the narrowing cast: a size of 0x100000005 would become 5 there and give a
    // silently shortened copy.
    if (text.size() > kMaxLength)
        throw std::bad_alloc();
    BSTR result = Allocate(text.data(), static_cast<UINT>(text.size()));
    if (result == nullptr)
        throw std::bad_alloc();
    return result;
}

std::string StringFromBstr(BSTR text) {
    if (text == nullptr)
        return {};
    return std::string(text, SysStringLen(text));
}

// --- _bstr_t ---

_bstr_t::_bstr_t(const char* text) {
    if (text != nullptr)
        bstr_ = BstrFromString(text);
}

_bstr_t::_bstr_t(const std::string& text) : bstr_(BstrFromString(text)) {}

_bstr_t::_bstr_t(BSTR text, bool fCopy) {
    // A null source stays null; BstrFromString would turn it into an allocated empty text.
    if (fCopy)
        bstr_ = text == nullptr ? nullptr : BstrFromString(std::string_view(text, SysStringLen(text)));
    else
        bstr_ = text;
}

_bstr_t::~_bstr_t() {
    SysFreeString(bstr_);
}

_bstr_t::operator const char*() const noexcept {
    return bstr_ == nullptr ? "" : bstr_;
}

BSTR* _bstr_t::GetAddress() {
    SysFreeString(bstr_);
    bstr_ = nullptr;
    return &bstr_;
}

} // namespace com
