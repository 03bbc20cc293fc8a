// Remove: files deleted in the repository in one commit. Each file is moved aside first so the
// deletion never touches it; afterwards it is deleted for good or comes back unversioned, and when
// anything fails it comes back as it was, with nothing left scheduled.
#include "platform/win/files.h"
#include "platform/win/thread_exit.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/operations/file_work.h"
#include "provider/operations/rename_revision.h"
#include "provider/session/folder_groups.h"
#include "provider/session/putting_back.h"
#include "provider/session/versioned_folder.h"
#include "provider/session/vexor_calls.h"

#include <optional>

namespace {

constexpr const char* kAsideSuffix = "_temp_removed_by_svn";

struct MovedAside {
    CStr Path;
    CStr Aside;
};

void MoveBack(const std::vector<MovedAside>& moved) {
    for (const MovedAside& file : moved)
        win::MoveFileA(file.Aside.c_str(), file.Path.c_str());
}

// The scheduled deletions undone in the working copy's records, those of a folder's items with it;
// the files are still aside.
void Unschedule(ClientWork& work) {
    IVexorKeepLocalPtr keepLocal(work.Client);
    if (!keepLocal || FAILED(keepLocal->RevertKeepLocal(work.List, VARIANT_TRUE)))
        com::SetErrorInfo(0, nullptr);
}

} // namespace

ZARNIK_PASSES_THREAD_EXIT bool COrbelCvs::Remove(const CStrList& paths, const char* comment,
                                                 bool deleteLocalCopies) {
    FolderGroups groups;
    GroupFilesByFolder(paths, groups);

    CStr message;
    if (!CommitMessageFor(*this, comment, message))
        return false;
    Get(paths, nullptr);
    // The repository deletes a folder only when it stands at one revision with nothing newer
    // waiting; a check-in inside it leaves it at several.
    for (const CStr& path : paths)
        if (IsVersionedFolder(Client, path) && !BringToOneRevision(*this, path))
            return false;

    std::vector<MovedAside> moved;
    std::optional<ClientWork> work;
    bool scheduled = false;
    auto rollBack = [&] {
        const PuttingBack whole;
        if (scheduled && work)
            Unschedule(*work);
        MoveBack(moved);
        return false;
    };

    try {
        work.emplace(Client);
        for (const auto& [folder, files] : groups) {
            if (!IsControlled(folder.c_str())) {
                SetLastErrorText(Tr("Trying to remove files in not controlled folder"));
                return rollBack();
            }
            ForgetFolder(*this, folder);
            WriteStatusLine(*this, "Removing files in: ", folder);
            for (const GroupedFile& file : files) {
                const CStr path = JoinPath(folder, file.Name);
                const CStr aside = path + kAsideSuffix;
                if (win::MoveFileA(path.c_str(), aside.c_str()))
                    moved.push_back({path, aside});
                work->Add(path);
            }
        }
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorDescription(error));
        return rollBack();
    } catch (abi::__forced_unwind&) {
        // The environment ended the thread: the files set aside go back on its way out.
        rollBack();
        throw;
    } catch (...) {
        return rollBack();
    }

    try {
        // A file that could not be moved aside stays on disk: the deletion keeps local items.
        IVexorKeepLocalPtr keepLocal(work->Client);
        if (!keepLocal)
            com::_com_issue_error(E_NOINTERFACE);
        scheduled = true;
        CheckVexor(keepLocal->DeleteKeepLocal(work->List, VARIANT_FALSE));
        CheckVexor((*work)->Commit(work->List, ToBstr(message.c_str()), VARIANT_FALSE, VARIANT_FALSE));
        scheduled = false;
        work->Clear();
    } catch (const com::_com_error& error) {
        ClientFailed(error);
        return rollBack();
    } catch (abi::__forced_unwind&) {
        rollBack();
        throw;
    }

    for (const MovedAside& file : moved) {
        if (deleteLocalCopies)
            win::DeleteFileA(file.Aside.c_str());
        else
            win::MoveFileA(file.Aside.c_str(), file.Path.c_str());
    }
    return true;
}
