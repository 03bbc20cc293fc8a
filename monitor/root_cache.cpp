/*
 * Saves a root's folder modes as text and uses them later to restore both modes and file states.
 * SaveRootCache writes one "path|word;" line per folder; LoadRootCache finds the file through
 * FindRootCacheFile, takes the modes from it, but reads the file states afresh from each folder's
 * CVS or Subversion records. Two escapings keep paths unambiguous: one for the root's name as a
 * file name, one for the separators inside a line. A load that gives false may leave the maps
 * partly filled, so the caller clears them before a full scan.
 */
#include "monitor/root_cache.h"

#include "monitor/entries.h"
#include "platform/win/files.h"
#include "platform/win/find.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace tillet {

namespace {

// Indexed by the value of FolderMode when saving and searched by index when loading, so the order
// has to follow that enum. Changing a word makes existing cache files lose that mode.
constexpr const char* ModeWords[] = {"check-tree", "check-folder", "skip-tree", "skip-folder"};

// A lone "/" is kept, so the file system's root never turns into an empty path.
std::string WithoutSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool NeedsEscape(unsigned char c, std::string_view extra) {
    return c < 0x20 || extra.find(static_cast<char>(c)) != std::string_view::npos;
}

std::string Escape(const std::string& text, std::string_view extra) {
    std::string out;
    // The unsigned type matters: as signed char, bytes of 0x80 and more, as in UTF-8 names, would
    // be negative, count as below 0x20 and be escaped.
    for (unsigned char c : text) {
        if (NeedsEscape(c, extra)) {
            // Room for "%", two digits and the closing zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Uses lstat, so a symbolic link does not count as a file, even when it leads to one.
bool IsFile(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Values below `lowest` stay escaped. Cache lines pass 0, so that "%0A" becomes a line end again.
std::string Unescape(const std::string& name, int lowest) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '%' && i + 2 < name.size() && HexValue(name[i + 1]) >= 0 &&
            HexValue(name[i + 2]) >= 0) {
            // For "%2F" this is 2 * 16 + 15 = 47, the "/".
            int value = HexValue(name[i + 1]) * 16 + HexValue(name[i + 2]);
            if (value >= lowest) {
                out += static_cast<char>(value);
                i += 2;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

// Makes the folder and every missing folder above it, private to the user as the user's cache
// folders are meant to be; one that exists is left as it is.
void MakeFolders(const std::string& folder) {
    // The search starts at 1 to pass over the leading "/". For "/a/b" it makes "/a", then finds no
    // further slash and makes the whole path before returning.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos)
            return;
    }
}

// Folder paths in a cache line: a folder name here may hold the line's own separators ("|", ";")
// and line ends, so those (and "%") are escaped as in file names.
constexpr std::string_view LineEscapes = "%|;";

} // namespace

std::string CacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::string base;
    // A relative value is not used, as it would depend on the current directory.
    if (cache != nullptr && cache[0] == '/') {
        base = cache;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home != nullptr ? home : "") + "/.cache";
    }
    return WithoutSlash(base) + "/ZarnikTillet/";
}

std::string EscapeRootName(const std::string& root) {
    return Escape(root, "\"%:<>?\\|/");
}

std::string UnescapeRootName(const std::string& name) {
    return Unescape(name, 0x20);
}

bool IsPathPrefix(const std::string& prefix, const std::string& path) {
    std::string p = WithoutSlash(prefix);
    std::string full = WithoutSlash(path);
    // Handled apart because the test below looks for a "/" after the prefix, and in "/a" the byte
    // after "/" is "a".
    if (p == "/")
        return !full.empty() && full[0] == '/';
    // With the prefix "/home/a", the path "/home/ab" has "b" at position 7 instead of "/" and is
    // refused.
    return full.compare(0, p.size(), p) == 0 && (full.size() == p.size() || full[p.size()] == '/');
}

void SaveRootCache(const std::string& root, const FolderModes& modes) {
    std::string folder = CacheFolder();
    MakeFolders(WithoutSlash(folder));
    std::string text;
    for (const auto& [path, mode] : modes)
        text.append(Escape(path, LineEscapes)).append("|").append(ModeWords[mode]).append(";\n");
    // A new file renamed over the name: whatever stands at the name (a link planted there too) is
    // replaced, never written through.
    std::string file = folder + EscapeRootName(root) + ".txt";
    // The temporary file lies in the same folder, so the rename stays within one file system. Its
    // name does not end in ".txt", so FindRootCacheFile passes over one left behind.
    std::string temp = file + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return;
    bool written = true;
    // A write may take only part of the text, so it goes on from `done`. An interrupted write is
    // tried again; any other failure, or a write of nothing, ends the loop.
    for (size_t done = 0; written && done < text.size();) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        done += written ? static_cast<size_t>(n) : 0;
    }
    // The close comes first in the condition so that it runs after a failed write too; an error it
    // reports also keeps the old cache file in place.
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temp.c_str(), file.c_str()) != 0)
        ::unlink(temp.c_str());
}

std::string FindRootCacheFile(const std::string& root) {
    std::string folder = CacheFolder();
    std::string own = folder + EscapeRootName(root) + ".txt";
    if (IsFile(own))
        return own;
    WIN32_FIND_DATAA data;
    win::ScopedFind find(win::FindFirstFileA((folder + "*.txt").c_str(), &data));
    if (!find.valid())
        return {};
    do {
        std::string name = data.cFileName;
        // Leaves out folders and links. The length test comes before the subtraction, which would
        // wrap around for a name shorter than ".txt".
        if ((data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
            name.size() < 4 || name.compare(name.size() - 4, 4, ".txt") != 0)
            continue;
        std::string location = UnescapeRootName(name.substr(0, name.size() - 4));
        // A cache of "/home/a" also serves the root "/home/a/b"; LoadRootCache then drops the
        // lines outside the root.
        if (!location.empty() && location[0] == '/' && IsPathPrefix(location, root))
            return folder + name;
    } while (win::FindNextFileA(find.get(), &data));
    return {};
}

bool LoadRootCache(ScanContext& context, const std::string& root, FileStates& states, FolderModes& modes) {
    std::string file = FindRootCacheFile(root);
    std::string text;
    if (file.empty() || !ReadWholeFile(file, text))
        return false;
    long pos = 0;
    while (pos >= 0) {
        // Asked once per line, since each line can lead to reading a folder's records from disk.
        if (context.StopRequested())
            return false;
        size_t bar = text.find('|', static_cast<size_t>(pos));
        // An empty file ends here too, so a cache saved without folders leads to a full scan.
        if (bar == std::string::npos)
            return false;
        size_t semi = text.find(';', bar + 1);
        if (semi == std::string::npos)
            return false;
        std::string folder =
            Unescape(text.substr(static_cast<size_t>(pos), bar - static_cast<size_t>(pos)), 0);
        std::string word = text.substr(bar + 1, semi - bar - 1);
        // The closing "/" is required because file names are appended directly to the folder. A
        // line that fails this test is skipped without making the load fail.
        if (!folder.empty() && folder.back() == '/' && IsPathPrefix(root, folder)) {
            for (int mode = 0; mode < 4; ++mode)
                if (word == ModeWords[mode])
                    modes[folder] = static_cast<FolderMode>(mode);
            // CVS is looked at first, then Subversion's entries file, but only where the folder
            // has no database of its own. All other folders, including those whose records lie in
            // a working copy above, are looked up through the scan's shared records.
            std::string entries;
            if (IsFile(folder + "CVS/Entries")) {
                if (ReadWholeFile(folder + "CVS/Entries", entries))
                    for (const auto& [name, state] : ParseCvsEntries(entries))
                        states[folder + name] = state;
            } else if (DatabaseAdminDir(folder).empty() &&
                       (ReadWholeFile(folder + ".svn/entries", entries) ||
                        ReadWholeFile(folder + "_svn/entries", entries))) {
                for (const auto& [name, state] : ParseSvnEntries(entries))
                    states[folder + name] = state;
            } else if (const WcRecords* wc = context.Records().ForFolder(folder)) {
                auto files = wc->files.find(folder);
                if (files != wc->files.end())
                    for (const auto& [name, state] : files->second)
                        states[folder + name] = state;
            }
        }
        // A negative position ends the loop, which is the only way to reach the true below.
        pos = NextLineStart(static_cast<long>(semi), text);
    }
    return true;
}

} // namespace tillet
