/*
 * Reads a folder from disk the first time it is asked for and answers later questions about it
 * from the kept, sorted items. IsRealFolder and Holds both go through Of, which fills the map, and
 * Find, which searches its result. Beside this, a thread-local pointer carries the listings an
 * OfferedListings puts up until TakeOfferedListings takes them.
 */
#include "provider/session/folder_listings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <utility>

namespace {

thread_local FolderListings* Offered = nullptr;

} // namespace

const FolderListings::Items& FolderListings::Of(const CStr& folder) {
    // The names of a call come folder by folder: the folder asked last is mostly asked again.
    if (last_ != nullptr && last_->first == folder)
        return last_->second;
    // The entry exists before the folder is opened, so one that cannot be opened stays empty and
    // is not tried again.
    auto [entry, made] = listed_.try_emplace(folder);
    // Map nodes keep their address as others are added, so last_ and references already returned
    // stay valid.
    last_ = &*entry;
    if (!made)
        return entry->second;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing)
        return entry->second;
    reading_.clear();
    while (const dirent* item = ::readdir(listing.get())) {
        if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0)
            continue;
        bool real = item->d_type == DT_DIR;
        // Some file systems leave the type to a look of its own.
        if (item->d_type == DT_UNKNOWN) {
            struct stat info {};
            real = ::fstatat(::dirfd(listing.get()), item->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                   S_ISDIR(info.st_mode);
        }
        reading_.emplace_back(CStr(item->d_name), real);
    }
    // Find's binary search relies on this same order.
    std::sort(reading_.begin(), reading_.end(),
              [](const auto& a, const auto& b) { return PathLess()(a.first, b.first); });
    // Only the strings move out; reading_ keeps its room for the next folder.
    entry->second.assign(std::make_move_iterator(reading_.begin()), std::make_move_iterator(reading_.end()));
    return entry->second;
}

const std::pair<CStr, bool>* FolderListings::Find(const Items& items, const CStr& name) {
    const auto found =
        std::lower_bound(items.begin(), items.end(), name,
                         [](const auto& item, const CStr& key) { return PathLess()(item.first, key); });
    return found != items.end() && found->first == name ? &*found : nullptr;
}

bool FolderListings::IsRealFolder(const CStr& folder, const CStr& name) {
    const auto* found = Find(Of(folder), name);
    return found != nullptr && found->second;
}

bool FolderListings::Holds(const CStr& folder, const CStr& name) {
    return Find(Of(folder), name) != nullptr;
}

OfferedListings::OfferedListings(FolderListings& listings) : before_(Offered) {
    Offered = &listings;
}

OfferedListings::~OfferedListings() {
    // Brings back the outer call's offer, or null if there was none.
    Offered = before_;
}

FolderListings* TakeOfferedListings() {
    return std::exchange(Offered, nullptr);
}
