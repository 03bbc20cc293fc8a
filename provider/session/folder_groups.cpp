#include "provider/session/folder_groups.h"

#include "provider/core/filepath.h"

#include <string>
#include <string_view>
#include <unordered_set>

namespace {

void Group(const std::vector<CStr>& paths, const std::vector<uint32_t>* flags, FolderGroups& groups) {
    // The paths outlive the grouping: views of them are enough to know which came already.
    std::unordered_set<std::string_view> seen;
    seen.reserve(paths.size());
    // The paths of a call come folder by folder: the group added to last is mostly the next one's.
    FolderGroups::iterator last = groups.end();
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!seen.insert(std::string_view(paths[i])).second)
            continue;
        CFilePath path(paths[i]);
        GroupedFile file;
        file.Name = path.GetName();
        if (flags != nullptr && i < flags->size())
            file.Flags = (*flags)[i];
        const CStr folder = path.GetFolder();
        if (last == groups.end() || last->first != folder)
            last = groups.try_emplace(folder).first;
        last->second.push_back(std::move(file));
    }
}

} // namespace

void GroupFilesByFolder(const std::vector<CStr>& paths, FolderGroups& groups) {
    Group(paths, nullptr, groups);
}

void GroupAddFilesByFolder(const std::vector<CStr>& paths, const std::vector<uint32_t>& flags,
                           FolderGroups& groups) {
    Group(paths, &flags, groups);
}
