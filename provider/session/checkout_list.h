// The check-out list "zarnik.halvyn": the names of a folder's files checked out through the
// environment. The read-only flag monitor reads and shortens the same file from its own process.
//
// Content, byte for byte: each name followed by LF CR, in case-insensitive order (names that
// differ in case alone in byte order), each name once;
// a list without names is a file of 0 bytes. Readers accept any mix of LF and CR between names.
//
// Sharing with other processes: every reader and writer takes an advisory lock (flock) on the list
// file itself, shared to read and exclusive to change, and checks after locking that the name
// still leads to the file it locked (a writer replaces the file, so a waiter may hold a lock on the
// old one). A writer writes a temporary file beside the list and renames it over the list while it
// holds the lock, so nobody ever reads half a list.
#pragma once

#include "provider/core/cstr.h"
#include "provider/core/ordering.h"
#include "provider/session/folder_groups.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

struct IVexorClient;

// Names that differ in letter case alone are two files.
using CheckoutNameSet = std::set<CStr, ListedNameLess>;

// Adds the names of a list's bytes (maximal runs of bytes that are neither LF nor CR).
void ParseCheckoutList(std::string_view bytes, CheckoutNameSet& names);
// The bytes of a list: each name followed by LF CR, in the set's order; names that leaveOut holds
// (compared byte for byte) are left out.
std::string FormatCheckoutList(const CheckoutNameSet& names, const std::set<CStr>* leaveOut = nullptr);

enum class CheckoutListRead {
    Read,    // the names are those of the file
    Missing, // there is no file: no names
    Failed,  // the file is there but could not be read (or its lock not had in time): names unknown
};

// Reads a list file under a shared lock, waiting for a writer to finish.
CheckoutListRead ReadCheckoutListFile(const CStr& listPath, CheckoutNameSet& names);

// Changes a list file under an exclusive lock: `edit` gets the names the file holds (none for a
// new file) and changes them, and the file is replaced by the result (see FormatCheckoutList).
// Missing folders on the way to the file are made. False, with the file as it was, when the lock
// could not be had in time or the file could not be read or written: a list that could not be
// read is never written, so no name is ever lost. `failure` then gets the list's path and why.
bool EditCheckoutListFile(const CStr& listPath, const std::function<void(CheckoutNameSet&)>& edit,
                          const std::set<CStr>* leaveOut = nullptr, std::string* failure = nullptr);

// How long a reader or writer waits for another process's lock before giving up.
inline constexpr unsigned CheckoutListLockWaitMs = 30000;

// The root of the working copy that holds `folder`, asked of the client component (through a
// client of its own when `client` is null; COM must be initialised on the thread). False when the
// folder is not a versioned folder of a working copy.
bool FindWorkingCopyRoot(IVexorClient* client, const CStr& folder, CStr& root);

// The list file of a versioned folder; empty when the folder is not versioned.
CStr CheckoutListFileOf(IVexorClient* client, const CStr& folder);

// Whether a list file of `folder` may be there, wherever the working copy's root lies: false only
// when nothing is at the list's place for the folder itself and for every folder above it, so the
// root need not be asked for.
bool CheckoutListMayExist(const CStr& folder);

// While one lives on its thread, CheckoutListMayExist looks at each folder once for whether it
// holds an admin folder: for work of many folders that removes no admin folder and writes no list,
// where a working copy it makes holds no list yet. The lists themselves are still looked for each
// time. Those of calls nested on one thread end in the reverse order of their start.
class AdminFolderLooks {
public:
    AdminFolderLooks();
    ~AdminFolderLooks();
    AdminFolderLooks(const AdminFolderLooks&) = delete;
    AdminFolderLooks& operator=(const AdminFolderLooks&) = delete;
    // Whether place is there, looked at by look the first time it is asked.
    bool Present(const std::string& place, const std::function<bool(const std::string&)>& look);

private:
    std::map<std::string, bool> looked_;
    AdminFolderLooks* before_;
};

// The check-out list update of check-out, check-in and undo check-out for the files of one folder:
// checkedOut adds their names (and, once they are written, makes each file writable), otherwise
// removes them. Names of `lockedNames` are kept out of the written list unless
// /SVN/CHECKOUTLOCKED is "1". False when the list could not be written (a full disk, a folder
// outside a working copy), with the list and the files left as they were and `failure` saying why.
bool UpdateCheckoutList(IVexorClient* client, const CStr& folder, const std::vector<GroupedFile>& files,
                        bool checkedOut, const std::set<CStr>* lockedNames, std::string* failure = nullptr);
