// The next changed file for SccGetEvents.
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/session/change_queues.h"

bool COrbelCvs::GetNextEvent(CStr& path, LONG* status, LONG* remaining) {
    CLockHolder hold(ProviderLock);
    CStr next;
    LONG left = 0;
    // The path leaves the queue as it is handed out, whatever its status: a file whose flags come
    // out 0 would otherwise be handed out for ever.
    if (!TakeNextChangedPath(next, left))
        return false;
    LONG flags = 0;
    QueryInfo(next.c_str(), &flags, false);
    path = next;
    if (status != nullptr)
        *status = flags;
    if (remaining != nullptr)
        *remaining = static_cast<LONG>(ChangedPathQueue.size());
    return true;
}
