// Change notification for a folder tree, on inotify.
//
// One inotify watch per folder of the tree: folders that appear get theirs at once (and are
// scanned right after, so files made in them before the watch existed are still reported),
// folders that go away drop theirs. The watches of every watcher of the process come from one
// inotify instance (dirwatch_hub.h): the user's instances are few. Changes come as records shaped like the
// Windows ones: an action and the name relative to the watched root, "/"-separated. The Win32-shaped calls on
// top of this (ReadDirectoryChangesW with its overlapped completion) are in dirwatch_win32.h.
#pragma once

#include "platform/win/types.h"

#include <memory>
#include <string>
#include <vector>

#define FILE_ACTION_ADDED 0x00000001u
#define FILE_ACTION_REMOVED 0x00000002u
#define FILE_ACTION_MODIFIED 0x00000003u
#define FILE_ACTION_RENAMED_OLD_NAME 0x00000004u
#define FILE_ACTION_RENAMED_NEW_NAME 0x00000005u

#define FILE_NOTIFY_CHANGE_FILE_NAME 0x00000001u
#define FILE_NOTIFY_CHANGE_DIR_NAME 0x00000002u
#define FILE_NOTIFY_CHANGE_ATTRIBUTES 0x00000004u
#define FILE_NOTIFY_CHANGE_SIZE 0x00000008u
#define FILE_NOTIFY_CHANGE_LAST_WRITE 0x00000010u
#define FILE_NOTIFY_CHANGE_LAST_ACCESS 0x00000020u
#define FILE_NOTIFY_CHANGE_CREATION 0x00000040u
#define FILE_NOTIFY_CHANGE_SECURITY 0x00000100u

namespace win {

struct DirectoryChange {
    DWORD Action = 0;
    std::string FileName; // relative to the watched root, "/"-separated, as the file system has it

    bool operator==(const DirectoryChange&) const = default;
};

enum class DirectoryWatchStatus {
    Changes,   // at least one record
    Timeout,   // nothing within the time given
    Overflow,  // changes were lost (queue or buffer overflow): rescan the tree
    Cancelled, // CancelRead woke the read
    RootGone,  // the watched folder itself was removed or moved away
    // A folder that appeared could not be watched (the user's limit of inotify watches): what
    // happens in it goes unseen. The batch's changes are lost, as on an overflow.
    WatchesMissing,
};

struct DirectoryChangeBatch {
    DirectoryWatchStatus Status = DirectoryWatchStatus::Timeout;
    // The Win32 code for the status: ERROR_SUCCESS, ERROR_TIMEOUT, ERROR_NOTIFY_ENUM_DIR,
    // ERROR_OPERATION_ABORTED (cancelled), ERROR_ACCESS_DENIED (root gone) or
    // ERROR_NOT_ENOUGH_QUOTA (watches missing).
    DWORD Error = 0;
    std::vector<DirectoryChange> Changes;
};

// Which kinds of change are reported (FILE_NOTIFY_CHANGE_*):
//   FILE_NAME  files added, removed, renamed       DIR_NAME  the same for folders
//   SIZE, LAST_WRITE  writes (FILE_ACTION_MODIFIED)
//   ATTRIBUTES, SECURITY, CREATION  mode, owner and time changes (FILE_ACTION_MODIFIED)
//   LAST_ACCESS  reads (FILE_ACTION_MODIFIED)
// A move within the tree gives RENAMED_OLD_NAME directly followed by RENAMED_NEW_NAME, also
// between two folders; a move out of the tree is a removal, into it an addition.
class DirectoryChangeWatcher {
public:
    // Starts watching `root` (an existing folder; "\" becomes "/"). bufferBytes is the room the
    // caller has for one batch, counted as Windows counts FILE_NOTIFY_INFORMATION records: a
    // batch that would not fit is reported as an overflow. Null with the last error set on
    // failure (ERROR_PATH_NOT_FOUND, ERROR_DIRECTORY, ERROR_INVALID_PARAMETER, ...).
    // Differs from Windows: when writesUnwatchedIn names a folder name, writes and attribute changes
    // inside folders of that name (anywhere in the tree, and below them) are not watched, so they
    // cost the writer nothing: a program's own busy folder (Subversion's administrative folder)
    // then writes unseen. Items coming, going and moving there are reported as ever, so that a move
    // out of such a folder stays a rename.
    static std::unique_ptr<DirectoryChangeWatcher> Open(const std::string& root, DWORD notifyFilter,
                                                        bool watchSubtree = true, DWORD bufferBytes = 16384,
                                                        const std::string& writesUnwatchedIn = {});
    ~DirectoryChangeWatcher();
    DirectoryChangeWatcher(const DirectoryChangeWatcher&) = delete;
    DirectoryChangeWatcher& operator=(const DirectoryChangeWatcher&) = delete;

    // Blocks until changes arrive, the time runs out (INFINITE waits without end), or another
    // thread cancels. Changes that happened since the previous Read are reported too.
    // One thread reads at a time.
    DirectoryChangeBatch Read(DWORD milliseconds);

    // From any thread: the Read in progress, or else the next one, returns Cancelled; later
    // Reads wait again.
    void CancelRead();

    // Folders being watched, the root included.
    size_t WatchedFolderCountForTesting() const;

    // Bytes one record takes in a FILE_NOTIFY_INFORMATION buffer (DWORD-aligned).
    static DWORD RecordSize(const std::string& fileName);

    struct Impl;

private:
    explicit DirectoryChangeWatcher(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace win
