/*
 * Serves working-copy records through a COM list that hands out all fields of a record in one call
 * instead of an object per record. MakeWcRecordList moves the records in, and they stay constant,
 * so reads need no lock.
 */
#include "components/vexor/results/out.h"
#include "components/vexor/results/results.h"

namespace vexor {

namespace {

// Implements its interface directly, without the DispatchImpl that LogList and PropList use.
class WcRecordList final : public com::Object<IVexorWcRecordList> {
public:
    explicit WcRecordList(std::vector<WcRecordData> records) : records_(std::move(records)) {}

    HRESULT Count(LONG* count) override { return GiveValue(count, records_.size()); }
    HRESULT Item(LONG index, BSTR* path, LONG* kind, LONG* changedRevision, VARIANT_BOOL* added,
                 BSTR* value) override {
        // Checked before any output is written, so a null among them leaves the others untouched.
        if (path == nullptr || kind == nullptr || changedRevision == nullptr || added == nullptr ||
            value == nullptr)
            return E_POINTER;
        *path = nullptr;
        *value = nullptr;
        long at = IndexOf(index, records_.size());
        // By now path and value are null, while kind, changedRevision and added keep the caller's
        // values.
        if (at < 0)
            return com::ReportError(DISP_E_BADINDEX,
                                    ("Record index " + std::to_string(index) + " is outside 1.." +
                                     std::to_string(records_.size()))
                                        .c_str(),
                                    "Vexor.WcRecordList", com::uuidof<IVexorWcRecordList>());
        const WcRecordData& record = records_[static_cast<std::size_t>(at)];
        *kind = record.kind;
        *changedRevision = record.changedRevision;
        *added = record.added ? VARIANT_TRUE : VARIANT_FALSE;
        HRESULT hr = GiveText(path, record.path);
        // If the path could not be given, value stays null from above and the first error is
        // returned.
        return SUCCEEDED(hr) ? GiveText(value, record.value) : hr;
    }

private:
    const std::vector<WcRecordData> records_;
};

} // namespace

com::_com_ptr_t<IVexorWcRecordList> MakeWcRecordList(std::vector<WcRecordData> records) {
    return com::_com_ptr_t<IVexorWcRecordList>(com::MakeObject<WcRecordList>(std::move(records)));
}

} // namespace vexor
