// CFilePath: a path held as its folder and its last name, always with "/" as separator whatever the
// environment or the client component used; and the file helpers built on it: trees, temporary
// names and the two text tests IsSubPath and IsUrl.
#pragma once

#include "provider/core/cstr.h"

#include <cstdint>

class CFilePath {
public:
    CFilePath() = default;
    explicit CFilePath(const char* path) { SetPath(path); }
    explicit CFilePath(const CStr& path) { SetPath(path.c_str()); }

    // "\" becomes "/", doubled separators are folded (a leading "//" stays), "." and ".." segments
    // are resolved on the text alone, one trailing separator goes, and the text is split at its
    // last "/".
    void SetPath(const char* path);

    CStr GetFolder() const { return Folder; }
    CStr GetName() const { return Name; }
    // Folder + "/" + Name; the "/" is always there (so a bare root reads "/", a drive "C:/").
    CStr GetPath() const;

    // Adds a relative path ("\" or "/" separated) below this one; an empty text changes nothing.
    void Append(const char* relative);
    // out becomes base with relative appended; gives out.
    static CFilePath& AppendRelative(const CFilePath& base, CFilePath& out, const char* relative);

    // False for an empty path; otherwise whether the item (a dangling link included) is there.
    bool Exists() const;
    // A path that cannot be read counts as a folder: test Exists first. A link is never a folder.
    bool IsFolder() const;
    // Whether the path is a symbolic link that leads (through any further links) to a folder.
    bool IsLinkToFolder() const;
    // The file's size in bytes, -1 when it cannot be read (0 for folders and links).
    int64_t GetSize() const;

    // Makes the folder and any missing parents; true when the path is a folder afterwards.
    bool CreateFolder() const;
    // A folder goes with everything in it (RemoveFolderTree), a file or link by itself.
    bool Delete() const;
    // Gives each part the letter case it has on disk; false for a path without a name.
    bool FixCase();
    // Makes target (with its parents) and copies this folder's content into it.
    bool CopyFolderTo(const CFilePath& target) const;

private:
    CStr Folder;
    CStr Name;
};

// Deletes the folder with everything in it, read-only items included; links inside are removed as
// links, never followed. True only when nothing is left; a path that is no folder gives false.
bool RemoveFolderTree(const char* folder);

// Copies the content of source into the existing folder target: sub-folders are made (an existing
// one is filled), files and links replace what is there. A file that cannot be copied is shown in a
// warning box and the copy goes on with the rest; the answer is true only when everything was
// copied. A source that cannot be listed, or a target inside the source, gives false.
bool CopyFolderTree(const char* source, const char* target);

// A new, empty temporary file of this process's own in the user's temporary folder, named with the
// system's prefix. The file stays: the caller writes into it (or deletes it when done), so nobody
// else can take the name in between.
bool MakeTempFilePath(CFilePath& out);

// A new temporary folder in the user's temporary folder, made exclusively, named like a temporary
// file without the ".tmp" ending.
bool CreateTempFolder(CFilePath& out);

// Whether path lies in root or is root: the start of path equals root letter for letter ("\\"
// and "/" alike), and path ends there or goes on with a separator.
bool IsSubPath(const CStr& root, const CStr& path);

// Whether a "/"-separated path holds a "." or ".." segment, which SetPath resolves.
bool HasDotSegment(const CStr& path);

// Whether SetPath would keep text as it is: "/" separators only, none doubled but a network
// path's leading pair, no "." or ".." segment and none at the end.
bool IsNormalText(const CStr& text);

// Whether the text has the form scheme "://" something, the scheme holding neither ":" nor "/".
bool IsUrl(const CStr& text);
