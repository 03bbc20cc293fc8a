/*
 * Hands the core the session part's functions through registration calls, so the core can reach
 * them as callbacks. std::call_once lets one caller register while concurrent ones wait for it to
 * finish, and later calls do nothing.
 */
#include "provider/session/session.h"

#include "provider/core/export_names.h"
#include "provider/core/known_paths_seam.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/session_values_lookup.h"
#include "provider/core/wc_turn_seam.h"
#include "provider/session/change_queues.h"
#include "provider/session/known_modules.h"
#include "provider/session/project_record.h"
#include "provider/session/wc_turns.h"

#include <mutex>

void InstallSessionPart() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterSharedTableReset(&ClearChangeQueues);
        RegisterSharedTableReset(&ClearKnownModules);
        RegisterSharedTableReset(&ResetProjectTables);
        SetKnownPathRename(&MoveKnownPath);
        SetSessionValuesLookup(&OpenCallSessionValues);
        SetWorkingCopyTurnHook(&TakeTurnsOfPaths);
        SetFolderCachesHook([](IKwScc& session, const CStrList& paths, bool forGet) {
            // The cast is not checked at run time: the hook relies on each session it gets being a
            // COrbelCvs.
            return static_cast<COrbelCvs&>(session).LoadFolderCaches(paths, forGet);
        });
    });
}
