// What one call reads of folders on disk: each folder's items and whether each is a real folder (a
// link is none), as the listing records them. The listings read while a call's working-copy turns
// were taken are handed to the first load of its names' folders, which would read them again.
#pragma once

#include "provider/core/cstr.h"
#include "provider/core/ordering.h"

#include <map>
#include <utility>
#include <vector>

class FolderListings {
public:
    // Each item's name, and whether it is a real folder, in the order of the names: a call reads
    // hundreds of folders, and one block per folder costs far less than a node per item.
    using Items = std::vector<std::pair<CStr, bool>>;
    // The items of folder on disk, read the first time it is asked; nothing for a folder that
    // cannot be listed.
    const Items& Of(const CStr& folder);
    // Whether name in folder is a real folder.
    bool IsRealFolder(const CStr& folder, const CStr& name);
    // Whether folder holds an item named name.
    bool Holds(const CStr& folder, const CStr& name);

private:
    // The item of items named name, or null.
    static const std::pair<CStr, bool>* Find(const Items& items, const CStr& name);

    std::map<CStr, Items, PathLess> listed_;
    const std::pair<const CStr, Items>* last_ = nullptr;
    // Where each folder is read before it is sorted, kept for the next folder.
    Items reading_;
};

// Offers listings, read as a call's turns were taken, to that call on this thread while it lives.
// The offers of calls nested on one thread end in the reverse order of their start.
class OfferedListings {
public:
    explicit OfferedListings(FolderListings& listings);
    ~OfferedListings();
    OfferedListings(const OfferedListings&) = delete;
    OfferedListings& operator=(const OfferedListings&) = delete;

private:
    FolderListings* before_;
};

// The listings offered to the call on this thread, taken once: null when none are offered or they
// were taken. Whoever takes them reads them before the call changes anything on disk.
FolderListings* TakeOfferedListings();
