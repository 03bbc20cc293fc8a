/*
 * Implements a list of strings that callers can create themselves, through the class registration,
 * or receive filled from MakeStringList. Each method locks the one mutex for its own duration
 * only, so a loop over Count and Item can still see the list change between calls.
 */
#include "components/vexor/results/out.h"
#include "components/vexor/results/results.h"

#include <mutex>

namespace vexor {

namespace {

// Callers fill lists on one thread and hand them to a call; the lock only keeps a list that is
// shared by mistake from being torn.
class StringList final : public com::Object<com::DispatchImpl<IVexorStringList>> {
public:
    // Starts empty, to be filled with Add.
    StringList() = default;
    explicit StringList(std::vector<std::string> items) : items_(std::move(items)) {}

    HRESULT Item(LONG index, BSTR* value) override {
        std::lock_guard lock(mutex_);
        long at = IndexOf(index, items_.size());
        if (at < 0) {
            if (value != nullptr)
                *value = nullptr;
            // Index 4 in a list of three reads "String list index 4 is outside 1..3"; an empty
            // list reads "1..0". The size is read under the lock, so it matches the failed check.
            return com::ReportError(DISP_E_BADINDEX,
                                    ("String list index " + std::to_string(index) + " is outside 1.." +
                                     std::to_string(items_.size()))
                                        .c_str(),
                                    "Vexor.StringList", com::uuidof<IVexorStringList>());
        }
        return GiveText(value, items_[static_cast<std::size_t>(at)]);
    }
    HRESULT Count(LONG* count) override {
        std::lock_guard lock(mutex_);
        return GiveValue(count, items_.size());
    }
    HRESULT Add(BSTR value) override {
        std::lock_guard lock(mutex_);
        // Stores a string of the list's own, so the caller keeps ownership of the BSTR.
        items_.push_back(com::StringFromBstr(value));
        return S_OK;
    }
    HRESULT Clear() override {
        std::lock_guard lock(mutex_);
        items_.clear();
        return S_OK;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> items_;
};

// Its constructor runs during static initialisation and ties the class id and name to the function
// that makes a list.
com::ClassRegistration registration(CLSID_VexorStringList, "Vexor.StringList", com::CreateObject<StringList>);

} // namespace

com::_com_ptr_t<IVexorStringList> MakeStringList(std::vector<std::string> items) {
    return com::_com_ptr_t<IVexorStringList>(com::MakeObject<StringList>(std::move(items)));
}

} // namespace vexor
