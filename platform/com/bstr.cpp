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

BSTR SysAllocString(const OLECHAR* text) {
    if (text == nullptr)
        return nullptr;
    std::size_t n = std::strlen(text);
    if (n > kMaxLength)
        return nullptr;
    return Allocate(text, static_cast<UINT>(n));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    return Allocate(text, length);
}

BSTR SysAllocStringByteLen(const char* text, UINT length) {
    return Allocate(text, length);
}

INT SysReAllocString(BSTR* target, const OLECHAR* text) {
    if (target == nullptr)
        return FALSE;
    BSTR fresh = SysAllocString(text);
    if (fresh == nullptr && text != nullptr)
        return FALSE;
    SysFreeString(*target);
    *target = fresh;
    return TRUE;
}

INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length) {
    if (target == nullptr)
        return FALSE;
    // `text` may point into *target, so copy before freeing.
    BSTR fresh = Allocate(text, length);
    if (fresh == nullptr)
        return FALSE;
    SysFreeString(*target);
    *target = fresh;
    return TRUE;
}

void SysFreeString(BSTR text) {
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

_bstr_t::_bstr_t(const _bstr_t& other) : bstr_(other.copy()) {}

_bstr_t::_bstr_t(_bstr_t&& other) noexcept : bstr_(std::exchange(other.bstr_, nullptr)) {}

_bstr_t::_bstr_t(const char* text) {
    if (text != nullptr)
        bstr_ = BstrFromString(text);
}

_bstr_t::_bstr_t(const std::string& text) : bstr_(BstrFromString(text)) {}

_bstr_t::_bstr_t(BSTR text, bool fCopy) {
    if (fCopy)
        bstr_ = text == nullptr ? nullptr : BstrFromString(std::string_view(text, SysStringLen(text)));
    else
        bstr_ = text;
}

_bstr_t::~_bstr_t() {
    SysFreeString(bstr_);
}

_bstr_t& _bstr_t::operator=(const _bstr_t& other) {
    if (this != &other)
        Attach(other.copy());
    return *this;
}

_bstr_t& _bstr_t::operator=(_bstr_t&& other) noexcept {
    if (this != &other) {
        SysFreeString(bstr_);
        bstr_ = std::exchange(other.bstr_, nullptr);
    }
    return *this;
}

_bstr_t& _bstr_t::operator=(const char* text) {
    Attach(text == nullptr ? nullptr : BstrFromString(text));
    return *this;
}

_bstr_t& _bstr_t::operator=(const std::string& text) {
    Attach(BstrFromString(text));
    return *this;
}

_bstr_t& _bstr_t::operator+=(const _bstr_t& other) {
    std::string joined = str() + other.str();
    Attach(BstrFromString(joined));
    return *this;
}

_bstr_t operator+(const _bstr_t& a, const _bstr_t& b) {
    _bstr_t result(a);
    result += b;
    return result;
}

_bstr_t::operator const char*() const noexcept {
    return bstr_ == nullptr ? "" : bstr_;
}

BSTR* _bstr_t::GetAddress() {
    SysFreeString(bstr_);
    bstr_ = nullptr;
    return &bstr_;
}

BSTR _bstr_t::copy(bool fCopy) const {
    if (!fCopy || bstr_ == nullptr)
        return bstr_;
    return BstrFromString(std::string_view(bstr_, SysStringLen(bstr_)));
}

void _bstr_t::Assign(BSTR text) {
    *this = _bstr_t(text, true);
}

void _bstr_t::Attach(BSTR text) {
    if (text != bstr_)
        SysFreeString(bstr_);
    bstr_ = text;
}

BSTR _bstr_t::Detach() noexcept {
    return std::exchange(bstr_, nullptr);
}

bool operator==(const _bstr_t& a, const _bstr_t& b) noexcept {
    UINT n = a.length();
    return n == b.length() && (n == 0 || std::memcmp(a.bstr_, b.bstr_, n) == 0);
}

bool operator==(const _bstr_t& a, const char* b) noexcept {
    std::string_view other = b == nullptr ? std::string_view() : std::string_view(b);
    return std::string_view(static_cast<const char*>(a), a.length()) == other;
}

bool operator<(const _bstr_t& a, const _bstr_t& b) noexcept {
    return std::string_view(static_cast<const char*>(a), a.length()) <
           std::string_view(static_cast<const char*>(b), b.length());
}

} // namespace com
