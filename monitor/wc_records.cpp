#include "monitor/wc_records.h"

#include "components/components.h"

#include <sys/stat.h>

namespace tillet {

namespace {

constexpr const char* RuleProperty = "zarnik:tillet";
constexpr LONG KindFile = 1; // svn_node_file
constexpr LONG KindDir = 2;  // svn_node_dir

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

std::optional<WcRecords> WcReader::Load(const std::string& root, const std::string& adminDir,
                                        const std::string& from) {
    if (!records_)
        return std::nullopt;
    // One status walk of the tree (every item, no server) that keeps only each item's kind,
    // last committed change and scheduling, and each folder's committed rule property: it reads each folder's
    // records at once, where the info call reads them item by item, several times slower.
    IVexorWcRecordListPtr list;
    std::string walked = from.empty() ? WithSlash(root) : WithSlash(from);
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
        std::string item = Text(path);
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
    if (!records.HasFolder(walked))
        return std::nullopt;
    return records;
}

std::string WcReader::RootOf(const std::string& folder) {
    if (!client_)
        return {};
    IVexorStringListPtr targets = ListOf(Target(folder));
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
    return text.empty() ? std::string() : WithSlash(text);
}

bool WcReader::HasLocalTextChanges(const std::string& file) {
    struct FirstColumn final : IVexorStatusReader {
        char column = ' ';
        HRESULT Item(const VexorStatusItem& item) override {
            if (item.Text != nullptr && item.Text[0] != '\0')
                column = item.Text[0];
            return S_OK;
        }
    } reader;
    if (!walk_ ||
        FAILED(walk_->WalkStatus(com::_bstr_t(file), VARIANT_TRUE, VARIANT_FALSE, VARIANT_TRUE, &reader)))
        return false;
    return reader.column == 'M' || reader.column == 'C' || reader.column == 'R';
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
    // The nearest loaded root above the folder that knows it.
    for (auto it = byRoot_.upper_bound(folder); it != byRoot_.begin();) {
        --it;
        if (folder.compare(0, it->first.size(), it->first) != 0)
            continue;
        if (it->second && it->second->HasFolder(folder) &&
            (folder == it->first || DatabaseAdminDir(folder).empty()))
            return it->second.get();
    }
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
