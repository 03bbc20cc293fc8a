/*
 * Turns the entries of a log into COM objects: a list holding one object per entry, each of which
 * answers for its own changed paths by index. MakeLogList makes them all up front by moving the
 * data through, so later calls only read. Both kinds of index count from 1, and one outside the
 * range is reported as DISP_E_BADINDEX.
 */
#include "components/vexor/results/out.h"
#include "components/vexor/results/results.h"

namespace vexor {

namespace {

class LogEntry final : public com::Object<com::DispatchImpl<IVexorLogEntry>> {
public:
    explicit LogEntry(LogEntryData data) : d_(std::move(data)) {}

    HRESULT Revision(LONG* revision) override { return GiveValue(revision, d_.revision); }
    HRESULT Date(BSTR* date) override { return GiveText(date, d_.date); }
    HRESULT Author(BSTR* author) override { return GiveText(author, d_.author); }
    HRESULT Message(BSTR* message) override { return GiveText(message, d_.message); }
    HRESULT ChangedPathCount(LONG* count) override { return GiveValue(count, d_.changedPaths.size()); }
    HRESULT ChangedPath(LONG index, BSTR* path, BSTR* action, BSTR* copyFromPath,
                        LONG* copyFromRevision) override {
        // All four outputs are required, and the check has to come first because the texts are
        // nulled through these pointers before the index is looked at.
        if (path == nullptr || action == nullptr || copyFromPath == nullptr || copyFromRevision == nullptr)
            return E_POINTER;
        *path = *action = *copyFromPath = nullptr;
        long at = IndexOf(index, d_.changedPaths.size());
        // On a bad index the three texts are already null, while copyFromRevision keeps what the
        // caller had in it. With two paths, 1 and 2 pass; 0 and 3 end here.
        if (at < 0)
            return com::ReportError(DISP_E_BADINDEX, "Changed path index outside the list", "Vexor",
                                    com::uuidof<IVexorLogEntry>());
        const ChangedPathData& c = d_.changedPaths[static_cast<std::size_t>(at)];
        GiveText(path, c.path);
        GiveText(action, c.action);
        GiveText(copyFromPath, c.copyFromPath);
        *copyFromRevision = c.copyFromRevision;
        return S_OK;
    }

private:
    const LogEntryData d_;
};

class LogList final : public com::Object<com::DispatchImpl<IVexorLogList>> {
public:
    explicit LogList(std::vector<LogEntryData> entries) {
        // Taken by non-const reference so that the texts of each entry move into its object
        // instead of being copied.
        for (LogEntryData& e : entries)
            items_.push_back(com::MakeObject<LogEntry>(std::move(e)));
    }

    HRESULT Count(LONG* count) override { return GiveValue(count, items_.size()); }
    HRESULT Item(LONG index, IVexorLogEntry** entry) override {
        long at = IndexOf(index, items_.size());
        if (at < 0) {
            // The bad index is the error told even when entry is null; with a good index
            // GiveInterface answers a null entry with E_POINTER.
            if (entry != nullptr)
                *entry = nullptr;
            return com::ReportError(DISP_E_BADINDEX, "Log index outside the list", "Vexor",
                                    com::uuidof<IVexorLogList>());
        }
        return GiveInterface(entry, items_[static_cast<std::size_t>(at)]);
    }

private:
    std::vector<com::_com_ptr_t<IVexorLogEntry>> items_;
};

} // namespace

com::_com_ptr_t<IVexorLogList> MakeLogList(std::vector<LogEntryData> entries) {
    return com::_com_ptr_t<IVexorLogList>(com::MakeObject<LogList>(std::move(entries)));
}

} // namespace vexor
