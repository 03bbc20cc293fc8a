/*
 * Serves the gathered facts about items as COM objects. MakeInfoList moves the records into a
 * list, which at once makes one entry object per record, in the same order. An entry keeps its
 * record as plain data and answers its getters from it; the lock is the exception, being an object
 * of its own that is made with the entry.
 */
#include "components/vexor/results/out.h"
#include "components/vexor/results/results.h"

namespace vexor {

namespace {

class InfoEntry final : public com::Object<com::DispatchImpl<IVexorInfoEntry>> {
public:
    explicit InfoEntry(InfoData data) : d_(std::move(data)) {
        // The lock is optional, so it is tested before it is dereferenced; without one, lock_
        // stays null. The test reads d_, not the parameter, whose contents have already been moved
        // away.
        if (d_.lock)
            lock_ = MakeLockInfo(*d_.lock);
    }

    HRESULT Url(BSTR* url) override { return GiveText(url, d_.url); }
    HRESULT RepositoryRoot(BSTR* url) override { return GiveText(url, d_.repositoryRoot); }
    HRESULT RepositoryUuid(BSTR* uuid) override { return GiveText(uuid, d_.repositoryUuid); }
    HRESULT Path(BSTR* path) override { return GiveText(path, d_.path); }
    HRESULT LastChangedAuthor(BSTR* author) override { return GiveText(author, d_.lastChangedAuthor); }
    HRESULT LastChangedDate(BSTR* date) override { return GiveText(date, d_.lastChangedDate); }
    HRESULT Schedule(BSTR* schedule) override { return GiveText(schedule, d_.schedule); }
    HRESULT CopyFromUrl(BSTR* url) override { return GiveText(url, d_.copyFromUrl); }
    HRESULT Checksum(BSTR* checksum) override { return GiveText(checksum, d_.checksum); }
    HRESULT Changelist(BSTR* name) override { return GiveText(name, d_.changelist); }
    HRESULT Revision(LONG* revision) override { return GiveValue(revision, d_.revision); }
    HRESULT LastChangedRevision(LONG* revision) override {
        return GiveValue(revision, d_.lastChangedRevision);
    }
    HRESULT CopyFromRevision(LONG* revision) override { return GiveValue(revision, d_.copyFromRevision); }
    HRESULT HasWcInfo(VARIANT_BOOL* has) override { return GiveFlag(has, d_.hasWcInfo); }
    HRESULT Size(LONGLONG* size) override { return GiveValue(size, d_.size); }
    HRESULT LastChangedTime(LONGLONG* time) override { return GiveValue(time, d_.lastChangedTime); }
    HRESULT TextTime(LONGLONG* time) override { return GiveValue(time, d_.textTime); }
    HRESULT Kind(LONG* kind) override { return GiveValue(kind, d_.kind); }
    HRESULT WorkingCopyRoot(BSTR* path) override { return GiveText(path, d_.workingCopyRoot); }
    // Each call passes on the one object made in the constructor, or the null pointer of an item
    // that has no lock.
    HRESULT Lock(IVexorLockInfo** lock) override { return GiveInterface(lock, lock_); }

private:
    // Const, so the getters keep giving the same answers for the entry's whole life, and the lock
    // data can only be read from it, not moved out.
    const InfoData d_;
    com::_com_ptr_t<IVexorLockInfo> lock_;
};

class InfoList final : public com::Object<com::DispatchImpl<IVexorInfoList>> {
public:
    explicit InfoList(std::vector<InfoData> entries) {
        for (InfoData& e : entries)
            items_.push_back(com::MakeObject<InfoEntry>(std::move(e)));
    }

    HRESULT Count(LONG* count) override { return GiveValue(count, items_.size()); }
    HRESULT Item(LONG index, IVexorInfoEntry** entry) override {
        long at = IndexOf(index, items_.size());
        // With three entries, a position that passes this test is 0, 1 or 2. A negative one has to
        // leave here, before the cast to an unsigned subscript.
        if (at < 0) {
            // The caller's pointer is cleared on failure so that it holds no stale entry, and is
            // tested first because this path may be reached with a null one.
            if (entry != nullptr)
                *entry = nullptr;
            return com::ReportError(DISP_E_BADINDEX, "Info index outside the list", "Vexor",
                                    com::uuidof<IVexorInfoList>());
        }
        return GiveInterface(entry, items_[static_cast<std::size_t>(at)]);
    }

private:
    std::vector<com::_com_ptr_t<IVexorInfoEntry>> items_;
};

} // namespace

com::_com_ptr_t<IVexorInfoList> MakeInfoList(std::vector<InfoData> entries) {
    return com::_com_ptr_t<IVexorInfoList>(com::MakeObject<InfoList>(std::move(entries)));
}

} // namespace vexor
