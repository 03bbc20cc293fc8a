// CStr: the system's everyday text, a single-byte (UTF-8) standard string with int positions and
// the members the provider's code is written against. The dialog layer's CString builds on it.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

class CStr : public std::string {
public:
    CStr() = default;
    CStr(const char* text) : std::string(text != nullptr ? text : "") {}
    CStr(const char* text, int length) : std::string(text, static_cast<size_t>(length)) {}
    CStr(const std::string& text) : std::string(text) {}
    CStr(std::string&& text) : std::string(std::move(text)) {}
    CStr(std::string_view text) : std::string(text) {}
    // count copies of c.
    CStr(char c, int count) : std::string(count > 0 ? static_cast<size_t>(count) : 0, c) {}

    CStr& operator=(const char* text) {
        assign(text != nullptr ? text : "");
        return *this;
    }

    int GetLength() const { return static_cast<int>(size()); }
    bool IsEmpty() const { return empty(); }

    // Past the end (or negative) raises std::out_of_range.
    char GetAt(int i) const { return at(Index(i)); }
    void SetAt(int i, char c) { at(Index(i)) = c; }
    void Empty() { clear(); }

    // Case-sensitive; 0 when equal, negative or positive otherwise.
    int Compare(const char* text) const;
    // Letter case ignored (ASCII letters); -1, 0 or 1, see the definition.
    int CompareNoCase(const char* text) const;
    int CompareNoCase(const CStr& text) const { return CompareNoCase(text.c_str()); }

    void TrimLeft();
    void TrimRight();
    void Trim() {
        TrimRight();
        TrimLeft();
    }

    // First position at or after start, or -1.
    int Find(char c, int start = 0) const;
    int Find(const char* text, int start = 0) const;
    int ReverseFind(char c) const;

    // Replaces every occurrence of old (never empty) from left to right, going on after each inserted
    // replacement; gives the number of replacements.
    int Replace(const char* old, const char* replacement);
    int Replace(char old, char replacement);

    // At least n characters (new ones are zeros) to write into; the caller sets the real length
    // afterwards (resize).
    char* GetBuffer(int n);

    CStr Left(int n) const;
    // A start past the end raises std::out_of_range.
    CStr Mid(int start) const;
    CStr Mid(int start, int count) const;
    CStr Right(int n) const;

    // The next token after position, see the definition; false at the end.
    bool Tokenize(CStr& token, const char* delimiters, int& position) const;

    void MakeUpper();
    void MakeReverse();

    // printf-style formatting into this text.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list args);

private:
    static size_t Index(int i) { return i < 0 ? npos : static_cast<size_t>(i); }
};
