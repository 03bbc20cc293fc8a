// CSessionValue: a tagged value kept under a name in a project's session cache (for example
// "SCC/OFFLINECHECKED" = "Y"). Tags: 0 empty, 3 text, 5 one-byte flag, 8 byte array.
#pragma once

#include "provider/core/cstr.h"

#include <cstdint>
#include <map>
#include <variant>
#include <vector>

class CSessionValue {
public:
    enum Tag : int32_t { Empty = 0, Text = 3, Flag = 5, Bytes = 8 };

    CSessionValue() = default;
    explicit CSessionValue(const char* text) { SetString(text); }
    explicit CSessionValue(const CStr& text) { SetString(text.c_str()); }
    explicit CSessionValue(bool flag) { SetBool(flag ? 1 : 0); }
    CSessionValue(const CSessionValue& other) { *this = other; }
    CSessionValue& operator=(const CSessionValue& other);
    ~CSessionValue() { Clear(); }

    // The text of a text value; the shared empty text for any other kind.
    const CStr& AsString() const;

    void Clear();
    void SetBool(uint8_t flag);
    void SetString(const char* text);
    void SetBytes(const uint8_t* first, const uint8_t* last);

    // The program reads texts only; the tests look at the other kinds through these.
    int32_t GetTagForTesting() const { return tag_; }
    uint8_t AsBoolForTesting() const;
    // Empty for any kind but a byte array.
    const std::vector<uint8_t>& AsBytesForTesting() const;

private:
    using Payload = std::variant<std::monostate, CStr, uint8_t, std::vector<uint8_t>>;
    int32_t tag_ = Empty;
    Payload payload_;
};

// The named values of a session cache.
using SessionValueMap = std::map<CStr, CSessionValue>;
