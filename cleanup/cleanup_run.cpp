/*
 * Takes a folder from typed text to a finished run and its log. RunCleanup makes the client, gives
 * it the administrative folder name found by AdminNameFor, and asks for the folder's own status.
 * Only then does the walk start, so a refusal before it leaves the disk untouched. COM errors
 * thrown during these checks are turned into an outcome here.
 */
#include "cleanup/cleanup_run.h"

#include "cleanup/vexor_calls.h"
#include "cleanup/walk.h"

#include <climits>
#include <sys/stat.h>

namespace brask {

namespace {

// lstat does not follow links, so a link to a folder gives false, as does a path that cannot be
// read.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string FolderFromText(const std::string& text) {
    std::string folder = text;
    for (char& c : folder) {
        if (c == '\\')
            c = '/';
    }
    // The size test keeps the root: "\srv\wc\" becomes "/srv/wc", but "//" stops at "/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string AdminNameFor(const std::string& folder) {
    // The climb below ends at "/", which a relative path never reaches.
    if (!folder.starts_with('/'))
        return ".svn";
    std::string at = folder;
    for (;;) {
        // An empty base stands for the root, giving "/.svn" rather than "//.svn", and marks the
        // last round.
        const std::string base = at == "/" ? "" : at;
        if (IsFolder(base + "/.svn"))
            return ".svn";
        if (IsFolder(base + "/_svn"))
            return "_svn";
        if (base.empty())
            return ".svn";
        size_t slash = at.rfind('/');
        at = slash == 0 ? "/" : at.substr(0, slash);
    }
}

CleanupRun RunCleanup(const std::string& folder) {
    CleanupRun run;
    if (folder.size() > PATH_MAX - 1) {
        run.outcome = CleanupRun::Failed;
        run.failure = folder + " is too long (longer than " + std::to_string(PATH_MAX - 1) + " bytes)";
        return run;
    }
    IVexorClientPtr client;
    if (FAILED(CreateVexor(client))) {
        run.outcome = CleanupRun::NoClient;
        return run;
    }
    IVexorClient4Ptr client4;
    std::vector<std::string> listed;
    try {
        SetAdminName(client, AdminNameFor(folder));
        client4 = QueryClient4(client);
        if (!client4) {
            run.outcome = CleanupRun::NotWorkingCopy;
            return run;
        }
        IVexorStatusPtr status = FolderStatus(client4, folder, false);
        // The first path listed is the folder itself; an empty list is given "?" and so refused
        // below.
        listed = PathsOf(status);
        // An unversioned or ignored folder inside a working copy is no working copy to clean.
        const std::string own = listed.empty() ? std::string("?") : TextOf(status, listed.front());
        if (own.empty() || own.front() == '?' || own.front() == 'I') {
            run.outcome = CleanupRun::NotWorkingCopy;
            return run;
        }
    } catch (const com::_com_error&) {
        run.outcome = CleanupRun::NotWorkingCopy;
        return run;
    }

    run.log = "Starting deleting of temporary files:\r\n\r\n";
    // The walk looks up states by reported path, so it starts from the reported spelling, not the
    // typed one.
    WalkResult walk = CleanWorkingFolder(listed.front(), client4);
    run.notDeleted = std::move(walk.notDeleted);
    if (!walk.ok) {
        run.outcome = walk.statusFailed ? CleanupRun::NotWorkingCopy : CleanupRun::Failed;
        run.failure = walk.failure;
        return run;
    }
    // Backwards, so the folder itself comes last. A listed folder the walk has deleted gets only
    // its first line.
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
        run.log += "Examining " + *it + "\r\n";
        if (IsFolder(*it))
            run.log += "Clearning " + *it + " directory.\r\n";
    }
    if (!run.notDeleted.empty()) {
        run.log += "\r\nNot deleted:\r\n";
        for (const std::string& line : run.notDeleted)
            run.log += line + "\r\n";
    }
    run.log += "\r\nFinished.";
    return run;
}

} // namespace brask
