#include "monitor/wc_records.h"

#include "components/components.h"

#include <sys/stat.h>

namespace tillet {

namespace {

constexpr const char* RuleProperty = "zarnik:tillet";
constexpr LONG KindFile = 1;    // svn_node_file
constexpr LONG KindDir = 2;     // svn_node_dir
constexpr LONG StatusAdded = 4; // svn_wc_status_added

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
}

std::optional<WcRecords> WcReader::Load(const std::string& root, const std::string& adminDir) {
    if (!client_)
        return std::nullopt;
    // The records come from one status walk of the tree (every item, no server): it reads each
    // folder's records at once, where the info call reads them item by item, several times slower.
    IVexorStatusPtr status;
    IVexorStringListPtr paths;
    IVexorStatusEntryMapPtr entries;
    if (FAILED(client_->Status(com::_bstr_t(Target(root)), VARIANT_TRUE, com::_bstr_t(""), VARIANT_TRUE,
                               VARIANT_FALSE, VARIANT_FALSE, VARIANT_TRUE, &status)) ||
        !status || FAILED(status->Paths(&paths)) || !paths || FAILED(status->Entries(&entries)) || !entries)
        return std::nullopt;
    WcRecords records;
    records.root = WithSlash(root);
    records.adminDir = adminDir;
    LONG count = 0;
    paths->Count(&count);
    for (LONG i = 1; i <= count; ++i) {
        com::_bstr_t path;
        IVexorStatusEntryPtr entry;
        IVexorWcEntryPtr wc;
        if (FAILED(paths->Item(i, path.GetAddress())) || FAILED(entries->Item(path, &entry)) || !entry ||
            FAILED(entry->WcEntry(&wc)) || !wc)
            continue;
        LONG kind = 0;
        wc->Kind(&kind);
        std::string item = Text(path);
        if (kind == KindDir) {
            records.folders.insert(WithSlash(item));
            continue;
        }
        size_t slash = item.rfind('/');
        if (kind != KindFile || slash == std::string::npos)
            continue;
        LONG nodeStatus = 0;
        LONG revision = -1;
        entry->NodeStatus(&nodeStatus);
        wc->Revision(&revision);
        std::string state = nodeStatus == StatusAdded ? "0" : revision >= 0 ? std::to_string(revision) : "";
        records.files[item.substr(0, slash + 1)][item.substr(slash + 1)] = std::move(state);
    }
    if (!records.HasFolder(records.root))
        return std::nullopt;
    // The rule property as committed: the base properties of the whole tree in one call.
    IVexorPropListPtr props;
    if (SUCCEEDED(client_->PropList(com::_bstr_t(Target(root)), com::_bstr_t("BASE"), com::_bstr_t(""),
                                    VARIANT_TRUE, &props)) &&
        props) {
        LONG sets = 0;
        props->Count(&sets);
        for (LONG i = 1; i <= sets; ++i) {
            IVexorPropSetPtr set;
            if (FAILED(props->Item(i, &set)) || !set)
                continue;
            com::_bstr_t path;
            set->Path(path.GetAddress());
            std::string folder = WithSlash(Text(path));
            if (!records.HasFolder(folder))
                continue;
            com::_bstr_t name, value;
            for (HRESULT hr = set->First(name.GetAddress(), value.GetAddress()); hr == S_OK;
                 hr = set->Next(name.GetAddress(), value.GetAddress())) {
                if (Text(name) == RuleProperty)
                    records.rules[folder] = Text(value);
            }
        }
    }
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
