// Check-in: one commit of all files with the commit message, the check-out lists brought up to
// date, and the locks of this working copy either taken again (kept checked out) or released.
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/operations/file_work.h"
#include "provider/operations/renamed_folder.h"
#include "provider/session/change_queues.h"
#include "provider/session/checkout_list.h"
#include "provider/session/folder_groups.h"
#include "provider/session/putting_back.h"
#include "provider/session/vexor_calls.h"

namespace {

constexpr size_t kLockColumn = 5;

// The files of groups whose status text has 'K' in the lock column (locked by this working copy),
// after a status fetch from the server; each folder is forgotten afterwards when `forget` is set.
CStrList LockedHere(COrbelCvs& session, const FolderGroups& groups, bool forget) {
    CStrList locked;
    for (const auto& [folder, files] : groups) {
        CLockHolder hold(ProviderLock);
        session.FetchStatus(folder.c_str(), true, false);
        WithOpenCallCache(session, [&](CSessionCache& cache) {
            for (const GroupedFile& file : files) {
                CStr text;
                if (CachedStatusText(cache, folder, file.Name, text) &&
                    StatusColumn(text, kLockColumn) == 'K')
                    locked.push_back(JoinPath(folder, file.Name));
            }
            if (forget)
                cache.ForgetPath(folder);
        });
    }
    return locked;
}

// Moving an item that had been moved here on, or back, leaves nothing under the name it had: the
// rename's check-in names that name, which has nothing to commit beside the others. Names that are
// all gone stay, for the commit to refuse; so do they beside an item added without history (what a
// rename of an addition never committed leaves), which the person has not chosen to commit.
CStrList WithoutNamesLeftNowhere(IVexorClient* client, const CStrList& paths) {
    CStrList kept;
    for (const CStr& path : paths)
        if (!IsLeftNowhere(client, path))
            kept.push_back(path);
    if (kept.empty() || kept.size() == paths.size())
        return paths;
    for (const CStr& path : kept)
        if (IsAddedWithoutHistory(client, path))
            return paths;
    return kept;
}

} // namespace

bool COrbelCvs::Checkin(const CStrList& paths, const char* comment, bool keepCheckedOut, bool updateFirst) {
    FolderGroups groups;
    GroupFilesByFolder(paths, groups);

    CStr message;
    if (!CommitMessageFor(*this, comment, message))
        return false;
    const bool restoreWritable = OptionText(*this, "/SVN/CHECKOUTREADONLY", "1") == "0";

    for (const auto& group : groups) {
        if (!IsControlled(group.first.c_str())) {
            SetLastErrorText(Tr("Trying to checkin files in not controlled folder"));
            return false;
        }
    }

    try {
        const CStrList lockedHere = LockedHere(*this, groups, false);
        if (updateFirst && !Get(paths, nullptr))
            return false;

        ClientWork work(Client);
        CStrList committed;
        for (const auto& [folder, files] : groups) {
            ForgetFolder(*this, folder);
            for (const GroupedFile& file : files)
                committed.push_back(JoinPath(folder, file.Name));
        }
        for (const CStr& path : WithoutNamesLeftNowhere(work.Client, committed))
            work.Add(path);
        CheckVexor(work->Commit(work.List, ToBstr(message.c_str()), VARIANT_FALSE, VARIANT_FALSE));
        work.Clear();
        // The commit stands whatever the person presses now: the list and the locks follow it.
        const PuttingBack finishing;

        // Entered once the commit went through: a failed commit leaves the files as they were.
        if (restoreWritable)
            for (const CStr& path : committed)
                QueueReadOnlyRestore(path);

        for (const auto& [folder, files] : groups)
            UpdateCheckoutList(work.Client, folder, files, keepCheckedOut, nullptr);

        if (keepCheckedOut) {
            for (const CStr& path : lockedHere)
                work.Add(path);
            CheckVexor(work->Lock(work.List, ToBstr(Tr("Keep checked out")), VARIANT_FALSE));
            work.Clear();
            return true;
        }
        const CStrList stillLocked = LockedHere(*this, groups, true);
        if (!stillLocked.empty()) {
            for (const CStr& path : stillLocked)
                work.Add(path);
            CheckVexor(work->Unlock(work.List, VARIANT_FALSE));
            work.Clear();
        }
    } catch (const com::_com_error& error) {
        return ClientFailed(error);
    }
    return true;
}

bool COrbelCvs::Commit(const CStrList& paths, const char* message, bool flag1, bool flag2) {
    try {
        ClientWork work(Client);
        for (const CStr& path : paths)
            work.Add(path);
        CheckVexor(work->Commit(work.List, ToBstr(message != nullptr ? message : ""),
                                flag1 ? VARIANT_TRUE : VARIANT_FALSE, flag2 ? VARIANT_TRUE : VARIANT_FALSE));
    } catch (const com::_com_error& error) {
        return ClientFailed(error);
    }
    return true;
}
