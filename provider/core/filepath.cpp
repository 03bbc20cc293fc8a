#include "provider/core/filepath.h"

#include "platform/win/error.h"
#include "platform/win/files.h"
#include "platform/win/find.h"

#include <sys/stat.h>

#include <vector>

namespace {

// "X:", the only folder part that FixCase upper-cases when no entry on disk spells it.
bool IsDriveSpec(const CStr& folder) {
    if (folder.size() != 2 || folder[1] != ':')
        return false;
    const char c = folder[0];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDotSegment(const CStr& text, size_t start, size_t end) {
    const size_t length = end - start;
    return (length == 1 && text[start] == '.') ||
           (length == 2 && text[start] == '.' && text[start + 1] == '.');
}

// "." and ".." segments resolved on the text alone, as the paths are keys: "/wc/src/../README" is
// "/wc/README". ".." never climbs above the root, a network path's server or a drive; in a relative
// path the ones with nothing left to take away stay. Doubled separators are folded already.
CStr WithDotSegmentsResolved(const CStr& text) {
    // The part that stays in front: "/", "//server" or "X:/" (with the separator after it).
    CStr front;
    size_t rest = 0;
    bool absolute = true;
    if (text.compare(0, 2, "//") == 0) {
        const size_t server = text.find('/', 2);
        front = CStr(text.substr(0, server));
        rest = server == CStr::npos ? text.size() : server + 1;
        front += "/";
    } else if (!text.empty() && text[0] == '/') {
        front = "/";
        rest = 1;
    } else if (IsDriveSpec(text.substr(0, text.find('/')))) {
        front = text.substr(0, 2) + "/";
        rest = 3;
    } else {
        absolute = false;
    }
    std::vector<CStr> kept;
    for (size_t start = rest; start < text.size();) {
        size_t end = text.find('/', start);
        if (end == CStr::npos)
            end = text.size();
        const CStr segment = text.substr(start, end - start);
        start = end + 1;
        if (segment.empty() || segment == ".")
            continue;
        if (segment == ".." && !kept.empty() && kept.back() != "..")
            kept.pop_back();
        else if (segment != ".." || !absolute)
            kept.push_back(segment);
    }
    CStr resolved = front;
    for (size_t i = 0; i < kept.size(); ++i)
        resolved += (i == 0 ? "" : "/") + kept[i];
    if (resolved.empty())
        resolved = "."; // a relative path that resolves to where it starts
    return resolved;
}

} // namespace

bool HasDotSegment(const CStr& path) {
    // A segment starts the text or follows a "/"; most paths hold "/." only before hidden names.
    size_t start = !path.empty() && path[0] == '.' ? 0 : path.find("/.");
    while (start != CStr::npos) {
        if (path[start] == '/')
            ++start;
        size_t end = path.find('/', start);
        if (end == CStr::npos)
            end = path.size();
        if (IsDotSegment(path, start, end))
            return true;
        start = path.find("/.", end);
    }
    return false;
}

bool IsNormalText(const CStr& text) {
    const size_t size = text.size();
    if (size == 0 || text[size - 1] == '/')
        return false;
    size_t start = 0;
    for (size_t at = 0; at <= size; ++at) {
        const char c = at < size ? text[at] : '/';
        if (c == '\\')
            return false;
        if (c != '/')
            continue;
        if (at >= 1 && at + 1 < size && text[at + 1] == '/')
            return false;
        if (IsDotSegment(text, start, at))
            return false;
        start = at + 1;
    }
    return true;
}

void CFilePath::SetPath(const char* path) {
    CStr text(path);
    // Most paths are normal already: one look says so.
    if (!IsNormalText(text)) {
        text.Replace('\\', '/');
        // Fold doubled separators from the end; a leading "//" is a network path and stays.
        for (size_t at = text.rfind("//"); at != CStr::npos && at != 0; at = text.rfind("//"))
            text.erase(at, 1);
        if (HasDotSegment(text))
            text = WithDotSegmentsResolved(text);
        if (!text.empty() && text.back() == '/')
            text.pop_back();
    }
    const size_t last = text.rfind('/');
    if (last == CStr::npos) {
        Folder = text;
        Name.Empty();
    } else {
        Folder = text.substr(0, last);
        Name = text.substr(last + 1);
    }
}

CStr CFilePath::GetPath() const {
    return Folder + "/" + Name;
}

void CFilePath::Append(const char* relative) {
    CStr rel(relative);
    if (rel.IsEmpty())
        return;
    rel.Replace('\\', '/');
    CStr text = Folder;
    if (!Name.IsEmpty())
        text += "/" + Name;
    if (rel[0] != '/')
        text += "/";
    text += rel;
    SetPath(text.c_str());
}

CFilePath& CFilePath::AppendRelative(const CFilePath& base, CFilePath& out, const char* relative) {
    out = base;
    out.Append(relative);
    return out;
}

bool CFilePath::Exists() const {
    if (Folder.IsEmpty() && Name.IsEmpty())
        return false;
    return win::GetFileAttributesA(GetPath().c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool CFilePath::IsFolder() const {
    const DWORD attributes = win::GetFileAttributesA(GetPath().c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CFilePath::IsLinkToFolder() const {
    const CStr path = GetPath();
    struct stat link {};
    struct stat target {};
    return ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && ::stat(path.c_str(), &target) == 0 &&
           S_ISDIR(target.st_mode);
}

int64_t CFilePath::GetSize() const {
    ULONGLONG size = 0;
    if (!win::GetFileSize64(GetPath().c_str(), &size))
        return -1;
    return static_cast<int64_t>(size);
}

bool CFilePath::CreateFolder() const {
    if (Folder.IsEmpty() && Name.IsEmpty())
        return false;
    if (Exists())
        return IsFolder();
    // A path right below the root has the root as parent, which exists; the empty object that
    // stands for it cannot say so itself.
    if (!Folder.IsEmpty()) {
        const CFilePath parent(Folder);
        if (parent.GetPath() == GetPath())
            return false;
        if (!parent.CreateFolder())
            return false;
    }
    win::CreateDirectoryA(GetPath().c_str());
    return Exists() && IsFolder();
}

bool CFilePath::Delete() const {
    if (Folder.IsEmpty() && Name.IsEmpty())
        return false;
    if (IsFolder())
        return RemoveFolderTree(GetPath().c_str());
    return win::DeleteFileA(GetPath().c_str()) != FALSE;
}

bool CFilePath::FixCase() {
    if (Name.IsEmpty())
        return false;
    // A whole path found as it is spelt is spelt as on disk part by part (an existing part keeps
    // its spelling below): one look instead of one per part.
    if (!Folder.IsEmpty() && Folder[0] == '/' &&
        win::GetFileAttributesA(GetPath().c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    // The parent first: on a file system that minds letter case the entry can only be found once the
    // folders above it are spelt as on disk.
    CFilePath parent(Folder);
    if (parent.FixCase())
        Folder = parent.GetPath();
    else if (IsDriveSpec(Folder))
        Folder.MakeUpper();

    WIN32_FIND_DATAA data{};
    win::ScopedFind find(win::FindFirstFileA(GetPath().c_str(), &data));
    // A name with wildcard characters may match a different entry: only a spelling of the same
    // name is taken. A name spelt exactly as an entry is that entry; a name that only two or more
    // entries spell in other letter cases names none of them and keeps its spelling.
    if (!find.valid() || win::CompareNamesIgnoringCase(data.cFileName, Name) != 0)
        return true;
    const CStr first = data.cFileName;
    if (first == Name)
        return true;
    WIN32_FIND_DATAA next{};
    while (win::FindNextFileA(find.get(), &next))
        if (win::CompareNamesIgnoringCase(next.cFileName, Name) == 0)
            return true;
    Name = first;
    return true;
}

bool IsSubPath(const CStr& root, const CStr& path) {
    if (path.size() < root.size())
        return false;
    // Letters compare exactly: "a/Sub" is not inside "a/sub". Either separator stands for the other.
    const auto separator = [](char c) { return c == '\\' ? '/' : c; };
    for (size_t i = 0; i < root.size(); ++i) {
        if (separator(root[i]) != separator(path[i]))
            return false;
    }
    return path.size() == root.size() || path[root.size()] == '/' || path[root.size()] == '\\';
}

bool IsUrl(const CStr& text) {
    const size_t at = text.find("://");
    if (at == CStr::npos || at == 0 || text.size() <= at + 3)
        return false;
    return text.find_first_of(":/") == at;
}
