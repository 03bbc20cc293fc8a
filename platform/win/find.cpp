/*
 * Searches one folder for names matching a mask and hands the results out one at a time.
 * FindFirstFileA does all the reading: it lists, filters and sorts the names, then stores finished
 * records in a FindState behind a handle. FindNextFileA only steps through that snapshot, so later
 * changes in the folder do not appear, and FindClose ends the search. Matching and sorting use the
 * same case folding.
 */
#include "platform/win/find.h"

#include "platform/win/error.h"
#include "platform/win/files_internal.h"
#include "platform/win/handle.h"
#include "platform/win/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace win {

namespace {

// Bytes that are not valid UTF-8 become values above the Unicode range, so
// they still compare byte for byte.
constexpr uint32_t kRawByte = 0x110000;

// Works without the locale and maps one code point to exactly one, so "?" still stands for a
// single character after folding.
uint32_t FoldCase(uint32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c < 0xC0)
        return c;
    if (c <= 0xDE)
        return c == 0xD7 ? c : c + 32;
    // Most pairs here start at an even value, so 0x100 becomes 0x101; in the two ranges tested
    // below they start at an odd one, so 0x139 becomes 0x13A. The lower case of 0x178 lies outside
    // the block.
    if (c >= 0x100 && c <= 0x17F) { // Latin Extended-A: pairs, upper case first
        if (c == 0x178)
            return 0xFF;
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
            return (c % 2 == 1) ? c + 1 : c;
        // 0x130 and 0x138 are even, and the parity rule below would turn each into a neighbour
        // that is not its lower case.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) // Greek
        return c + 32;
    if (c >= 0x410 && c <= 0x42F) // Cyrillic
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

std::vector<uint32_t> Folded(std::string_view text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const size_t len = DecodeUtf8(text, i, c);
        if (len == 0) {
            // One byte is consumed, so decoding resumes at the next. A stray 0xFF becomes
            // 0x1100FF, which no decoded character can equal.
            out.push_back(kRawByte + static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        out.push_back(FoldCase(c));
        i += len;
    }
    return out;
}

// On a mismatch only the latest "*" is retried, taking one more character each time. For "aab" and
// "*ab", the star first takes nothing, "b" fails against the second "a", the star then takes one
// "a" and the rest matches.
bool Glob(const std::vector<uint32_t>& name, const std::vector<uint32_t>& mask) {
    size_t n = 0, p = 0;
    size_t starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < mask.size() && mask[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < mask.size() && (mask[p] == '?' || mask[p] == name[n])) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over at the end match the empty string.
    while (p < mask.size() && mask[p] == '*')
        ++p;
    return p == mask.size();
}

bool HasWildcards(std::string_view mask) {
    return mask.find_first_of("*?") != std::string_view::npos;
}

// `entries` is complete before the handle exists and does not change afterwards. `lock` guards
// `next`, so threads sharing a handle take different entries.
class FindState : public KernelObject {
public:
    std::mutex lock;
    std::vector<WIN32_FIND_DATAA> entries;
    size_t next = 0;
};

// Puts "." and ".." in front; by plain order a name such as "!a" would come before them.
int Rank(const std::string& name) {
    return name == "." ? 0 : name == ".." ? 1 : 2;
}

bool Fill(int dir, const std::string& name, WIN32_FIND_DATAA& data) {
    detail::NodeInfo info;
    // A name that leaves no room for its terminator is passed over, not cut, since a shortened
    // name would no longer identify the item.
    if (detail::StatNode(dir, name.c_str(), info) != 0 || name.size() >= sizeof data.cFileName)
        return false;
    std::memset(&data, 0, sizeof data);
    data.dwFileAttributes = detail::AttributesOf(info.mode);
    data.ftCreationTime = info.creation;
    data.ftLastAccessTime = info.access;
    data.ftLastWriteTime = info.write;
    data.nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(info.size & 0xFFFFFFFFu);
    std::memcpy(data.cFileName, name.c_str(), name.size() + 1);
    return true;
}

} // namespace

bool MatchFileSpec(std::string_view name, std::string_view mask) {
    const std::vector<uint32_t> n = Folded(name);
    // For "readme" and "read*.*" this first attempt fails for want of a dot; the second, with
    // "read*", succeeds.
    if (Glob(n, Folded(mask)))
        return true;
    // "name.*" also matches "name", as on Windows.
    return mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" &&
           Glob(n, Folded(mask.substr(0, mask.size() - 2)));
}

int CompareNamesIgnoringCase(std::string_view a, std::string_view b) {
    const std::vector<uint32_t> fa = Folded(a);
    const std::vector<uint32_t> fb = Folded(b);
    if (std::lexicographical_compare(fa.begin(), fa.end(), fb.begin(), fb.end()))
        return -1;
    return fa == fb ? 0 : 1;
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string text = pattern;
    const size_t slash = text.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : text.substr(0, slash));
    const std::string mask = slash == std::string::npos ? text : text.substr(slash + 1);
    // A pattern ending in "/" names no item to look for.
    if (mask.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        const int err = errno;
        SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : detail::FileError(err));
        return INVALID_HANDLE_VALUE;
    }
    std::vector<std::string> names;
    int err = 0;
    struct stat st {};
    // An exact spelling wins alone. Only when it is not found is the folder listed for names that
    // differ in case, and there may be several.
    if (!HasWildcards(mask) && fstatat(dir, mask.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        names.push_back(mask);
    } else {
        err = detail::ListFolder(dir, names, true);
        const bool wild = HasWildcards(mask);
        std::erase_if(names, [&](const std::string& name) {
            return wild ? !MatchFileSpec(name, mask) : CompareNamesIgnoringCase(name, mask) != 0;
        });
    }
    // Names equal except for case are ordered by their bytes, so the result does not depend on the
    // listing order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        if (Rank(a) != Rank(b))
            return Rank(a) < Rank(b);
        const int order = CompareNamesIgnoringCase(a, b);
        return order != 0 ? order < 0 : a < b;
    });
    auto state = std::make_shared<FindState>();
    for (const std::string& name : names) {
        WIN32_FIND_DATAA entry;
        if (Fill(dir, name, entry)) // an item gone since the listing is passed over
            state->entries.push_back(entry);
    }
    close(dir);
    // A listing error is reported only when no entry was gathered; otherwise the entries found are
    // returned.
    if (state->entries.empty()) {
        SetLastError(err ? detail::FileError(err) : ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = state->entries[0];
    // Entry 0 has just been handed out, so FindNextFileA continues with entry 1.
    state->next = 1;
    return RegisterHandle(std::move(state));
}

BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data) {
    const auto state = ObjectFromHandleAs<FindState>(find);
    if (!state || !data) {
        SetLastError(state ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> guard(state->lock);
    // `next` stays at the end, so repeated calls keep giving ERROR_NO_MORE_FILES.
    if (state->next >= state->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = state->entries[state->next++];
    return TRUE;
}

BOOL FindClose(HANDLE find) {
    if (!ObjectFromHandleAs<FindState>(find)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(find);
}

} // namespace win
