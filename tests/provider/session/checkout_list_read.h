// A folder's check-out list read the way the status query finds it: through the working copy's root.
#pragma once

#include "provider/session/checkout_list.h"

// The names of a folder's list; an unversioned folder, a missing list and one that cannot be read
// give none (and false).
inline bool ReadCheckoutList(IVexorClient* client, const CStr& folder, CheckoutNameSet& names) {
    const CStr list = CheckoutListFileOf(client, folder);
    return !list.empty() && ReadCheckoutListFile(list, names) == CheckoutListRead::Read;
}
