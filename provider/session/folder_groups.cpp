#include "provider/session/folder_groups.h"

#include "provider/core/filepath.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Which paths of a list came before, byte for byte: an open table of the paths' positions, so that
// a call of many files makes no allocation per path.
class FirstSeen {
public:
    explicit FirstSeen(const std::vector<CStr>& paths) : paths_(paths) {
        // Kept small, as most lists hold no repeat: a quarter of the room stays free.
        size_t size = 16;
        while (size < paths.size() + paths.size() / 4)
            size *= 2;
        slots_.assign(size, 0);
    }
    // Whether paths[i] is the first of its text; positions are asked in rising order.
    bool First(size_t i) {
        const std::string_view text(paths_[i]);
        const size_t mask = slots_.size() - 1;
        for (size_t at = std::hash<std::string_view>{}(text)&mask;; at = (at + 1) & mask) {
            if (slots_[at] == 0) {
                slots_[at] = static_cast<uint32_t>(i + 1);
                return true;
            }
            if (std::string_view(paths_[slots_[at] - 1]) == text)
                return false;
        }
    }

private:
    const std::vector<CStr>& paths_;
    std::vector<uint32_t> slots_;
};

// How many paths from `from` on are files right in `folder`, as given: the group's room, made once.
size_t RunIn(const std::vector<CStr>& paths, size_t from, std::string_view folder) {
    size_t run = 0;
    for (size_t i = from; i < paths.size(); ++i, ++run) {
        const std::string_view text(paths[i]);
        if (text.size() <= folder.size() + 1 || text[folder.size()] != '/' || !text.starts_with(folder) ||
            text.find('/', folder.size() + 1) != std::string_view::npos)
            break;
    }
    return run;
}

void Group(const std::vector<CStr>& paths, const std::vector<uint32_t>* flags, FolderGroups& groups) {
    FirstSeen seen(paths);
    // The paths of a call come folder by folder: the group added to last is mostly the next one's.
    FolderGroups::iterator last = groups.end();
    CFilePath parsed;
    CStr parsedFolder;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!seen.First(i))
            continue;
        const CStr& text = paths[i];
        GroupedFile file;
        std::string_view folder;
        // A normal path is split where it stands, as CFilePath would split it.
        if (const size_t slash = text.rfind('/'); IsNormalText(text) && slash != CStr::npos) {
            folder = std::string_view(text).substr(0, slash);
            file.Name.assign(text, slash + 1, CStr::npos);
        } else {
            parsed.SetPath(text.c_str());
            file.Name = parsed.GetName();
            parsedFolder = parsed.GetFolder();
            folder = parsedFolder;
        }
        if (flags != nullptr && i < flags->size())
            file.Flags = (*flags)[i];
        if (last == groups.end() || std::string_view(last->first) != folder) {
            last = groups.try_emplace(CStr(folder)).first;
            if (last->second.empty())
                last->second.reserve(RunIn(paths, i, folder));
        }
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
