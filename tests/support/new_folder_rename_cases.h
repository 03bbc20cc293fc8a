// A file renamed into a folder the repository does not have yet: the states a person may have left the
// folder in, which the rename through the environment and the renamed-files question must both commit
// with the move, in one revision.
#pragma once

#include "tests/support/files.h"
#include "tests/support/svn.h"

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct NewFolderRenameCase {
    const char* sentence; // the test's name
    const char* target;   // the file's new place, below the working copy
    // Before the project opens: folders made on disk, folders scheduled for addition (made on disk
    // too, added after the others), files written on disk.
    std::vector<std::string> madeFolders;
    std::vector<std::string> addedFolders;
    std::vector<std::string> unversionedFiles;
    bool edited = false;
    // The folders the commit adds.
    std::vector<std::string> newFolders;
};

inline std::ostream& operator<<(std::ostream& out, const NewFolderRenameCase& row) {
    return out << row.sentence;
}

inline const NewFolderRenameCase NewFolderRenameCases[] = {
    {"IntoANewFolder", "new/a.txt", {"new"}, {}, {}, false, {"new"}},
    {"WithItsEditsIntoANewFolder", "new/a.txt", {"new"}, {}, {}, true, {"new"}},
    {"IntoANewFolderBesideFilesLeftUnversioned", "new/a.txt", {"new"}, {}, {"new/other.txt"}, false, {"new"}},
    {"IntoANestedNewFolder", "new/inner/a.txt", {"new/inner"}, {}, {}, false, {"new", "new/inner"}},
    {"IntoAFolderScheduledForAddition", "new/a.txt", {}, {"new"}, {}, false, {"new"}},
    {"IntoANewFolderInsideOneScheduledForAddition",
     "new/inner/a.txt",
     {"new/inner"},
     {"new"},
     {},
     false,
     {"new", "new/inner"}},
};

// Lays the case's folders and files out in a working copy (path gives a name's place in it) and
// returns the text a.txt will hold.
inline std::string LayOutNewFolderRenameCase(const NewFolderRenameCase& row, const testsupport::Svn& svn,
                                             const std::function<std::string(const std::string&)>& path) {
    for (const std::string& folder : row.madeFolders)
        std::filesystem::create_directories(path(folder));
    for (const std::string& folder : row.addedFolders) {
        std::filesystem::create_directories(path(folder));
        svn.Run({"add", "--depth", "empty", path(folder)});
    }
    for (const std::string& file : row.unversionedFiles)
        testsupport::WriteFile(path(file), "other\n");
    const std::string content = row.edited ? "edited\n" : "a\n";
    if (row.edited)
        testsupport::WriteFile(path("a.txt"), content);
    return content;
}

// What `svn status` says after the rename: only the files the case left unversioned.
inline std::string StatusAfterNewFolderRename(const NewFolderRenameCase& row,
                                              const std::function<std::string(const std::string&)>& path) {
    std::string status;
    for (const std::string& file : row.unversionedFiles)
        status += "?       " + path(file) + "\n";
    return status;
}
