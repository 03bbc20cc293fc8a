// The file operation exports.
#include "platform/win/files.h"
#include "provider/core/advanced_get_options.h"
#include "provider/core/export_names.h"
#include "provider/core/ikwscc.h"
#include "provider/core/known_paths_seam.h"
#include "provider/core/normalize_comment.h"
#include "provider/core/offline_gate.h"
#include "provider/core/process_state.h"
#include "provider/core/remembered_options.h"
#include "provider/core/scc_frame.h"

#include "scc/scc.h"

#include <vector>

namespace {

constexpr ExportFrameInfo kGet{"SccGet", 791, true, true};
constexpr ExportFrameInfo kCheckout{"SccCheckout", 815, true, true};
constexpr ExportFrameInfo kCheckin{"SccCheckin", 843, true, true};
constexpr ExportFrameInfo kUncheckout{"SccUncheckout", 867, true, true};
constexpr ExportFrameInfo kAdd{"SccAdd", 895, true, true};
constexpr ExportFrameInfo kRemove{"SccRemove", 924, true, true};
constexpr ExportFrameInfo kRename{"SccRename", 962, true, true};
constexpr ExportFrameInfo kRemoveDir{"SccRemoveDir", 2126, true, true};
constexpr ExportFrameInfo kBackgroundGet{"SccBackgroundGet", 1764, false, true};

// The get of SccGet and SccBackgroundGet after the gate. owner null: remembered options that have
// grown old are not used and nothing is asked.
SCCRTN GetWork(IKwScc& session, HWND owner, LONG count, LPCSTR* names, LONG options, LPCMDOPTS record) {
    CStr revision = "HEAD";
    CAdvancedGetOptions remembered;
    session.AddRef();
    bool accepted = RememberedOptionsQuestion(owner, &session, remembered);
    if (accepted)
        revision = remembered.Revision;
    // Set on every get, with "HEAD" when nothing was remembered or accepted, so that a revision
    // set by an earlier get does not carry over. It precedes both branches because folder gets and
    // file gets alike depend on it.
    CheckOperation(session.SetRevision(revision));
    // Here the names are folders. They are fetched one after the other as the environment spelled
    // them, and the option record is not looked at.
    if ((options & SCC_GET_ALL) != 0) {
        for (const CStr& folder : NamesFromEnvironment(count, names))
            CheckOperation(session.GetFolder(folder.c_str(), (options & SCC_GET_RECURSIVE) != 0));
        return SCC_OK;
    }
    // Only the record SccGetCommandOptions handed out is trusted; any other pointer is ignored.
    const CAdvancedGetOptions* passed = accepted ? &remembered : nullptr;
    // The shared record takes precedence over remembered options. The test compares addresses
    // only, so the contents of a foreign pointer are never read.
    if (record != nullptr && record == static_cast<LPCMDOPTS>(&SharedGetOptions))
        passed = &SharedGetOptions;
    // Actions 1 to 4 of a record hand the work over to another operation, which is no get.
    const bool plainGet = passed == nullptr || passed->Action < 1 || passed->Action > 4;
    CheckOperation(session.Get(CanonicalNames(session, count, names, true, plainGet), passed));
    return SCC_OK;
}

// The names an export changes, for the frame to take their working copies' turns.
ChangedPaths Names(LONG count, const LPCSTR* names) {
    // Only the count and the pointer are stored. The array is read when the returned function is
    // called, so it must stay valid until then, and a bad array fails at that moment and not here.
    return [count, names] { return NamesFromEnvironment(count, names); };
}

// The old and the new name of a rename.
ChangedPaths Both(LPCSTR oldName, LPCSTR newName) {
    return [oldName, newName] {
        // Built inside the function because an array local to Both would be gone by the time of
        // the call. A null name in either place fails in NamesFromEnvironment.
        const LPCSTR both[] = {oldName, newName};
        return NamesFromEnvironment(2, both);
    };
}

} // namespace

extern "C" {

SCC_EXPORT SCCRTN SccGet(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames, LONG fOptions,
                         LPCMDOPTS pvOptions) {
    return RunFullFrame(kGet, pvContext, hWnd, Names(nFiles, lpFileNames), [&](IKwScc& session) {
        if (!OfflineGate(session))
            return SCC_E_NONSPECIFICERROR;
        return GetWork(session, hWnd, nFiles, lpFileNames, fOptions, pvOptions);
    });
}

// Has no window to ask in and no option record, so it passes null for both. Remembered options
// apply only while they are fresh, and the shared record is never used.
SCC_EXPORT SCCRTN SccBackgroundGet(LPVOID pvContext, LONG nFiles, LPCSTR* lpFileNames, LONG dwFlags, LONG) {
    return RunPlainFrame(kBackgroundGet, pvContext, Names(nFiles, lpFileNames), [&](IKwScc& session) {
        if (!OfflineGate(session))
            return SCC_E_NONSPECIFICERROR;
        return GetWork(session, nullptr, nFiles, lpFileNames, dwFlags, nullptr);
    });
}

// Unlike the get and check-in, this does not go through the offline gate, and the comment is
// passed on as received instead of through NormalizeComment.
SCC_EXPORT SCCRTN SccCheckout(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames, LPCSTR lpComment,
                              LONG, LPCMDOPTS) {
    return RunFullFrame(kCheckout, pvContext, hWnd, Names(nFiles, lpFileNames), [&](IKwScc& session) {
        CheckOperation(session.Checkout(CanonicalNames(session, nFiles, lpFileNames, false), lpComment));
        return SCC_OK;
    });
}

SCC_EXPORT SCCRTN SccCheckin(LPVOID pvContext, HWND hWnd, LONG nFiles, LPSTR* lpFileNames, LPCSTR lpComment,
                             LONG fOptions, LPCMDOPTS) {
    // The casts only add const to the strings, to fit the helpers, which read the names and do not
    // write to them.
    return RunFullFrame(
        kCheckin, pvContext, hWnd, Names(nFiles, const_cast<LPCSTR*>(lpFileNames)), [&](IKwScc& session) {
            if (!OfflineGate(session))
                return SCC_E_NONSPECIFICERROR;
            CStrList names = CanonicalNames(session, nFiles, const_cast<LPCSTR*>(lpFileNames), false);
            CheckOperation(session.Checkin(names, NormalizeComment(lpComment).c_str(),
                                           (fOptions & SCC_KEEP_CHECKEDOUT) != 0, true));
            return SCC_OK;
        });
}

SCC_EXPORT SCCRTN SccUncheckout(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames, LONG,
                                LPCMDOPTS) {
    return RunFullFrame(kUncheckout, pvContext, hWnd, Names(nFiles, lpFileNames), [&](IKwScc& session) {
        CheckOperation(session.Uncheckout(CanonicalNames(session, nFiles, lpFileNames, false)));
        return SCC_OK;
    });
}

SCC_EXPORT SCCRTN SccAdd(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames, LPCSTR lpComment,
                         LONG* pfOptions, LPCMDOPTS pvOptions) {
    return RunFullFrame(kAdd, pvContext, hWnd, Names(nFiles, lpFileNames), [&](IKwScc& session) {
        CStrList names = CanonicalNames(session, nFiles, lpFileNames, false);
        // Keeps one flag per name. With a null pfOptions they are all zero; otherwise the
        // environment's array must hold as many elements as there are names. The size comes from
        // the list, so a negative count reads nothing.
        std::vector<LONG> flags(names.size(), 0);
        if (pfOptions != nullptr)
            flags.assign(pfOptions, pfOptions + names.size());
        CheckOperation(session.Add(names, flags, NormalizeComment(lpComment).c_str(), pvOptions));
        return SCC_OK;
    });
}

SCC_EXPORT SCCRTN SccRemove(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames, LPCSTR lpComment,
                            LONG fOptions, LPCMDOPTS) {
    return RunFullFrame(kRemove, pvContext, hWnd, Names(nFiles, lpFileNames), [&](IKwScc& session) {
        if (!OfflineGate(session))
            return SCC_E_NONSPECIFICERROR;
        CStrList names = CanonicalNames(session, nFiles, lpFileNames, true);
        // Only the lowest bit of the options counts: 1 and 3 pass true, 2 passes false.
        CheckOperation(session.Remove(names, NormalizeComment(lpComment).c_str(), (fOptions & 1) != 0));
        return SCC_OK;
    });
}

SCC_EXPORT SCCRTN SccRename(LPVOID pvContext, HWND hWnd, LPCSTR lpFileName, LPCSTR lpNewName) {
    return RunFullFrame(kRename, pvContext, hWnd, Both(lpFileName, lpNewName), [&](IKwScc& session) {
        if (!OfflineGate(session))
            return SCC_E_NONSPECIFICERROR;
        LPCSTR both[] = {lpFileName, lpNewName};
        // Checks both names before the disk is touched, so a null name fails with the file still
        // where the environment put it.
        CStrList names = NamesFromEnvironment(2, both);
        // The environment has renamed the file already; the move in the working copy needs it
        // under its old name. Whether it was there to move is not the question here.
        win::MoveFileA(lpNewName, lpFileName);
        CStr oldPath = names[0];
        CStr newPath = names[1];
        // Done only after the move on disk, which uses the environment's spelling. The working
        // copy calls and the known paths below all get forward slashes.
        oldPath.Replace('\\', '/');
        newPath.Replace('\\', '/');
        CheckOperation(session.Rename(oldPath.c_str(), newPath.c_str()));
        {
            // The known paths change only after the rename has succeeded. The block ends before
            // the check-in, so the process-wide lock is not held while the repository is
            // contacted.
            CLockHolder hold(ProviderLock);
            RenameKnownPath(oldPath, newPath);
        }
        // Both names are committed together because Subversion records a move as a deletion of the
        // old path and an addition of the new one.
        CheckOperation(session.Checkin({oldPath, newPath}, "", false, false));
        return SCC_OK;
    });
}

SCC_EXPORT SCCRTN SccRemoveDir(LPVOID pvContext, HWND hWnd, LONG nDirs, LPCSTR* lpDirNames, LPCSTR lpComment,
                               LONG, LPCMDOPTS) {
    return RunFullFrame(kRemoveDir, pvContext, hWnd, Names(nDirs, lpDirNames), [&](IKwScc& session) {
        // The folders go through the same respelling as file names, with the listing fetched even
        // for those that still exist on disk.
        CStrList folders = CanonicalNames(session, nDirs, lpDirNames, true);
        CheckOperation(session.RemoveDir(folders, NormalizeComment(lpComment).c_str()));
        return SCC_OK;
    });
}

} // extern "C"
