/*
 * Builds temporary file names and, on request, creates the files behind them. GetTempFileNameA
 * either only forms a name from the caller's number or passes a random start to
 * CreateTempFileFrom, which tries successive numbers until an exclusive create succeeds. Both cut
 * the prefix with PrefixPart and build names with FormName, so the length checked in the first
 * also bounds the name made by the second. Both report failure as 0 with the last error set.
 */
#include "platform/win/tempname.h"

#include "platform/win/error.h"
#include "platform/win/files_internal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace win {

namespace {

// Gives up after this many taken names in a row (a folder that full is broken).
constexpr UINT kMaxAttempts = 1u << 16;

// Up to three characters (not bytes) of the prefix, so a name never ends in
// half a UTF-8 sequence.
std::string PrefixPart(std::string_view prefix) {
    size_t end = 0;
    int characters = 0;
    while (end < prefix.size()) {
        const auto b = static_cast<unsigned char>(prefix[end]);
        // Continuation bytes (10xxxxxx) are not counted, so the cut falls just before the fourth
        // lead byte: "éabc" keeps é, a and b, four bytes.
        if ((b & 0xC0) != 0x80 && ++characters > 3)
            break;
        ++end;
    }
    return std::string(prefix.substr(0, end));
}

std::string FormName(std::string_view folder, const std::string& prefix, UINT number) {
    std::string name(folder);
    if (!name.empty() && name.back() != '/')
        name += '/';
    char hex[16];
    snprintf(hex, sizeof hex, "%X", number);
    return name + prefix + hex + ".tmp";
}

} // namespace

std::string TempFolder() {
    const char* env = getenv("TMPDIR");
    // An unset, empty or relative TMPDIR falls back to /tmp, so folder is never empty and back()
    // is valid.
    std::string folder = env && env[0] == '/' ? env : "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer) {
    const std::string folder = TempFolder();
    if (!buffer || folder.size() + 1 > bufferLength)
        return static_cast<DWORD>(folder.size() + 1);
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return static_cast<DWORD>(folder.size());
}

UINT CreateTempFileFrom(std::string_view folder, std::string_view prefix, UINT first, std::string& out) {
    const std::string pre = PrefixPart(prefix);
    if (pre.find_first_of("/\\") != std::string::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    UINT number = first ? first : 1;
    for (UINT attempt = 0; attempt < kMaxAttempts; ++attempt) {
        const std::string name = FormName(folder, pre, number);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            out = name;
            return number;
        }
        if (errno != EEXIST) {
            const int err = errno;
            // O_CREAT would make a missing file, so ENOENT here points to the folder.
            SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : detail::FileError(err));
            return 0;
        }
        // After 0xFFFFFFFF the count goes on at 1, since a returned 0 means failure.
        if (++number == 0)
            number = 1;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
    if (!pathName || !tempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string pre = PrefixPart(prefix ? prefix : "");
    if (pre.find_first_of("/\\") != std::string::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Checked with the longest number before anything is created.
    if (FormName(pathName, pre, 0xFFFFFFFFu).size() >= MAX_PATH) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    std::string name;
    UINT number = unique & 0xFFFFu;
    if (unique != 0) {
        name = FormName(pathName, pre, number);
        // The caller gets its full number back although the name holds only the low 16 bits:
        // 0x1ABCD gives ABCD in the name and 0x1ABCD as the result.
        number = unique;
    } else {
        number = CreateTempFileFrom(pathName, pre, static_cast<UINT>(detail::RandomU64()), name);
        if (number == 0)
            return 0;
    }
    std::memcpy(tempFileName, name.c_str(), name.size() + 1);
    return number;
}

} // namespace win
