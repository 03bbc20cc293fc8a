// Today's working copies keep one database at their root and no per-folder entries: the records
// the monitor needs (each versioned folder, each file's state, each folder's committed rule
// property) come from one read-only status walk of libsvn through the client component.
#pragma once

#include "components/vexor/vexor.h"
#include "monitor/entries.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace tillet {

struct WcRecords {
    std::string root;                           // the working copy's root folder, ending in "/"
    std::string adminDir;                       // its administrative folder's name
    std::set<std::string> folders;              // versioned folders, each ending in "/"
    std::map<std::string, EntriesResult> files; // folder to its files' states
    std::map<std::string, std::string> rules;   // folder to its committed "zarnik:tillet" value

    bool HasFolder(const std::string& folder) const { return folders.count(folder) != 0; }
};

// The administrative folder name (".svn" or "_svn") under which `folder` holds a working-copy
// database, so that it is the root of a working copy of today's format; empty otherwise.
std::string DatabaseAdminDir(const std::string& folder);

// The records of working copies, read through a client of the calling thread (COM initialised).
class WcReader {
public:
    WcReader();
    // The folder (ending in "/") through which the caller reaches its tree. When that path leads
    // through a symbolic link, libsvn is asked about the folder it reaches (a working copy's records
    // lie above the real folder), and what it reports below that folder is given back as below
    // `location`. Asked again whenever the link may lead elsewhere.
    void ReachedThrough(const std::string& location);
    // The path as libsvn spells it: below the real folder when it lies below the location.
    std::string ToReal(const std::string& path) const;
    // The records of the working copy at `root` (a folder ending in "/"), or only of the tree of
    // its versioned folder `from` when that is given; none when libsvn cannot read them.
    std::optional<WcRecords> Load(const std::string& root, const std::string& adminDir,
                                  const std::string& from = {});
    // The root of the working copy that holds `folder` as a versioned folder, ending in "/";
    // empty when it is none.
    std::string RootOf(const std::string& folder);
    // Of the versioned files given, all of one working copy, those whose text on disk holds the
    // person's own changes, which an update leaves in it: a changed text (a merge's result, a
    // conflict, a copy whose text changed too), a file replaced or scheduled for addition, the
    // victim of a tree conflict, a file scheduled for deletion that is kept on disk. One status
    // walk of the folder that holds them all tells; when it cannot, every file given is counted.
    std::set<std::string> HoldingOwnChanges(const std::set<std::string>& files);

private:
    std::string ToLocation(const std::string& path) const;

    IVexorClientPtr client_;
    IVexorWcRecordsPtr records_;
    IVexorStatusWalkPtr walk_;
    std::string location_; // with real_: the link's path and the folder it reaches, both ending in "/"
    std::string real_;
};

// Records loaded during one scan or cache load, so that each working copy is read once.
class WcRecordsCache {
public:
    explicit WcRecordsCache(WcReader& reader) : reader_(reader) {}
    // The records of the working copy of today's format whose root is `root`.
    const WcRecords* ForRoot(const std::string& root, const std::string& adminDir);
    // The records of the working copy that holds `folder` as a versioned folder; null when none.
    const WcRecords* ForFolder(const std::string& folder);

private:
    WcReader& reader_;
    std::map<std::string, std::unique_ptr<WcRecords>> byRoot_; // null: could not be read
};

} // namespace tillet
