#include "provider/session/folder_listings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <utility>

namespace {

thread_local FolderListings* Offered = nullptr;

} // namespace

const FolderListings::Items& FolderListings::Of(const CStr& folder) {
    // The names of a call come folder by folder: the folder asked last is mostly asked again.
    if (last_ != nullptr && last_->first == folder)
        return last_->second;
    auto [entry, made] = listed_.try_emplace(folder);
    last_ = &*entry;
    if (!made)
        return entry->second;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing)
        return entry->second;
    Items& items = entry->second;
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
        items.emplace(CStr(item->d_name), real);
    }
    return items;
}

bool FolderListings::IsRealFolder(const CStr& folder, const CStr& name) {
    const Items& items = Of(folder);
    const auto found = items.find(name);
    return found != items.end() && found->second;
}

OfferedListings::OfferedListings(FolderListings& listings) : before_(Offered) {
    Offered = &listings;
}

OfferedListings::~OfferedListings() {
    Offered = before_;
}

FolderListings* TakeOfferedListings() {
    return std::exchange(Offered, nullptr);
}
