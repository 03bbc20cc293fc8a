/*
 * Holds the result of a status call as COM objects and finds entries by path. Status turns the
 * reported data into entry objects in one table, then makes a path list, a map from path to text
 * and a map from path to entry; both maps share the table, which stays alive as long as one of
 * them does. The table is filled before the maps get it and its entries and keys stay fixed from
 * then on. What is costly and seldom asked for, the working-copy entry and its joined URL, is made
 * on first request under a once_flag.
 */
#include "components/vexor/results/out.h"
#include "components/vexor/results/results.h"

#include "components/common/pool.h"

#include <svn_path.h>

#include <atomic>
#include <cctype>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>

namespace vexor {

namespace {

class WcEntryObject final : public com::Object<com::DispatchImpl<IVexorWcEntry>> {
public:
    explicit WcEntryObject(WcEntryData data) : d_(std::move(data)) {}

    HRESULT Path(BSTR* path) override { return GiveText(path, d_.path); }
    HRESULT Url(BSTR* url) override {
        try {
            // Builds the URL a single time even if several threads ask at once. If the lambda
            // throws, call_once leaves the flag unset and the next caller tries again.
            std::call_once(urlMade_, [this] {
                // A URL that was given wins, and without a root there is nothing to join, so url_
                // may end up empty. An empty relpath means the repository root itself.
                if (!d_.url.empty() || d_.repositoryRoot.empty())
                    url_ = d_.url;
                else if (d_.reposRelpath.empty())
                    url_ = d_.repositoryRoot.str();
                else
                    url_ = JoinedUrl(d_.repositoryRoot.str(), d_.reposRelpath);
            });
        } catch (const std::bad_alloc&) {
            // The exception must not cross the COM boundary, so it becomes a result code with the
            // output cleared.
            if (url != nullptr)
                *url = nullptr;
            return E_OUTOFMEMORY;
        }
        return GiveText(url, url_);
    }
    HRESULT Kind(LONG* kind) override { return GiveValue(kind, d_.kind); }
    HRESULT Revision(LONG* revision) override { return GiveValue(revision, d_.revision); }
    HRESULT RepositoryRoot(BSTR* url) override { return GiveText(url, d_.repositoryRoot.str()); }
    HRESULT RepositoryUuid(BSTR* uuid) override { return GiveText(uuid, d_.repositoryUuid.str()); }
    HRESULT CommittedAuthor(BSTR* author) override { return GiveText(author, d_.committedAuthor); }
    HRESULT CommittedDate(BSTR* date) override { return GiveText(date, d_.committedDate.str()); }
    // An entry without a lock answers the three lock getters with an empty text and S_OK, not with
    // an error.
    HRESULT LockToken(BSTR* token) override { return GiveText(token, d_.lock ? d_.lock->token : ""); }
    HRESULT LockOwner(BSTR* owner) override { return GiveText(owner, d_.lock ? d_.lock->owner : ""); }
    HRESULT LockComment(BSTR* comment) override { return GiveText(comment, d_.lock ? d_.lock->comment : ""); }
    HRESULT Depth(LONG* depth) override { return GiveValue(depth, d_.depth); }
    // Gives the revision of the last change, while Revision gives the one the item is at.
    HRESULT Revision2(LONG* revision) override { return GiveValue(revision, d_.changedRevision); }

private:
    // The component is URI-encoded as it is added: "trunk/a b.c" adds "/trunk/a%20b.c" to the
    // root. The result lives in the local pool, and the returned string copies it before the pool
    // goes.
    static std::string JoinedUrl(const std::string& root, const std::string& relpath) {
        components::Pool pool(nullptr);
        return svn_path_url_add_component2(root.c_str(), relpath.c_str(), pool);
    }

    const WcEntryData d_;
    std::once_flag urlMade_;
    std::string url_;
};

class StatusEntry final : public com::Object<com::DispatchImpl<IVexorStatusEntry2>> {
public:
    // The lock objects are made here from copies, because the LockData may be shared with the
    // working-copy entry. Without a lock the pointers stay null, and Lock and RepositoryLock then
    // hand out null with S_OK.
    explicit StatusEntry(StatusEntryData data) : d_(std::move(data)) {
        if (d_.lock)
            lock_ = MakeLockInfo(*d_.lock);
        if (d_.repositoryLock)
            reposLock_ = MakeLockInfo(*d_.repositoryLock);
    }

    HRESULT Path(BSTR* path) override { return GiveText(path, d_.path); }
    HRESULT WcEntry(IVexorWcEntry** entry) override {
        // Made when first asked for: most readers of a status never ask.
        try {
            // This is the one place that touches d_.wc after construction, so the once_flag alone
            // keeps concurrent readers apart.
            std::call_once(wcMade_, [this] {
                if (d_.wc) {
                    // The entry's path is the status entry's own, kept once.
                    if (d_.wc->path.empty())
                        d_.wc->path = d_.path;
                    wc_ = com::MakeObject<WcEntryObject>(std::move(*d_.wc));
                }
                // Drops the moved-from remains; from here on wc_ alone tells whether there is a
                // working-copy entry, null meaning none.
                d_.wc.reset();
            });
        } catch (const std::bad_alloc&) {
            if (entry != nullptr)
                *entry = nullptr;
            return E_OUTOFMEMORY;
        }
        return GiveInterface(entry, wc_);
    }
    HRESULT NodeStatus(LONG* status) override { return GiveValue(status, d_.nodeStatus); }
    HRESULT TextStatus(LONG* status) override { return GiveValue(status, d_.textStatus); }
    HRESULT PropStatus(LONG* status) override { return GiveValue(status, d_.propStatus); }
    HRESULT Versioned(VARIANT_BOOL* versioned) override { return GiveFlag(versioned, d_.versioned); }
    HRESULT Conflicted(VARIANT_BOOL* conflicted) override { return GiveFlag(conflicted, d_.conflicted); }
    HRESULT Copied(VARIANT_BOOL* copied) override { return GiveFlag(copied, d_.copied); }
    HRESULT Switched(VARIANT_BOOL* switched) override { return GiveFlag(switched, d_.switched); }
    HRESULT Lock(IVexorLockInfo** lock) override { return GiveInterface(lock, lock_); }
    HRESULT RepositoryLock(IVexorLockInfo** lock) override { return GiveInterface(lock, reposLock_); }
    // Despite its name this is the node status in the repository, not a file or folder kind.
    HRESULT Kind(LONG* kind) override { return GiveValue(kind, d_.reposNodeStatus); }
    HRESULT TextStatusInRepository(LONG* status) override { return GiveValue(status, d_.reposTextStatus); }
    HRESULT PropStatusInRepository(LONG* status) override { return GiveValue(status, d_.reposPropStatus); }
    HRESULT RepositoryRevision(LONG* revision) override { return GiveValue(revision, d_.reposRevision); }
    HRESULT RepositoryAuthor(BSTR* author) override { return GiveText(author, d_.reposAuthor); }
    HRESULT Changelist(BSTR* name) override { return GiveText(name, d_.changelist); }
    HRESULT FileSize(LONGLONG* size) override { return GiveValue(size, d_.fileSize); }
    HRESULT Revision(LONG* revision) override { return GiveValue(revision, d_.revision); }

    // Text and PathText return references into this object, valid while it lives; the table's keys
    // rely on PathText never changing.
    const std::string& Text() const { return d_.text; }
    const std::string& PathText() const { return d_.path; }

private:
    // Its working-copy part stays in it until that object is made; nothing else changes.
    StatusEntryData d_;
    std::once_flag wcMade_;
    com::_com_ptr_t<IVexorWcEntry> wc_;
    com::_com_ptr_t<IVexorLockInfo> lock_, reposLock_;
};

// The entries of one status call, shared by the two maps. Keys view the entries' own paths.
struct StatusTable {
    std::vector<com::_com_ptr_t<StatusEntry>> entries;
    // Hashed: the paths of a large tree share long beginnings, which an ordered map compares
    // again at every step.
    std::unordered_map<std::string_view, std::size_t> byPath;
    // The entry found last: a reader mostly asks the text and then the entry of one path.
    mutable std::atomic<std::size_t> last{0};

    // Works byte by byte. The cast to unsigned char is required, since tolower is undefined for
    // negative values other than EOF, which bytes above 127 can be where char is signed.
    static std::string Folded(std::string_view path) {
        std::string folded(path);
        for (char& c : folded)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return folded;
    }

    // Relaxed order is enough: the index is a mere hint, checked by Find before use, and the
    // entries it points to do not change.
    const StatusEntry* Found(std::size_t index) const {
        last.store(index, std::memory_order_relaxed);
        return entries[index];
    }

    // Exact first; then with "\" as "/" and no trailing "/"; then ignoring letter case.
    const StatusEntry* Find(std::string_view path) const {
        // The size check matters for an empty table, where last is still 0. Another thread may
        // have moved the hint, which only costs the hash lookup below.
        if (const std::size_t at = last.load(std::memory_order_relaxed);
            at < entries.size() && entries[at]->PathText() == path)
            return entries[at];
        if (auto it = byPath.find(path); it != byPath.end())
            return Found(it->second);
        // For example "wc\src\" becomes "wc/src". A lone "/" is kept, as the loop below stops at
        // one character.
        std::string p(path);
        for (char& c : p)
            if (c == '\\')
                c = '/';
        while (p.size() > 1 && p.back() == '/')
            p.pop_back();
        if (auto it = byPath.find(p); it != byPath.end())
            return Found(it->second);
        // Of two or more spellings, the first in the order of their texts.
        std::string folded = Folded(p);
        const std::string_view* first = nullptr;
        std::size_t firstIndex = 0;
        // Walks the whole table, since the hash knows only exact spellings, and folds a key only
        // if it could still become the first. Asked for "WC/A.C" with "wc/a.c" and "wc/A.c"
        // present, it picks "wc/A.c", because "A" sorts before "a"; the choice does not depend on
        // hash order.
        for (const auto& [key, index] : byPath)
            if ((first == nullptr || key < *first) && Folded(key) == folded) {
                first = &key;
                firstIndex = index;
            }
        return first != nullptr ? Found(firstIndex) : nullptr;
    }
};

// The text of a BSTR as it stands, without a copy.
std::string_view ViewOf(BSTR text) {
    // The length comes from the BSTR, so embedded zeros count as text. The view is good only as
    // long as the BSTR; null reads as an empty path.
    return text == nullptr ? std::string_view() : std::string_view(text, com::SysStringLen(text));
}

// Shared by both maps; iid names the interface the error is reported for. The message is a
// temporary that lasts until ReportError returns.
HRESULT NotReported(BSTR path, REFIID iid) {
    return com::ReportError(E_INVALIDARG,
                            ("No status was reported for \"" + com::StringFromBstr(path) + "\"").c_str(),
                            "Vexor", iid);
}

class StatusTextMap final : public com::Object<com::DispatchImpl<IVexorStatusTextMap>> {
public:
    explicit StatusTextMap(std::shared_ptr<const StatusTable> table) : table_(std::move(table)) {}

    HRESULT Count(LONG* count) override { return GiveValue(count, table_->entries.size()); }
    HRESULT Item(BSTR path, BSTR* text) override {
        const StatusEntry* entry = table_->Find(ViewOf(path));
        if (entry == nullptr) {
            if (text != nullptr)
                *text = nullptr;
            return NotReported(path, com::uuidof<IVexorStatusTextMap>());
        }
        return GiveText(text, entry->Text());
    }

private:
    std::shared_ptr<const StatusTable> table_;
};

class StatusEntryMap final : public com::Object<com::DispatchImpl<IVexorStatusEntryMap>> {
public:
    explicit StatusEntryMap(std::shared_ptr<const StatusTable> table) : table_(std::move(table)) {}

    HRESULT Count(LONG* count) override { return GiveValue(count, table_->entries.size()); }
    HRESULT Item(BSTR path, IVexorStatusEntry** entry) override {
        const StatusEntry* found = table_->Find(ViewOf(path));
        if (found == nullptr) {
            if (entry != nullptr)
                *entry = nullptr;
            return NotReported(path, com::uuidof<IVexorStatusEntryMap>());
        }
        // The table is const to its readers, but handing out an interface means calling AddRef,
        // which is not const, hence the const_cast. The static_cast picks the interface type the
        // output expects.
        return GiveInterface(entry, static_cast<IVexorStatusEntry*>(const_cast<StatusEntry*>(found)));
    }

private:
    std::shared_ptr<const StatusTable> table_;
};

class Status final : public com::Object<com::DispatchImpl<IVexorStatus>> {
public:
    Status(std::deque<StatusEntryData> data, LONG revision) : revision_(revision) {
        auto table = std::make_shared<StatusTable>();
        table->entries.reserve(data.size());
        std::vector<std::string> paths;
        paths.reserve(data.size());
        for (StatusEntryData& d : data) {
            // Entries are dropped here before anything is stored, so the path list, the table and
            // both Count results agree.
            if (table->byPath.count(d.path) != 0)
                continue; // an external's root is reported from both sides: the first report stands
            // Copied before d is moved from on the next line.
            paths.push_back(d.path);
            auto entry = com::MakeObject<StatusEntry>(std::move(d));
            // The key must view the path inside the new object, not the one in d, which has been
            // moved away. The object is on the heap, so the view holds when the vector's pointers
            // move.
            table->byPath.emplace(entry->PathText(), table->entries.size());
            table->entries.push_back(std::move(entry));
        }
        paths_ = MakeStringList(std::move(paths));
        texts_ = com::MakeObject<StatusTextMap>(table);
        entries_ = com::MakeObject<StatusEntryMap>(table);
    }

    HRESULT Paths(IVexorStringList** paths) override { return GiveInterface(paths, paths_); }
    HRESULT Texts(IVexorStatusTextMap** texts) override { return GiveInterface(texts, texts_); }
    HRESULT Entries(IVexorStatusEntryMap** entries) override { return GiveInterface(entries, entries_); }
    HRESULT Revision(LONG* revision) override { return GiveValue(revision, revision_); }

private:
    LONG revision_;
    com::_com_ptr_t<IVexorStringList> paths_;
    com::_com_ptr_t<IVexorStatusTextMap> texts_;
    com::_com_ptr_t<IVexorStatusEntryMap> entries_;
};

} // namespace

com::_com_ptr_t<IVexorStatus> MakeStatus(std::deque<StatusEntryData> entries, LONG revision) {
    return com::_com_ptr_t<IVexorStatus>(com::MakeObject<Status>(std::move(entries), revision));
}

} // namespace vexor
