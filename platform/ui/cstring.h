// CString: the framework's text type for dialog code, a UTF-8 standard string with the members
// dialog code is written against and an implicit view as a C string.
#pragma once

#include <string>
#include <string_view>

class CString : public std::string {
public:
    CString() = default;
    CString(const char* text) : std::string(text != nullptr ? text : "") {}
    CString(const char* text, int length) : std::string(text, length > 0 ? static_cast<size_t>(length) : 0) {}
    CString(const std::string& text) : std::string(text) {}
    CString(std::string&& text) : std::string(std::move(text)) {}
    CString(std::string_view text) : std::string(text) {}
    CString(char c, int count) : std::string(count > 0 ? static_cast<size_t>(count) : 0, c) {}

    CString& operator=(const char* text) {
        assign(text != nullptr ? text : "");
        return *this;
    }
    CString& operator=(const std::string& text) {
        assign(text);
        return *this;
    }

    operator const char*() const { return c_str(); }

    int GetLength() const { return static_cast<int>(size()); }
    bool IsEmpty() const { return empty(); }
    void Empty() { clear(); }
    const char* GetString() const { return c_str(); }
    char GetAt(int i) const { return at(static_cast<size_t>(i)); }

    // printf-style; the result replaces the text.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
    CString& MakeLower();
    CString& MakeUpper();

    int Find(char c, int start = 0) const;
    int Find(const char* text, int start = 0) const;
    int ReverseFind(char c) const;
    int Replace(const char* old, const char* replacement);
    int Replace(char old, char replacement);
    int CompareNoCase(const char* text) const;

    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
};
