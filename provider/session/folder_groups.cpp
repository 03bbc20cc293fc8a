#include "provider/session/folder_groups.h"

#include "provider/core/filepath.h"

#include <set>
#include <string>

namespace {

void Group(const std::vector<CStr>& paths, const std::vector<uint32_t>* flags, FolderGroups& groups) {
    std::set<std::string> seen;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!seen.insert(paths[i]).second)
            continue;
        CFilePath path(paths[i]);
        GroupedFile file;
        file.Name = path.GetName();
        if (flags != nullptr && i < flags->size())
            file.Flags = (*flags)[i];
        groups[path.GetFolder()].push_back(std::move(file));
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
