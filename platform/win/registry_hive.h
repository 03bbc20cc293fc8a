// The in-memory tree of one registry hive and its text form.
//
// A hive file looks like a .reg export:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Zarnik Software]
//   "Name"="text with \"quotes\", \\ and \n"
//   @="the key's default value"
//   "Count"=dword:0000000a
//   "Blob"=hex:01,00,ff
//   "Other"=hex(7):61,00,00
//
// Every key has a section, empty ones too, so they survive. A string holds
// \\, \", \n and \r escapes; other bytes (UTF-8 included) are written as they
// are. Data that is not a plain zero-terminated string or a 4-byte DWORD is
// written as hex bytes with its type number, so every value keeps its exact
// bytes. Hand-edited files may use CRLF line ends, ";" comments, repeated
// sections and hex data continued over lines with a trailing backslash.
#pragma once

#include "platform/win/types.h"

#include <string>
#include <string_view>
#include <vector>

namespace win::regfile {

// Names compare without regard to letter case (Unicode upper case of UTF-8;
// bytes that are not UTF-8 compare as they are).
std::string FoldName(std::string_view name);

struct Value {
    std::string name; // as first stored; "" is the key's default value
    DWORD type = 0;
    std::string data; // the bytes exactly as set
};

struct Key {
    std::string name;          // as first stored
    std::string folded;        // FoldName(name)
    std::vector<Value> values; // in creation order, which is the enumeration order
    std::vector<Key> subkeys;  // sorted by folded name, the enumeration order

    Value* FindValue(std::string_view name);
    const Value* FindValue(std::string_view name) const;
    // Sets or replaces a value; a replaced value keeps its place and stored name.
    // False when it already held exactly this type and data.
    bool SetValue(std::string_view name, DWORD type, std::string data);
    bool DeleteValue(std::string_view name);

    Key* FindSubkey(std::string_view name);
    const Key* FindSubkey(std::string_view name) const;
    // The sub-key of that name, created when missing.
    Key& OpenOrAddSubkey(std::string_view name, bool* created = nullptr);
};

using KeyPath = std::vector<std::string>;

// The key at path below root (root itself for an empty path), or null.
Key* FindKey(Key& root, const KeyPath& path);
const Key* FindKey(const Key& root, const KeyPath& path);

struct ParseResult {
    bool ok = false;
    Key root;
    int line = 0;      // where parsing failed (1-based)
    std::string error; // why
};

// Reads a hive's text. An empty (or blank) text is an empty hive. Sections
// must lie under rootName.
ParseResult ParseHive(std::string_view text, std::string_view rootName);

// The text of a hive; root.name is the hive's name.
std::string SerializeHive(const Key& root);

} // namespace win::regfile
