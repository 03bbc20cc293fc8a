/*
 * Turns finished blame data into the COM objects a caller reads. MakeBlameList moves the records
 * into a list, whose constructor wraps each one in an object of its own, in the same order. Count
 * and Item then read a vector that no longer changes.
 */
#include "components/vexor/results/out.h"
#include "components/vexor/results/results.h"

namespace vexor {

namespace {

class BlameLine final : public com::Object<com::DispatchImpl<IVexorBlameLine>> {
public:
    explicit BlameLine(BlameLineData data) : d_(std::move(data)) {}

    HRESULT LineNumber(LONG* line) override { return GiveValue(line, d_.line); }
    HRESULT Revision(LONG* revision) override { return GiveValue(revision, d_.revision); }
    HRESULT Author(BSTR* author) override { return GiveText(author, d_.author); }
    HRESULT Date(BSTR* date) override { return GiveText(date, d_.date); }
    HRESULT Text(BSTR* text) override { return GiveText(text, d_.text); }

private:
    const BlameLineData d_;
};

class BlameList final : public com::Object<com::DispatchImpl<IVexorBlameList>> {
public:
    explicit BlameList(std::vector<BlameLineData> lines) {
        // The reference is not const so that each record's strings can be moved out; the vector
        // was taken by value, so what is left behind is the constructor's own.
        for (BlameLineData& l : lines)
            items_.push_back(com::MakeObject<BlameLine>(std::move(l)));
    }

    HRESULT Count(LONG* count) override { return GiveValue(count, items_.size()); }
    HRESULT Item(LONG index, IVexorBlameLine** line) override {
        long at = IndexOf(index, items_.size());
        // Must come before the cast below: -1 as a size_t would be a huge subscript.
        if (at < 0) {
            if (line != nullptr)
                *line = nullptr;
            return com::ReportError(DISP_E_BADINDEX, "Blame line index outside the list", "Vexor",
                                    com::uuidof<IVexorBlameList>());
        }
        return GiveInterface(line, items_[static_cast<std::size_t>(at)]);
    }

private:
    std::vector<com::_com_ptr_t<IVexorBlameLine>> items_;
};

} // namespace

com::_com_ptr_t<IVexorBlameList> MakeBlameList(std::vector<BlameLineData> lines) {
    return com::_com_ptr_t<IVexorBlameList>(com::MakeObject<BlameList>(std::move(lines)));
}

} // namespace vexor
