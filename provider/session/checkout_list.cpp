/*
 * Keeps the names of checked-out files in a list file under a working copy's administrative
 * folder. An update finds the working copy's root through the client, derives the list's place
 * from it, then edits the list and makes newly checked-out files writable. An edit reads, changes
 * and replaces the list under one exclusive lock, while readers take a shared one. The lock sits
 * on the list file itself, which each edit that changes it replaces by a rename, so every opener
 * checks that the file it locked is still the one the name leads to. CheckoutListMayExist looks
 * only at the disk and needs no client.
 */
#include "provider/session/checkout_list.h"

#include "components/vexor/vexor.h"
#include "platform/win/files.h"
#include "provider/core/process_state.h"
#include "provider/core/settings.h"
#include "provider/session/checkout_list_path.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Owns one descriptor, -1 for none. Closing it also gives up the flock taken through it, so a lock
// on the list lasts as long as its Fd.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return fd_; }
    void Reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// flock, waiting (by polling, so that the wait has an end) until the deadline.
bool LockUntil(int fd, int operation, Clock::time_point deadline) {
    // The lock is tried at least once, even past the deadline. When time runs out errno is still
    // EWOULDBLOCK, which Reason words as a list held by another program.
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK || Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Missing comes only from a shared open; an exclusive one creates the file.
enum class OpenResult { Locked, Missing, Failed };

// Opens and locks the list file, retrying while a writer replaces it under us.
OpenResult OpenLocked(const CStr& path, bool exclusive, Fd& fd, struct stat& info) {
    // One deadline covers all the rounds, so repeated replacements cannot stretch the wait.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(CheckoutListLockWaitMs);
    // Reading is enough even for an editor: flock needs no write access, and new contents go to
    // another file. O_CREAT gives the first editor an empty list to lock.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | (exclusive ? O_CREAT : 0);
    for (;;) {
        // fd is empty here in every round, so Reset closes nothing and errno below is still the
        // one open left.
        fd.Reset(::open(path.c_str(), flags, 0666));
        if (fd.Get() < 0)
            return !exclusive && errno == ENOENT ? OpenResult::Missing : OpenResult::Failed;
        if (!LockUntil(fd.Get(), exclusive ? LOCK_EX : LOCK_SH, deadline))
            return OpenResult::Failed;
        struct stat now {};
        if (::fstat(fd.Get(), &info) != 0)
            return OpenResult::Failed;
        // Device and inode together identify the file. If B waits while A renames a new list into
        // place, B gets its lock on the old inode, sees the name lead to another one, and opens
        // again.
        if (::stat(path.c_str(), &now) == 0 && now.st_dev == info.st_dev && now.st_ino == info.st_ino)
            return OpenResult::Locked;
        // Replaced (or removed) while we waited: the lock we hold is on a file nobody reads any more.
        fd.Reset();
        if (Clock::now() >= deadline)
            return OpenResult::Failed;
    }
}

bool ReadAll(int fd, std::string& bytes) {
    bytes.clear();
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        // Reads at its own offset, so the descriptor's file position plays no part; a short read
        // just leads to another round, and zero bytes mean the end.
        ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        bytes.append(buffer, static_cast<size_t>(got));
        offset += got;
    }
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes; the next round goes on after those.
        ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

// Replaces the file at path by bytes: a temporary file beside it, renamed over it. errno tells
// why when it fails.
bool ReplaceFile(const CStr& path, const std::string& bytes, mode_t mode) {
    // In the same folder, so the rename stays within one file system and readers meet either the
    // old list or the whole new one. mkostemp writes the real name over the X's in temp.
    std::string temp = path + ".XXXXXX";
    Fd out(::mkostemp(temp.data(), O_CLOEXEC));
    if (out.Get() < 0)
        return false;
    // mkostemp makes the file private to its owner, so the old list's permission bits are put on
    // it. The fsync comes before the rename so that a crash does not leave the name on contents
    // that never reached the disk.
    bool ok = ::fchmod(out.Get(), mode & 0777) == 0 && WriteAll(out.Get(), bytes) && ::fsync(out.Get()) == 0;
    // Saved at once, since close and unlink below may overwrite errno.
    int error = errno;
    out.Reset();
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    if (ok)
        error = errno;
    ::unlink(temp.c_str());
    errno = error;
    return false;
}

// Why a step on the list failed, from the errno it left: for the person to read.
std::string Reason(const CStr& listPath, int error) {
    const std::string why = error == EWOULDBLOCK ? std::string("the list is held locked by another program")
                                                 : std::generic_category().message(error);
    return listPath + ": " + why;
}

bool MakeFolders(const CStr& folder) {
    if (folder.empty())
        return true;
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return true;
        errno = ENOTDIR;
        return false;
    }
    // Parents come first, up to the nearest folder that exists. The test for slash > 0 ends the
    // climb below "/", which has no name to create.
    size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
        return false;
    // EEXIST means another program made the folder since the stat above, which serves as well.
    return ::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST;
}

CStr Normalised(const CStr& folder) {
    CStr out = win::ToSlashes(folder);
    // "/w/a//" becomes "/w/a", while "/" alone stays as it is.
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

} // namespace

void ParseCheckoutList(std::string_view bytes, CheckoutNameSet& names) {
    size_t start = 0;
    while (start < bytes.size()) {
        // Either character ends a name and empty pieces are dropped, so "a\n\rb\n\r" gives a and
        // b, as do other line endings. A last name without an ending counts too. Names are added
        // to what the set already holds.
        size_t end = bytes.find_first_of("\n\r", start);
        if (end == std::string_view::npos)
            end = bytes.size();
        if (end > start)
            names.insert(CStr(bytes.substr(start, end - start)));
        start = end + 1;
    }
}

std::string FormatCheckoutList(const CheckoutNameSet& names, const std::set<CStr>* leaveOut) {
    std::string out;
    // The set fixes the order, so equal sets give equal text; EditCheckoutListFile relies on this
    // to see that nothing changed.
    for (const CStr& name : names) {
        if (leaveOut != nullptr && leaveOut->count(name) != 0)
            continue;
        out += name;
        out += "\n\r";
    }
    return out;
}

CheckoutListRead ReadCheckoutListFile(const CStr& listPath, CheckoutNameSet& names) {
    Fd fd;
    struct stat info {};
    // The shared lock is held until fd goes at the return, so no editor that honours the lock
    // replaces the list during the read. names is touched only when the result is Read.
    switch (OpenLocked(listPath, false, fd, info)) {
    case OpenResult::Missing:
        return CheckoutListRead::Missing;
    case OpenResult::Failed:
        return CheckoutListRead::Failed;
    case OpenResult::Locked:
        break;
    }
    std::string bytes;
    if (!ReadAll(fd.Get(), bytes))
        return CheckoutListRead::Failed;
    ParseCheckoutList(bytes, names);
    return CheckoutListRead::Read;
}

bool EditCheckoutListFile(const CStr& listPath, const std::function<void(CheckoutNameSet&)>& edit,
                          const std::set<CStr>* leaveOut, std::string* failure) {
    // Takes the reason from errno, so it must be called straight after the step that failed.
    const auto failed = [&] {
        if (failure != nullptr)
            *failure = Reason(listPath, errno);
        return false;
    };
    size_t slash = listPath.find_last_of('/');
    if (slash == std::string::npos) {
        // No system call failed here, so the reason is set by hand.
        errno = EINVAL;
        return failed();
    }
    if (!MakeFolders(listPath.substr(0, slash)))
        return failed();
    Fd fd;
    struct stat info {};
    if (OpenLocked(listPath, true, fd, info) != OpenResult::Locked)
        return failed();
    std::string bytes;
    if (!ReadAll(fd.Get(), bytes))
        return failed();
    // Read afresh under the exclusive lock, so edits made by two programs at once both survive.
    CheckoutNameSet names;
    ParseCheckoutList(bytes, names);
    edit(names);
    std::string text = FormatCheckoutList(names, leaveOut);
    // The comparison is by bytes: an unchanged list is not rewritten, but one with other line
    // endings is, even if edit changed no name.
    if (text == bytes)
        return true;
    // Replaced while the lock on the old file is still held, so the next one in line finds the
    // name leading elsewhere and starts again on the new file.
    return ReplaceFile(listPath, text, info.st_mode) || failed();
}

bool FindWorkingCopyRoot(IVexorClient* client, const CStr& folder, CStr& root) {
    // Cleared first, so root is empty whenever the answer is false.
    root.clear();
    // Declared at function level because client borrows it: a client made here must live through
    // the Info call.
    IVexorClientPtr own;
    if (client == nullptr) {
        if (FAILED(own.CreateInstance(CLSID_VexorClient)))
            return false;
        client = own;
    }
    IVexorStringListPtr targets;
    if (FAILED(targets.CreateInstance(CLSID_VexorStringList)) ||
        FAILED(targets->Add(com::_bstr_t(Normalised(folder)))))
        return false;
    IVexorInfoListPtr infos;
    HRESULT hr = client->Info(targets, com::_bstr_t(""), com::_bstr_t(""), VARIANT_FALSE, &infos);
    if (FAILED(hr)) {
        // Not versioned: the failure is an answer, not an error for anyone to see.
        com::SetErrorInfo(0, nullptr);
        return false;
    }
    LONG count = 0;
    IVexorInfoEntryPtr entry;
    if (!infos || FAILED(infos->Count(&count)) || count < 1 || FAILED(infos->Item(1, &entry)) || !entry)
        return false;
    LONG kind = 0;
    VARIANT_BOOL hasWc = VARIANT_FALSE;
    com::_bstr_t wcRoot;
    if (FAILED(entry->Kind(&kind)) || kind != 2 || FAILED(entry->HasWcInfo(&hasWc)) || !hasWc ||
        FAILED(entry->WorkingCopyRoot(wcRoot.GetAddress())))
        return false;
    root = wcRoot.str();
    // An entry that names no root counts as not found.
    return !root.empty();
}

namespace {
// The innermost AdminFolderLooks alive on this thread, null when there is none.
thread_local AdminFolderLooks* ActiveLooks = nullptr;
} // namespace

// Scopes nest: each one remembers the one it covers and puts it back at its end. They must
// therefore end in reverse order, on the thread that made them.
AdminFolderLooks::AdminFolderLooks() : before_(ActiveLooks) {
    ActiveLooks = this;
}

AdminFolderLooks::~AdminFolderLooks() {
    ActiveLooks = before_;
}

bool AdminFolderLooks::Present(const std::string& place,
                               const std::function<bool(const std::string&)>& look) {
    // Both answers are kept, so an administrative folder that appears or vanishes during the scope
    // goes unnoticed until it ends.
    const auto found = looked_.find(place);
    if (found != looked_.end())
        return found->second;
    const bool present = look(place);
    looked_.emplace(place, present);
    return present;
}

bool CheckoutListMayExist(const CStr& folder) {
    const CStr path = Normalised(folder);
    // The root is the folder itself or one above it: each of those gives one place for the list.
    std::string root = "/";
    size_t at = 0;
    // Anything but "nothing there" may be read (or fail to be read) as a list.
    const auto present = [](const std::string& place) {
        struct stat info {};
        // lstat does not follow a link, so even a link to nothing counts as present, as does a
        // place that may not be looked at.
        return ::lstat(place.c_str(), &info) == 0 || errno != ENOENT;
    };
    for (;;) {
        // Nothing lies below an administrative folder that is not there: most folders have none.
        const std::string admin = root + (root.size() > 1 ? "/" : "") + AdminDirName;
        // Only the look at the administrative folder goes through the memory; the list itself is
        // looked for on disk each time.
        if (ActiveLooks != nullptr ? ActiveLooks->Present(admin, present) : present(admin)) {
            const std::string candidate = CheckoutListPathOf(root, path, AdminDirName);
            if (!candidate.empty() && present(candidate))
                return true;
        }
        while (at < path.size() && path[at] == '/')
            ++at;
        if (at >= path.size())
            return false;
        // For "/w/a" the roots tried are "/", "/w" and "/w/a". After the last name find gives
        // npos, which min turns into the path's length.
        const size_t end = std::min(path.find('/', at), path.size());
        // "/" already ends in the separator; any longer root needs one added.
        if (root.size() > 1)
            root += '/';
        root.append(path, at, end - at);
        at = end;
    }
}

CStr CheckoutListFileOf(IVexorClient* client, const CStr& folder) {
    CStr root;
    if (!FindWorkingCopyRoot(client, folder, root))
        return {};
    return CheckoutListPathOf(root, Normalised(folder), AdminDirName);
}

bool UpdateCheckoutList(IVexorClient* client, const CStr& folder, const std::vector<GroupedFile>& files,
                        bool checkedOut, const std::set<CStr>* lockedNames, std::string* failure) {
    if (folder.empty())
        return true;
    CStr folderPath = Normalised(folder);
    CStr keepLocked = "1";
    ReadSetting("/SVN/CHECKOUTLOCKED", keepLocked);
    // With any setting but "1", the names in lockedNames are dropped whenever the list is written,
    // including those this call adds.
    const std::set<CStr>* leaveOut = keepLocked == "1" ? nullptr : lockedNames;
    const auto notVersioned = [&] {
        if (failure != nullptr)
            *failure = folderPath + ": not a folder of a working copy";
        return false;
    };

    CStr root;
    if (!FindWorkingCopyRoot(client, folderPath, root))
        return notVersioned();
    // The administrative folder is libsvn's to make; a list is only ever put into one that exists.
    struct stat admin {};
    CStr adminPath = root + "/" + AdminDirName;
    if (::stat(adminPath.c_str(), &admin) != 0 || !S_ISDIR(admin.st_mode))
        return notVersioned();
    CStr list = CheckoutListPathOf(root, folderPath, AdminDirName);
    if (list.empty())
        return notVersioned();
    const bool written = EditCheckoutListFile(
        list,
        [&](CheckoutNameSet& names) {
            // Runs on the names just read under the lock. Adding a name already listed, or erasing
            // one that is not, changes nothing.
            for (const GroupedFile& file : files) {
                if (checkedOut)
                    names.insert(file.Name);
                else
                    names.erase(file.Name);
            }
        },
        leaveOut, failure);

    // A file becomes writable only once it is recorded as checked out.
    if (written && checkedOut) {
        for (const GroupedFile& file : files) {
            CStr path = folderPath + "/" + file.Name;
            DWORD attributes = win::GetFileAttributesA(path.c_str());
            // Only the read-only bit is cleared; the other attributes go back as read. A file
            // whose attributes cannot be read is passed over, and the result still tells of the
            // list alone.
            if (attributes != INVALID_FILE_ATTRIBUTES)
                win::SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
        }
    }
    return written;
}
