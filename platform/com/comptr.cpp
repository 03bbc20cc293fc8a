/*
 * Tells whether two interface pointers belong to one COM object.
 */
#include "platform/com/comptr.h"

namespace com {

bool IsSameObject(IUnknown* a, IUnknown* b) noexcept {
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    // Pointers to different interfaces of one object may differ; only its IUnknown pointer
    // identifies it.
    IUnknown* ua = nullptr;
    IUnknown* ub = nullptr;
    bool same = SUCCEEDED(a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ua))) &&
                SUCCEEDED(b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ub))) && ua == ub;
    if (ua != nullptr)
        ua->Release();
    if (ub != nullptr)
        ub->Release();
    return same;
}

} // namespace com
