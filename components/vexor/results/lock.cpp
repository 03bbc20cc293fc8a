/*
 * Wraps the data of one lock as a COM object whose getters hand out BSTR copies of its texts.
 * MakeLockInfo moves the data in and nothing changes it afterwards, so the getters need no mutex.
 */
#include "components/vexor/results/out.h"
#include "components/vexor/results/results.h"

namespace vexor {

namespace {

class LockInfo final : public com::Object<com::DispatchImpl<IVexorLockInfo>> {
public:
    explicit LockInfo(LockData data) : d_(std::move(data)) {}

    HRESULT Path(BSTR* path) override { return GiveText(path, d_.path); }
    HRESULT Token(BSTR* token) override { return GiveText(token, d_.token); }
    HRESULT Owner(BSTR* owner) override { return GiveText(owner, d_.owner); }
    HRESULT Comment(BSTR* comment) override { return GiveText(comment, d_.comment); }
    HRESULT CreationDate(BSTR* date) override { return GiveText(date, d_.created); }
    HRESULT ExpirationDate(BSTR* date) override { return GiveText(date, d_.expires); }
    // One line from owner, creation date and comment, empty parts left out: "ann", "May 1" and
    // "fix" give "ann, May 1: fix", while a comment alone gives ": fix".
    HRESULT Text(BSTR* text) override {
        std::string t = d_.owner;
        if (!d_.created.empty())
            t += (t.empty() ? "" : ", ") + d_.created;
        if (!d_.comment.empty())
            t += ": " + d_.comment;
        return GiveText(text, t);
    }

private:
    const LockData d_;
};

} // namespace

com::_com_ptr_t<IVexorLockInfo> MakeLockInfo(LockData data) {
    return com::_com_ptr_t<IVexorLockInfo>(com::MakeObject<LockInfo>(std::move(data)));
}

} // namespace vexor
