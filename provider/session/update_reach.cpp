#include "provider/session/update_reach.h"

#include "provider/session/vexor_calls.h"

#include <cstring>
#include <string>

namespace {

// svn_wc_status_kind, svn_node_kind_t and svn_depth_t values the folders are judged by.
constexpr LONG kStatusNormal = 3, kStatusModified = 8;
constexpr LONG kNodeFolder = 2;
constexpr LONG kDepthInfinity = 3;
// The status text's column that marks a switched item.
constexpr size_t kSwitchedColumn = 4;

// A folder whose recursive update reaches all it holds, as an update naming it would: anything
// scheduled, missing, obstructed, sparse, switched or in conflict is left to its own target.
bool UpdatedWhole(const VexorStatusItem& item) {
    if (!item.Versioned || item.NodeKind != kNodeFolder || item.Depth != kDepthInfinity ||
        item.TreeConflicted)
        return false;
    if (item.NodeStatus != kStatusNormal && item.NodeStatus != kStatusModified)
        return false;
    return std::strlen(item.Text) <= kSwitchedColumn || item.Text[kSwitchedColumn] != 'S';
}

class WholeFolders final : public IVexorStatusReader {
public:
    explicit WholeFolders(const CStr& root) : root_(root) {}

    HRESULT Item(const VexorStatusItem& item) override {
        try {
            if (item.NodeKind != kNodeFolder || !UpdatedWhole(item))
                return S_OK;
            const size_t length = root_.size();
            if (std::strncmp(item.Path, root_.c_str(), length) != 0)
                return S_OK;
            if (item.Path[length] == '\0')
                rootWhole_ = true;
            else if (item.Path[length] == '/' && item.Path[length + 1] != '\0')
                whole_.emplace(item.Path + length + 1);
            return S_OK;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    std::set<CStr> Reached() const {
        std::set<CStr> reached;
        if (!rootWhole_)
            return reached;
        for (const CStr& folder : whole_) {
            // Every folder between root and this one must be updated whole as well.
            bool chain = true;
            for (size_t slash = folder.find('/'); chain && slash != std::string::npos;
                 slash = folder.find('/', slash + 1))
                chain = whole_.count(CStr(folder.substr(0, slash))) != 0;
            if (chain)
                reached.insert(folder);
        }
        return reached;
    }

private:
    const CStr root_;
    bool rootWhole_ = false;
    std::set<CStr> whole_;
};

} // namespace

std::set<CStr> FoldersUpdatedWithRoot(IVexorClient* client, const CStr& root) {
    IVexorStatusWalkPtr walk(client);
    if (!walk || root.IsEmpty())
        return {};
    WholeFolders reader(root);
    // Only folders are judged: a walk of folders alone leaves the many files unread.
    if (FAILED(walk->WalkVersioned(ToBstr(root.c_str()), VARIANT_TRUE, &reader)))
        return {};
    return reader.Reached();
}

namespace {

// Runs read on a thread of its own, joined into COM's multithreaded apartment for its length.
template <class Read> auto OnOwnThread(Read read) {
    return std::async(std::launch::async, [read] {
        const HRESULT init = com::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        auto answer = read();
        if (SUCCEEDED(init))
            com::CoUninitialize();
        return answer;
    });
}

} // namespace

std::future<std::set<CStr>> FoldersUpdatedWithRootBeside(const CStr& root) {
    return OnOwnThread([root] {
        // Only a local read: the client asks nobody for credentials.
        IVexorClientPtr own = CreateVexorClient();
        return own ? FoldersUpdatedWithRoot(own, root) : std::set<CStr>();
    });
}

std::future<bool> NothingLeftOutBeside(const CStr& root) {
    return OnOwnThread([root] {
        IVexorClientPtr own = CreateVexorClient();
        IVexorStatusWalkPtr walk(own);
        VARIANT_BOOL found = VARIANT_TRUE;
        return walk && !root.IsEmpty() && SUCCEEDED(walk->FindLeftOut(ToBstr(root.c_str()), &found)) &&
               found == VARIANT_FALSE;
    });
}
