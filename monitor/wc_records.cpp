#include "monitor/wc_records.h"

#include "components/components.h"

#include <sys/stat.h>

#include <cstdlib>

namespace tillet {

namespace {

constexpr const char* RuleProperty = "zarnik:tillet";
constexpr LONG KindFile = 1; // svn_node_file
constexpr LONG KindDir = 2;  // svn_node_dir
// svn_wc_status_kind
constexpr LONG StatusAdded = 4;
constexpr LONG StatusDeleted = 6;
constexpr LONG StatusReplaced = 7;
constexpr LONG StatusModified = 8;
constexpr LONG StatusMerged = 9;
constexpr LONG StatusConflicted = 10;

std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string Text(const com::_bstr_t& text) {
    return text.str();
}

IVexorStringListPtr ListOf(const std::string& item) {
    IVexorStringListPtr list;
    if (FAILED(list.CreateInstance(CLSID_VexorStringList)) || !list || FAILED(list->Add(com::_bstr_t(item))))
        return nullptr;
    return list;
}

// The path as libsvn takes it: no trailing separator except for "/".
std::string Target(const std::string& folder) {
    std::string target = folder;
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();
    return target;
}

// `path` with the folder `from` (ending in "/") at its start put as `to`; other paths as they are.
std::string Swapped(const std::string& path, const std::string& from, const std::string& to) {
    if (from.empty())
        return path;
    if (path.compare(0, from.size(), from) == 0)
        return to + path.substr(from.size());
    if (path.size() + 1 == from.size() && from.compare(0, path.size(), path) == 0)
        return to.substr(0, to.size() - 1);
    return path;
}

// The deepest folder that holds every one of the paths (or the one path itself).
std::string CommonTarget(const std::set<std::string>& paths) {
    std::string common = *paths.begin();
    if (paths.size() == 1)
        return common;
    common.erase(common.rfind('/') + 1);
    for (const std::string& path : paths) {
        while (path.compare(0, common.size(), common) != 0) {
            common.pop_back();
            common.erase(common.rfind('/') + 1);
        }
    }
    return Target(common.empty() ? "/" : common);
}

bool OnDisk(const char* path) {
    struct stat st {};
    return ::lstat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

// Whether the status of a file shows a text of the person's own on disk.
bool HoldsOwnChanges(const VexorStatusItem& item) {
    const bool ownText = item.TextStatus == StatusModified || item.TextStatus == StatusMerged ||
                         item.TextStatus == StatusConflicted;
    // Replaced or added: the whole text is the person's; scheduled for deletion yet on disk: kept
    // by the person (or by an update that found it edited).
    const bool ownNode = item.NodeStatus == StatusReplaced || item.NodeStatus == StatusDeleted ||
                         (item.NodeStatus == StatusAdded && !item.Copied);
    return (ownText || ownNode || item.TreeConflicted) && OnDisk(item.Path);
}

} // namespace

std::string DatabaseAdminDir(const std::string& folder) {
    for (const char* admin : {".svn", "_svn"}) {
        struct stat st {};
        if (::lstat((WithSlash(folder) + admin + "/wc.db").c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return admin;
    }
    return {};
}

WcReader::WcReader() {
    // Naming the components' library keeps it loaded, so its classes are registered.
    components::Registered();
    if (FAILED(client_.CreateInstance(CLSID_VexorClient)))
        client_ = nullptr;
    else
        records_ = walk_ = client_;
}

void WcReader::ReachedThrough(const std::string& location) {
    location_.clear();
    real_.clear();
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(location.c_str(), nullptr), &std::free);
    if (real == nullptr)
        return;
    std::string folder = WithSlash(real.get());
    if (folder != WithSlash(location)) {
        location_ = WithSlash(location);
        real_ = std::move(folder);
    }
}

std::string WcReader::ToReal(const std::string& path) const {
    return Swapped(path, location_, real_);
}

std::string WcReader::ToLocation(const std::string& path) const {
    return Swapped(path, real_, location_);
}

std::optional<WcRecords> WcReader::Load(const std::string& root, const std::string& adminDir,
                                        const std::string& from) {
    if (!records_)
        return std::nullopt;
    // One status walk of the tree (every item, no server) that keeps only each item's kind,
    // last committed change and scheduling, and each folder's committed rule property: it reads each folder's
    // records at once, where the info call reads them item by item, several times slower.
    IVexorWcRecordListPtr list;
    std::string walked = ToReal(from.empty() ? WithSlash(root) : WithSlash(from));
    if (FAILED(records_->WcRecords(com::_bstr_t(Target(walked)), com::_bstr_t(RuleProperty), &list)) || !list)
        return std::nullopt;
    WcRecords records;
    records.root = WithSlash(root);
    records.adminDir = adminDir;
    LONG count = 0;
    list->Count(&count);
    for (LONG i = 1; i <= count; ++i) {
        com::_bstr_t path, value;
        LONG kind = 0;
        LONG changed = -1;
        VARIANT_BOOL added = VARIANT_FALSE;
        if (FAILED(list->Item(i, path.GetAddress(), &kind, &changed, &added, value.GetAddress())))
            continue;
        std::string item = ToLocation(Text(path));
        if (kind == KindDir) {
            std::string folder = WithSlash(std::move(item));
            if (value.length() != 0)
                records.rules[folder] = Text(value);
            records.folders.insert(std::move(folder));
            continue;
        }
        size_t slash = item.rfind('/');
        if (kind != KindFile || slash == std::string::npos)
            continue;
        // A file's state follows its last committed change: a commit of it, or an update that
        // brings it a new text, changes the state; an update that leaves it alone does not.
        std::string state = added != VARIANT_FALSE ? "0" : changed >= 0 ? std::to_string(changed) : "";
        records.files[item.substr(0, slash + 1)][item.substr(slash + 1)] = std::move(state);
    }
    if (!records.HasFolder(ToLocation(walked)))
        return std::nullopt;
    return records;
}

std::string WcReader::RootOf(const std::string& folder) {
    if (!client_)
        return {};
    IVexorStringListPtr targets = ListOf(Target(ToReal(folder)));
    IVexorInfoListPtr infos;
    LONG count = 0;
    if (!targets ||
        FAILED(client_->Info(targets, com::_bstr_t(""), com::_bstr_t(""), VARIANT_FALSE, &infos)) || !infos ||
        FAILED(infos->Count(&count)) || count < 1)
        return {};
    IVexorInfoEntryPtr entry;
    LONG kind = 0;
    com::_bstr_t root;
    if (FAILED(infos->Item(1, &entry)) || !entry || FAILED(entry->Kind(&kind)) || kind != KindDir ||
        FAILED(entry->WorkingCopyRoot(root.GetAddress())))
        return {};
    std::string text = Text(root);
    return text.empty() ? std::string() : ToLocation(WithSlash(text));
}

std::set<std::string> WcReader::HoldingOwnChanges(const std::set<std::string>& files) {
    if (files.empty())
        return {};
    struct Reader final : IVexorStatusReader {
        const WcReader* reader = nullptr;
        const std::set<std::string>* files = nullptr;
        std::set<std::string> holding;
        HRESULT Item(const VexorStatusItem& item) override {
            std::string path = reader->ToLocation(item.Path);
            if (files->count(path) != 0 && HoldsOwnChanges(item))
                holding.insert(std::move(path));
            return S_OK;
        }
    } reader;
    reader.reader = this;
    reader.files = &files;
    std::set<std::string> real;
    for (const std::string& file : files)
        real.insert(ToReal(file));
    // Only the items that differ from their base are reported: a large tree is walked quickly.
    if (!walk_ || FAILED(walk_->WalkStatus(com::_bstr_t(CommonTarget(real)), VARIANT_FALSE, VARIANT_FALSE,
                                           VARIANT_TRUE, &reader)))
        return files;
    return std::move(reader.holding);
}

const WcRecords* WcRecordsCache::ForRoot(const std::string& root, const std::string& adminDir) {
    auto found = byRoot_.find(root);
    if (found == byRoot_.end()) {
        std::optional<WcRecords> loaded = reader_.Load(root, adminDir);
        found =
            byRoot_.emplace(root, loaded ? std::make_unique<WcRecords>(std::move(*loaded)) : nullptr).first;
    }
    return found->second.get();
}

const WcRecords* WcRecordsCache::ForFolder(const std::string& folder) {
    // The nearest loaded root above the folder that knows it; a root above the folder a link
    // reaches is spelled as libsvn spells it.
    auto loaded = [&](const std::string& spelled) -> const WcRecords* {
        for (auto it = byRoot_.upper_bound(spelled); it != byRoot_.begin();) {
            --it;
            if (spelled.compare(0, it->first.size(), it->first) != 0)
                continue;
            if (it->second && it->second->HasFolder(folder) &&
                (spelled == it->first || DatabaseAdminDir(folder).empty()))
                return it->second.get();
        }
        return nullptr;
    };
    const std::string real = reader_.ToReal(folder);
    if (const WcRecords* found = loaded(folder))
        return found;
    if (real != folder)
        if (const WcRecords* found = loaded(real))
            return found;
    std::string admin = DatabaseAdminDir(folder);
    std::string root = admin.empty() ? reader_.RootOf(folder) : folder;
    if (root.empty())
        return nullptr;
    if (admin.empty())
        admin = DatabaseAdminDir(root);
    if (admin.empty())
        return nullptr;
    const WcRecords* records = ForRoot(root, admin);
    return records != nullptr && records->HasFolder(folder) ? records : nullptr;
}

} // namespace tillet
