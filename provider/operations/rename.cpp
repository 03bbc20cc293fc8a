// Rename: one versioned file moved to a new name in the working copy with its history; the
// check-in that follows commits the move.
#include "provider/core/filepath.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/operations/file_work.h"
#include "provider/session/vexor_calls.h"

bool COrbelCvs::Rename(const char* oldPath, const char* newPath) {
    const CStr from(oldPath != nullptr ? oldPath : "");
    const CStr to(newPath != nullptr ? newPath : "");
    Output->WriteStatus((CStr(Tr("Renamed")) + "  " + from + "  " + Tr("to") + "  " + to).c_str());

    const CStr fromFolder = CFilePath(from).GetFolder();
    const CStr toFolder = CFilePath(to).GetFolder();
    if (!EnsureControlled(fromFolder.c_str(), false, false)) {
        SetLastErrorText(Tr("Trying to rename files in not controlled folder"));
        return false;
    }
    if (!EnsureControlled(toFolder.c_str(), true, false)) {
        SetLastErrorText(Tr("Target directory is not source controlled"));
        return false;
    }
    CStr message;
    if (!CommitMessageFor(*this, nullptr, message))
        return false;

    try {
        ClientWork work(Client);
        IVexorStringListPtr destinations = OneTextList(to);
        work.Add(from);
        CheckVexor(work->Move(work.List, destinations, VARIANT_TRUE, ToBstr("")));
    } catch (const com::_com_error& error) {
        return ClientFailed(error);
    }
    WithOpenCallCache(*this, [&](CSessionCache& cache) {
        cache.ForgetPath(fromFolder);
        cache.ForgetPath(toFolder);
    });
    return true;
}
