/*
 * Answers questions about items by setting what the working copy records against what is on disk.
 * ItemsInside reads one folder's status into a map by name, and ItemAt picks a single item out of
 * its parent's map; the yes-or-no functions are short tests on that result, some joined with a
 * look at the disk. FindFolderRenamedOnDisk uses two such maps, one of the parent and one of the
 * missing folder, to find the neighbour that holds all the expected names. Disk errors are taken
 * as "no match", while client errors are thrown.
 */
#include "provider/operations/renamed_folder.h"

#include "provider/operations/file_work.h"
#include "provider/session/vexor_calls.h"
#include "provider/session/versioned_folder.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr LONG kUnversioned = 2;
constexpr LONG kAdded = 4;
constexpr LONG kMissing = 5;
constexpr LONG kDeleted = 6;

// A default Item stands for a name the status does not list: its nodeStatus of 0 equals none of
// the constants above, so tests for a particular state fail on it.
struct Item {
    bool listed = false; // the working copy holds the name in some state
    LONG nodeStatus = 0;
    bool versioned = false;
    bool copied = false;
};

// Used for comparing only, never for building a path. The cast to unsigned char is needed because
// tolower is undefined for negative values, which bytes above 127 can be.
std::string NameKey(std::string name) {
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// What the working copy says of the items directly inside folder, by name; the folder itself is
// left out.
std::map<std::string, Item> ItemsInside(IVexorClient* client, const CStr& folder) {
    IVexorStatus* rawStatus = nullptr;
    CheckVexor(client->Status(ToBstr(folder.c_str()), VARIANT_FALSE, ToBstr(""), VARIANT_TRUE, VARIANT_FALSE,
                              VARIANT_FALSE, VARIANT_FALSE, &rawStatus));
    IVexorStatusPtr status(rawStatus, false);
    IVexorStringList* rawPaths = nullptr;
    IVexorStatusEntryMap* rawEntries = nullptr;
    CheckVexor(status->Paths(&rawPaths));
    IVexorStringListPtr paths(rawPaths, false);
    CheckVexor(status->Entries(&rawEntries));
    IVexorStatusEntryMapPtr entries(rawEntries, false);
    LONG count = 0;
    CheckVexor(paths->Count(&count));
    std::map<std::string, Item> items;
    // The folder itself is reported first.
    for (LONG i = 2; i <= count; ++i) {
        BSTR rawPath = nullptr;
        CheckVexor(paths->Item(i, &rawPath));
        com::_bstr_t path(rawPath, false);
        IVexorStatusEntry* rawEntry = nullptr;
        CheckVexor(entries->Item(rawPath, &rawEntry));
        IVexorStatusEntryPtr entry(rawEntry, false);
        Item item{.listed = true};
        VARIANT_BOOL versioned = VARIANT_FALSE;
        VARIANT_BOOL copied = VARIANT_FALSE;
        CheckVexor(entry->NodeStatus(&item.nodeStatus));
        CheckVexor(entry->Versioned(&versioned));
        CheckVexor(entry->Copied(&copied));
        item.versioned = versioned != VARIANT_FALSE;
        item.copied = copied != VARIANT_FALSE;
        const std::string text = FromBstr(rawPath);
        // Keyed by the last part in its exact letter case: "w/lib/A.txt" is stored as "A.txt".
        // Lookups in this map must use the same spelling.
        items[text.substr(text.rfind('/') + 1)] = item;
    }
    return items;
}

// What the working copy says of path, looked up among the items of its folder.
Item ItemAt(IVexorClient* client, const CStr& path) {
    // Paths must use forward slashes: "w/lib/a.txt" is split into the folder "w/lib", whose status
    // is asked, and the key "a.txt".
    const CStr folder = path.Left(path.ReverseFind('/'));
    const std::map<std::string, Item> items = ItemsInside(client, folder);
    auto found = items.find(path.Mid(path.ReverseFind('/') + 1));
    return found != items.end() ? found->second : Item{};
}

// The keys must already have gone through NameKey. Extra names in the folder do not matter, but a
// listing that breaks off with an error counts as no match.
bool HoldsEvery(const fs::path& folder, const std::set<std::string>& keys) {
    std::set<std::string> present;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        present.insert(NameKey(it->path().filename().string()));
    if (error)
        return false;
    for (const std::string& key : keys)
        if (present.count(key) == 0)
            return false;
    return true;
}

} // namespace

CStr FindFolderRenamedOnDisk(IVexorClient* client, const CStr& parent, const CStr& removed) {
    std::error_code error;
    // The link itself is examined, so even a dangling link under the old name counts as present.
    // An error other than "not found" yields another type and also ends the search.
    if (fs::symlink_status(removed.c_str(), error).type() != fs::file_type::not_found)
        return CStr();
    const std::map<std::string, Item> beside = ItemsInside(client, parent);
    const CStr removedName = removed.Mid(removed.ReverseFind('/') + 1);
    auto self = beside.find(removedName);
    if (self == beside.end() || !self->second.versioned || self->second.nodeStatus != kMissing)
        return CStr();

    std::set<std::string> expected;
    // Names scheduled for deletion are not expected, since the renamed folder has no reason to
    // hold them.
    for (const auto& [name, item] : ItemsInside(client, removed))
        if (item.versioned && item.nodeStatus != kDeleted)
            expected.insert(NameKey(name));
    // With nothing expected, HoldsEvery would be true for whichever folder came first.
    if (expected.empty())
        return CStr();

    for (fs::directory_iterator it(parent.c_str(), error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        // A link is never followed, whatever it points at.
        if (it->is_symlink(kindError) || !it->is_directory(kindError))
            continue;
        const std::string name = it->path().filename().string();
        // Skips a folder whose name differs from the missing one in letter case alone, such as
        // "Lib" for "lib".
        if (NameKey(name) == NameKey(removedName))
            continue;
        auto known = beside.find(name);
        if (known == beside.end() || known->second.nodeStatus != kUnversioned)
            continue;
        const CStr candidate = JoinPath(parent, CStr(name));
        // A working copy of its own inside this one is no plain folder.
        if (IsVersionedFolder(client, candidate))
            continue;
        if (HoldsEvery(it->path(), expected))
            return candidate;
    }
    return CStr();
}

// A plain unversioned folder gives true as well, so the answer means a separate check-out only if
// the caller already knows that found is under version control.
bool IsSeparateCheckout(IVexorClient* client, const CStr& parent, const CStr& found) {
    const std::map<std::string, Item> beside = ItemsInside(client, parent);
    auto known = beside.find(found.Mid(found.ReverseFind('/') + 1));
    return known != beside.end() && known->second.nodeStatus == kUnversioned;
}

bool IsVersionedAndMissing(IVexorClient* client, const CStr& path) {
    const Item item = ItemAt(client, path);
    return item.versioned && item.nodeStatus == kMissing;
}

bool IsOnDiskWhereTheWorkingCopyHoldsNothing(IVexorClient* client, const CStr& path) {
    const LONG status = ItemAt(client, path).nodeStatus;
    std::error_code error;
    // A scheduled deletion alone does not tell whether something lies at the path, so that case
    // needs the look at the disk.
    return status == kUnversioned ||
           (status == kDeleted && fs::symlink_status(path.c_str(), error).type() != fs::file_type::not_found);
}

bool IsLeftNowhere(IVexorClient* client, const CStr& path) {
    std::error_code error;
    // The disk is asked first, which spares the client call when something is there; a path that
    // cannot be examined is not reported as gone.
    if (fs::symlink_status(path.c_str(), error).type() != fs::file_type::not_found)
        return false;
    return !ItemAt(client, path).listed;
}

bool IsAddedWithoutHistory(IVexorClient* client, const CStr& path) {
    const Item item = ItemAt(client, path);
    return item.nodeStatus == kAdded && !item.copied;
}
