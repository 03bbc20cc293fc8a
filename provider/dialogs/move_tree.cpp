#include "provider/dialogs/move_tree.h"

#include "platform/win/files.h"
#include "provider/core/process_state.h"
#include "provider/session/change_queues.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <vector>

void MoveTree(const CStr& from, const CStr& to) {
    {
        CLockHolder hold(ProviderLock);
        IgnoreSet.insert(from);
        IgnoreSet.insert(to);
    }
    struct stat info {};
    if (::lstat(from.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        // A missing item, a file or a link: renamed as it is, never over something.
        win::MoveFileA(from.c_str(), to.c_str());
        return;
    }
    // A folder is made afresh and filled, so one that took its place meanwhile loses nothing.
    if (::mkdir(to.c_str(), info.st_mode & 07777) == 0)
        ::chmod(to.c_str(), info.st_mode & 07777);
    std::vector<CStr> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(from.c_str(), error), end; !error && it != end;
         it.increment(error))
        names.push_back(it->path().filename().string());
    for (const CStr& name : names)
        MoveTree(from + "/" + name, to + "/" + name);
    ::chmod(from.c_str(), (info.st_mode & 07777) | S_IWUSR);
    ::rmdir(from.c_str());
}
