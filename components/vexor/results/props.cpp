/*
 * Exposes property lists as COM objects: an outer list reached by 1-based index, and for each path
 * a set whose name and value pairs are read one after another. A set is read by calling First and
 * then Next until S_FALSE comes back. The read position lives in the set itself, so all holders of
 * one set share it and a First by one of them rewinds the others.
 */
#include "components/vexor/results/out.h"
#include "components/vexor/results/results.h"

#include <mutex>

namespace vexor {

namespace {

class PropSet final : public com::Object<com::DispatchImpl<IVexorPropSet>> {
public:
    explicit PropSet(PropSetData data) : d_(std::move(data)) {}

    HRESULT Path(BSTR* path) override { return GiveText(path, d_.path); }
    HRESULT Count(LONG* count) override { return GiveValue(count, d_.properties.size()); }
    HRESULT First(BSTR* name, BSTR* value) override {
        // Held across the rewind and the read, so that another thread's Next cannot slip in
        // between and take the first pair.
        std::lock_guard lock(mutex_);
        next_ = 0;
        return GiveNext(name, value);
    }
    HRESULT Next(BSTR* name, BSTR* value) override {
        std::lock_guard lock(mutex_);
        return GiveNext(name, value);
    }

private:
    // Expects mutex_ to be held by the caller; it must not lock it itself, as std::mutex is not
    // recursive.
    HRESULT GiveNext(BSTR* name, BSTR* value) {
        if (name == nullptr || value == nullptr)
            return E_POINTER;
        // The end is S_FALSE, which SUCCEEDED counts as success, so readers must compare with it.
        // With two properties, First and one Next give pairs, and further Next calls land here
        // until First rewinds.
        if (next_ >= d_.properties.size()) {
            *name = nullptr;
            *value = nullptr;
            return S_FALSE;
        }
        const auto& [n, v] = d_.properties[next_++];
        GiveText(name, n);
        return GiveText(value, v);
    }

    const PropSetData d_;
    std::mutex mutex_;
    std::size_t next_ = 0;
};

class PropList final : public com::Object<com::DispatchImpl<IVexorPropList>> {
public:
    explicit PropList(std::vector<PropSetData> sets) {
        for (PropSetData& s : sets)
            items_.push_back(com::MakeObject<PropSet>(std::move(s)));
    }

    HRESULT Count(LONG* count) override { return GiveValue(count, items_.size()); }
    HRESULT Item(LONG index, IVexorPropSet** set) override {
        long at = IndexOf(index, items_.size());
        if (at < 0) {
            if (set != nullptr)
                *set = nullptr;
            return com::ReportError(DISP_E_BADINDEX, "Property list index outside the list", "Vexor",
                                    com::uuidof<IVexorPropList>());
        }
        return GiveInterface(set, items_[static_cast<std::size_t>(at)]);
    }

private:
    std::vector<com::_com_ptr_t<IVexorPropSet>> items_;
};

} // namespace

com::_com_ptr_t<IVexorPropList> MakePropList(std::vector<PropSetData> sets) {
    return com::_com_ptr_t<IVexorPropList>(com::MakeObject<PropList>(std::move(sets)));
}

} // namespace vexor
