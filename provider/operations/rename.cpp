// Rename: one versioned file moved to a new name in the working copy with its history; the
// check-in that follows commits the move.
#include "provider/core/filepath.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/core/url_name.h"
#include "platform/win/files.h"
#include "provider/operations/file_work.h"
#include "provider/operations/rename_revision.h"
#include "provider/operations/renamed_folder.h"
#include "provider/session/checkout_list.h"
#include "provider/session/putting_back.h"
#include "provider/session/url_text.h"
#include "provider/session/versioned_folder.h"
#include "provider/session/vexor_calls.h"

namespace {

// The folders, from the top down, that stand between toFolder (included) and the nearest folder of
// the old path's working copy, when they are on disk and the repository has none of them yet: they
// are added in the working copy, so that the commit of the move brings them along with its own
// message. Empty when toFolder is versioned, or when the folders must come from elsewhere.
CStrList FoldersToAdd(COrbelCvs& session, const CStr& fromFolder, const CStr& toFolder) {
    CStrList levels;
    CStr at = CFilePath(toFolder).GetPath();
    while (!IsVersionedFolder(session.Client, at)) {
        const CFilePath level(at);
        if (!level.Exists() || !level.IsFolder())
            return {};
        levels.insert(levels.begin(), at);
        const CStr parent = level.GetFolder();
        if (parent.empty() || parent == at)
            return {};
        at = parent;
    }
    if (levels.empty())
        return {};
    CStr root;
    CStr fromRoot;
    if (!FindWorkingCopyRoot(session.Client, at, root) ||
        !FindWorkingCopyRoot(session.Client, fromFolder, fromRoot) || root != fromRoot)
        return {};
    CStr url;
    if (!session.UrlOfWorkingCopyPath(at.c_str(), url))
        return {};
    const CStr top = ReadableUrl(url) + "/" + UrlPathOfName(CFilePath(levels.front()).GetName());
    if (session.IsUrlDirectory(top.c_str()))
        return {};
    return levels;
}

// While it lives, the notifications of these paths are not written: the commit that follows the
// rename reports them (the old path's deletion, the added folders).
class QuietNotifications {
public:
    QuietNotifications(COrbelCvs& session, CStrList paths) : Session(session), Paths(std::move(paths)) {
        CLockHolder hold(Session.NotifyRootLock);
        for (const CStr& path : Paths)
            Session.QuietNotifyPaths.insert(CFilePath(path).GetPath());
    }
    ~QuietNotifications() {
        CLockHolder hold(Session.NotifyRootLock);
        for (const CStr& path : Paths)
            Session.QuietNotifyPaths.erase(CFilePath(path).GetPath());
    }
    QuietNotifications(const QuietNotifications&) = delete;
    QuietNotifications& operator=(const QuietNotifications&) = delete;

private:
    COrbelCvs& Session;
    CStrList Paths;
};

// The environment puts the file under the old name before the rename. With the pair given the
// wrong way round (the old name outside version control, the new one a versioned file), or a move
// to the new name already scheduled, the file the working copy holds under the new name, edits and
// all, would be left under the old one: a failed rename puts it back.
void PutBackWhereTheWorkingCopyHoldsIt(IVexorClient* sessionClient, const CStr& from, const CStr& to) {
    const PuttingBack whole;
    try {
        IVexorClientPtr client(sessionClient);
        if (client && !CFilePath(to).Exists() && IsOnDiskWhereTheWorkingCopyHoldsNothing(client, from) &&
            IsVersionedAndMissing(client, to))
            win::MoveFileA(from.c_str(), to.c_str());
    } catch (const com::_com_error&) {
        // The rename's own failure is the one reported; the file stays where it is.
    }
}

bool RenameInWorkingCopy(COrbelCvs& session, const CStr& from, const CStr& to) {
    session.Output->WriteStatus((CStr(Tr("Renamed")) + "  " + from + "  " + Tr("to") + "  " + to).c_str());

    const CStr fromFolder = CFilePath(from).GetFolder();
    const CStr toFolder = CFilePath(to).GetFolder();
    if (!session.EnsureControlled(fromFolder.c_str(), false, false)) {
        SetLastErrorText(Tr("Trying to rename files in not controlled folder"));
        return false;
    }
    const CStrList newFolders = FoldersToAdd(session, fromFolder, toFolder);
    if (newFolders.empty() && !session.EnsureControlled(toFolder.c_str(), true, false)) {
        SetLastErrorText(Tr("Target directory is not source controlled"));
        return false;
    }
    CStr message;
    if (!CommitMessageFor(session, nullptr, message))
        return false;
    // The repository takes the move of a folder only at one revision with nothing newer waiting,
    // and the working copy makes a copy instead of a move of a folder at several.
    if (IsVersionedFolder(session.Client, from) && !BringToOneRevision(session, from))
        return false;

    try {
        CStrList quiet = newFolders;
        quiet.push_back(from);
        QuietNotifications quietSteps(session, quiet);
        ClientWork work(session.Client);
        if (!newFolders.empty()) {
            work.Add(toFolder);
            CheckVexor(work->Add(work.List, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE));
            work.Clear();
        }
        IVexorStringListPtr destinations = OneTextList(to);
        work.Add(from);
        try {
            CheckVexor(work->Move(work.List, destinations, VARIANT_TRUE, ToBstr("")));
        } catch (const com::_com_error&) {
            // The added folders go back to what they were; the move's failure is the one reported.
            if (!newFolders.empty()) {
                const PuttingBack whole;
                work.Clear();
                for (auto folder = newFolders.rbegin(); folder != newFolders.rend(); ++folder)
                    work.Add(*folder);
                work->Revert(work.List, VARIANT_FALSE);
            }
            throw;
        }
    } catch (const com::_com_error& error) {
        return ClientFailed(error);
    }
    WithOpenCallCache(session, [&](CSessionCache& cache) {
        cache.ForgetPath(fromFolder);
        cache.ForgetPath(toFolder);
        if (!newFolders.empty())
            cache.ForgetPath(CFilePath(newFolders.front()).GetFolder());
    });
    return true;
}

} // namespace

bool COrbelCvs::Rename(const char* oldPath, const char* newPath) {
    const CStr from(oldPath != nullptr ? oldPath : "");
    const CStr to(newPath != nullptr ? newPath : "");
    if (RenameInWorkingCopy(*this, from, to))
        return true;
    PutBackWhereTheWorkingCopyHoldsIt(Client, from, to);
    return false;
}
