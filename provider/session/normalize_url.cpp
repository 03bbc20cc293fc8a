// The URL form of a repository address, shared by every part that keeps URLs.
#include "provider/session/normalize_url.h"

#include "provider/core/filepath.h"

#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

constexpr std::array<const char*, 5> kKnownSchemes = {"file", "http", "https", "svn", "svn+ssh"};

bool IsKnownScheme(const CStr& scheme) {
    for (const char* known : kKnownSchemes)
        if (scheme.CompareNoCase(known) == 0)
            return true;
    return false;
}

// The absolute path of a local path; a relative one counts from the process's current folder.
CStr AbsoluteLocalPath(const CStr& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    if (error)
        return path;
    return CStr((current / path.c_str()).string());
}

// The item on disk that a local path (in any letter case) names, spelt as it is there; empty when
// there is none. The lookup ignores letter case, as the system's own file names do.
CStr DiskSpelling(const CStr& rest) {
    CStr slashed(rest);
    slashed.Replace('\\', '/');
    if (slashed.IsEmpty() || IsUrl(slashed))
        return CStr();
    CFilePath path(AbsoluteLocalPath(slashed));
    if (!path.FixCase() || !path.Exists())
        return CStr();
    return path.GetPath();
}

// The path part of a file URL: an existing item in the letter case it has on disk, anything else
// as typed.
CStr LocalPathPart(const CStr& rest) {
    CStr found = DiskSpelling(rest);
    if (!found.IsEmpty())
        return found;
    CStr slashed(rest);
    slashed.Replace('\\', '/');
    return slashed;
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\' || c == ':';
}

// Drops the white space around the address and gives how many blanks are left at its end: names
// here may end in blanks, so those right after a name's last character stay as part of it.
// Tabs and line ends never belong to a name Subversion takes.
size_t TrimAround(CStr& text) {
    text.TrimLeft();
    size_t end = text.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    size_t blanks = 0;
    if (end > 0 && !IsSeparator(text[end - 1]))
        while (end + blanks < text.size() && text[end + blanks] == ' ')
            ++blanks;
    text.erase(end + blanks);
    return blanks;
}

// Whether a local path (typed in any letter case) names an item on disk.
bool OnDisk(const CStr& rest) {
    return !DiskSpelling(rest).IsEmpty();
}

} // namespace

CStr NormalizeRepositoryUrl(const char* address, bool caseFromDisk) {
    CStr text(address);
    const size_t blanks = TrimAround(text);
    const int colon = text.Find(':');
    const CStr scheme = colon >= 0 ? text.Left(colon) : CStr();

    CStr result;
    CStr rest;
    bool local = false;
    // A text without ":" has no scheme, even when it reads like one: it is a relative path.
    if (colon < 0 || !IsKnownScheme(scheme)) {
        result = "file://";
        rest = text;
        local = true;
    } else {
        int start = colon + 1;
        while (start < text.GetLength() && (text[start] == '\\' || text[start] == '/' || text[start] == ':'))
            ++start;
        local = scheme.CompareNoCase("file") == 0;
        // The one host a file URL may name is this machine.
        static const CStr kLocalHost = "//localhost/";
        if (local && text.GetLength() >= colon + 1 + kLocalHost.GetLength() &&
            text.Mid(colon + 1, kLocalHost.GetLength()).CompareNoCase(kLocalHost.c_str()) == 0)
            start = colon + kLocalHost.GetLength();
        rest = text.Mid(start);
        result = scheme + "://";
        // The rest of a file URL is a path from the root.
        if (local)
            rest = "/" + rest;
    }
    if (local) {
        // Blanks typed after an existing path are stray, unless a name with them is there too.
        if (caseFromDisk && blanks > 0) {
            const CStr bare = rest.Left(rest.GetLength() - static_cast<int>(blanks));
            if (!OnDisk(rest) && OnDisk(bare))
                rest = bare;
        }
        if (caseFromDisk)
            rest = LocalPathPart(rest);
        else
            rest.Replace('\\', '/');
        // However many separators the path starts with, the URL gets three in all.
        size_t lead = 0;
        while (lead < rest.size() && rest[lead] == '/')
            ++lead;
        rest = "/" + rest.substr(lead);
    }
    result += rest;
    result.Replace('\\', '/');
    return result;
}
