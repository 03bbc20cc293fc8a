/*
 * Gives read access to notifications through COM: one object per notification and a list over such
 * objects. The two are made separately, a caller first wrapping each notification with
 * MakeNotifyInfo and then passing the collected pointers to MakeNotifyList. Neither changes after
 * construction, so their getters take no lock.
 */
#include "components/vexor/results/out.h"
#include "components/vexor/results/results.h"

namespace vexor {

namespace {

class NotifyInfo final : public com::Object<com::DispatchImpl<IVexorNotifyInfo>> {
public:
    explicit NotifyInfo(NotifyData data) : d_(std::move(data)) {}

    HRESULT Path(BSTR* path) override { return GiveText(path, d_.path); }
    HRESULT Action(LONG* action) override { return GiveValue(action, d_.action); }
    HRESULT Kind(LONG* kind) override { return GiveValue(kind, d_.kind); }
    HRESULT ContentState(LONG* state) override { return GiveValue(state, d_.contentState); }
    HRESULT PropState(LONG* state) override { return GiveValue(state, d_.propState); }
    HRESULT LockState(LONG* state) override { return GiveValue(state, d_.lockState); }
    HRESULT Revision(LONG* revision) override { return GiveValue(revision, d_.revision); }
    HRESULT MimeType(BSTR* type) override { return GiveText(type, d_.mimeType); }
    HRESULT ErrorCode(LONG* code) override { return GiveValue(code, d_.errorCode); }
    HRESULT ErrorText(BSTR* text) override { return GiveText(text, d_.errorText); }

private:
    const NotifyData d_;
};

class NotifyList final : public com::Object<com::DispatchImpl<IVexorNotifyList>> {
public:
    // Takes over references to finished objects, not raw data as LogList does, so a notification
    // in the list may also be held elsewhere.
    explicit NotifyList(std::vector<com::_com_ptr_t<IVexorNotifyInfo>> items) : items_(std::move(items)) {}

    HRESULT Item(LONG index, IVexorNotifyInfo** info) override {
        // Turns the caller's 1-based index into a vector position: in a list of three, 3 becomes
        // 2, while 0 and 4 become -1.
        long at = IndexOf(index, items_.size());
        if (at < 0) {
            // Clears the output before failing, so that a caller who overlooks the error does not
            // use a stale pointer.
            if (info != nullptr)
                *info = nullptr;
            return com::ReportError(DISP_E_BADINDEX, "Notification index outside the list", "Vexor",
                                    com::uuidof<IVexorNotifyList>());
        }
        // The caller gets a reference of its own and may keep the notification after releasing the
        // list.
        return GiveInterface(info, items_[static_cast<std::size_t>(at)]);
    }
    HRESULT Count(LONG* count) override { return GiveValue(count, items_.size()); }

private:
    const std::vector<com::_com_ptr_t<IVexorNotifyInfo>> items_;
};

} // namespace

com::_com_ptr_t<IVexorNotifyInfo> MakeNotifyInfo(NotifyData data) {
    return com::_com_ptr_t<IVexorNotifyInfo>(com::MakeObject<NotifyInfo>(std::move(data)));
}

com::_com_ptr_t<IVexorNotifyList> MakeNotifyList(std::vector<com::_com_ptr_t<IVexorNotifyInfo>> items) {
    return com::_com_ptr_t<IVexorNotifyList>(com::MakeObject<NotifyList>(std::move(items)));
}

} // namespace vexor
