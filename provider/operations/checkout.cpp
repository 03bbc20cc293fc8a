// Check-out: per file a reserved check-out (locked in the repository) or a concurrent one (only
// recorded), files brought up to date first where the settings and the files' properties ask.
#include "platform/ui/xmsgbox.h"
#include "platform/win/files.h"
#include "provider/core/filepath.h"
#include "provider/core/message_box.h"
#include "provider/core/offline_gate.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/operations/file_work.h"
#include "provider/session/checkout_list.h"
#include "provider/session/folder_groups.h"
#include "provider/session/vexor_calls.h"

#include <set>
#include <string>

namespace {

// Turns a list of paths into check-outs, one folder at a time. A first pass over all folders reads
// status through the session cache and refuses the whole call if a file is locked elsewhere,
// before anything is changed. The second pass restores missing files, reads properties to decide
// which files to lock and which to update, then updates, locks and records, in that order. An
// earlier step that fails keeps the later ones from running for that folder and for those after
// it.
constexpr size_t kLockColumn = 5;

// Answered "In this session": local files are deleted without asking until the library goes.
bool RemoveLocalFilesThisSession = false;

CStr PropertyOf(ClientWork& work, const CStr& path, const char* name) {
    BSTR raw = nullptr;
    CheckVexor(
        work->PropGet(ToBstr(path.c_str()), ToBstr(name), ToBstr(""), ToBstr(""), VARIANT_FALSE, &raw));
    // Takes the string over without copying it, so it is freed on return, after FromBstr has read
    // it.
    com::_bstr_t held(raw, false);
    return FromBstr(raw);
}

bool Exists(const CStr& path) {
    return CFilePath(path).Exists();
}

// Deletes the modified files among those about to be updated, so that the update brings them back
// in the repository's state. Only files of the update list go: any other modified file would be
// deleted and never brought back.
bool DeleteModifiedBeforeUpdate(COrbelCvs& session, const CStr& folder, const CStrList& update) {
    WriteStatusLine(session, "Deleting files in: ", folder);
    CLockHolder hold(ProviderLock);
    // Checkout may have restored files since its own status pass, so the modified state is read
    // after a new fetch.
    session.FetchStatus(folder.c_str(), false, false);
    bool ok = true;
    for (auto it = update.rbegin(); it != update.rend() && ok; ++it) {
        const CFilePath file(*it);
        bool modified = false;
        WithOpenCallCache(session, [&](CSessionCache& cache) {
            CStr text;
            // A file without a cached status counts as unmodified and is kept.
            modified = CachedStatusText(cache, folder, file.GetName(), text) && StatusColumn(text, 0) == 'M';
        });
        if (!modified)
            continue;
        // The attributes are reset first because Windows refuses to delete a read-only file.
        if (!win::SetFileAttributesA(it->c_str(), FILE_ATTRIBUTE_NORMAL) || !win::DeleteFileA(it->c_str())) {
            SetLastErrorText(Tr("Cannot delete local file"));
            ok = false;
            break;
        }
        WriteStatusLine(session, "File deleted: ", *it);
    }
    return ok;
}

} // namespace

// False means that modified files stay and the check-out goes on; it does not cancel the
// operation. With the option off, that is the result without a question.
bool COrbelCvs::ConfirmRemoveLocalFiles() {
    if (!OptionOn(*this, "/SVN/REMOVELOCFILEBEFORECHECKOUT", "0"))
        return false;
    HWND owner = nullptr;
    GetParentWindow(owner);
    XMSGBOXPARAMS params;
    params.customButtons = Tr("At this time\nIn this session\nForever");
    // Straight to the kit: test mode does not silence this question.
    const int answer = XMessageBox(owner, Tr("Local files will be removed, are you sure want to do this?"),
                                   Tr("Question"), MB_ICONQUESTION, &params);
    switch (answer) {
    case IDCUSTOM1:
        return true;
    case IDCUSTOM2:
        RemoveLocalFilesThisSession = true;
        return true;
    case IDCUSTOM3:
        SetOption("/SVN/REMOVELOCFILEBEFORECHECKOUT_4EVR", "1");
        return true;
    default:
        return false;
    }
}

bool COrbelCvs::Checkout(const CStrList& paths, const char*) {
    const bool reserveAll = OptionOn(*this, "/SVN/RESERVEDCHECKOUT", "0");
    const bool reserveBinary = OptionOn(*this, "/SVN/RESERVEDBINARY", "1");
    const bool updateAll = OptionOn(*this, "/SVN/UPDATECHECKOUT", "0");
    const bool updateBinary = OptionOn(*this, "/SVN/UPDATEBINARYCHECKOUT", "1");

    FolderGroups groups;
    GroupFilesByFolder(paths, groups);

    // Nothing changes while a file is locked in another working copy. A file this working copy
    // holds locked already is not locked again (the repository would refuse it as locked). A file
    // scheduled for addition has nothing in the repository yet to lock or bring up to date: being
    // added is its whole check-out until its first commit.
    std::set<CStr> lockedHere;
    // These two sets span all folders and so hold joined paths; needsLock, binary and reserve are
    // rebuilt per folder and hold bare names.
    std::set<CStr> scheduledForAddition;
    for (const auto& [folder, files] : groups) {
        bool lockedElsewhere = false;
        // Held over both the fetch and the reading of the cache, and released at the end of each
        // folder's turn.
        CLockHolder hold(ProviderLock);
        FetchStatus(folder.c_str(), true, false);
        WithOpenCallCache(*this, [&](CSessionCache& cache) {
            for (const GroupedFile& file : files) {
                CStr text;
                if (!CachedStatusText(cache, folder, file.Name, text))
                    continue;
                // Columns count from zero: in "M    K", column 0 is 'M' and column 5 is 'K', a
                // modified file locked by this working copy.
                if (StatusColumn(text, kLockColumn) == 'O')
                    lockedElsewhere = true;
                else if (StatusColumn(text, kLockColumn) == 'K')
                    lockedHere.insert(JoinPath(folder, file.Name));
                if (StatusColumn(text, 0) == 'A')
                    scheduledForAddition.insert(JoinPath(folder, file.Name));
            }
        });
        if (lockedElsewhere) {
            SetLastErrorText(Tr("One or more files is locked!"));
            return false;
        }
    }

    try {
        ClientWork work(Client);
        bool deletionAllowed =
            RemoveLocalFilesThisSession || OptionOn(*this, "/SVN/REMOVELOCFILEBEFORECHECKOUT_4EVR", "0");
        // The MIME type is read only where it can change the outcome. With reserveAll on,
        // updateAll off and updateBinary off, both halves are false and the second property call
        // is saved.
        const bool binaryTest = (reserveBinary && !reserveAll) || (!updateAll && updateBinary);

        for (const auto& [folder, files] : groups) {
            ForgetFolder(*this, folder);
            if (!IsControlled(folder.c_str())) {
                SetLastErrorText(Tr("Trying to checkout files in not controlled folder"));
                return false;
            }

            for (const GroupedFile& file : files)
                if (!Exists(JoinPath(folder, file.Name)))
                    work.Add(JoinPath(folder, file.Name));
            if (!work.Empty()) {
                CheckVexor(work->Restore(work.List, VARIANT_FALSE));
                // The same list serves the Lock call below; left filled, it would have the
                // restored files locked too.
                work.Clear();
            }

            const auto added = [&](const GroupedFile& file) {
                return scheduledForAddition.count(JoinPath(folder, file.Name)) != 0;
            };
            std::set<CStr> needsLock;
            std::set<CStr> binary;
            // With both options on, every file not scheduled for addition is locked and updated
            // anyway, so no property is read.
            if (!(reserveAll && updateAll)) {
                for (const GroupedFile& file : files) {
                    if (added(file))
                        continue;
                    const CStr path = JoinPath(folder, file.Name);
                    // A file with this property is both reserved and updated whatever its type, so
                    // its MIME type is not looked at.
                    if (PropertyOf(work, path, "svn:needs-lock").find('*') != std::string::npos)
                        needsLock.insert(file.Name);
                    else if (binaryTest &&
                             PropertyOf(work, path, "svn:mime-type").find("application/octet-stream") !=
                                 std::string::npos)
                        binary.insert(file.Name);
                }
            }

            std::set<CStr> reserve;
            CStrList update;
            for (const GroupedFile& file : files) {
                if (added(file))
                    continue;
                const bool isNeedsLock = needsLock.count(file.Name) != 0;
                const bool isBinary = binary.count(file.Name) != 0;
                // With reserveAll and updateAll off and both binary options on, a binary file
                // enters both sets, while a text file without svn:needs-lock enters neither and is
                // checked out concurrently.
                if (reserveAll || isNeedsLock || (reserveBinary && isBinary))
                    reserve.insert(file.Name);
                const CStr path = JoinPath(folder, file.Name);
                if (updateAll || isNeedsLock || !Exists(path) || (updateBinary && isBinary))
                    update.push_back(path);
            }

            // The gate is asked only when the folder needs an update or a lock; purely concurrent
            // files that are present pass without it.
            if ((!update.empty() || !reserve.empty()) && !OfflineGate(*this)) {
                SetLastErrorText(Tr("Some files cannot be processed in offline mode"));
                return false;
            }

            if (!update.empty()) {
                // A yes covers the remaining folders of this call. A no is not remembered, so the
                // next folder with files to update comes here again.
                if (!deletionAllowed)
                    deletionAllowed = ConfirmRemoveLocalFiles();
                // Deletion has to precede Get, which brings the deleted files back.
                if (deletionAllowed && !DeleteModifiedBeforeUpdate(*this, folder, update))
                    return false;
                WriteStatusLine(*this, "Updating files in: ", folder);
                if (!Get(update, nullptr))
                    return false;
            }

            // Locking follows the update because Subversion refuses to lock a file that is out of
            // date.
            if (!reserve.empty()) {
                WriteStatusLine(*this, "Reserved checkout files in: ", folder);
                // Names already locked here are left out of the Lock call but stay in reserve, so
                // they are still passed on as reserved below.
                for (const CStr& name : reserve)
                    if (lockedHere.count(JoinPath(folder, name)) == 0)
                        work.Add(JoinPath(folder, name));
                if (!work.Empty()) {
                    CheckVexor(work->Lock(work.List, ToBstr(""), VARIANT_FALSE));
                    work.Clear();
                }
            }
            // Files scheduled for addition are never in reserve, so they count as concurrent here.
            if (files.size() > reserve.size())
                WriteStatusLine(*this, "Concurrent checkout files in: ", folder);

            std::string failure;
            // Recording comes last, so a folder whose update or lock failed is not entered by this
            // call.
            const bool recorded = UpdateCheckoutList(work.Client, folder, files, true, &reserve, &failure);
            ForgetFolder(*this, folder);
            if (!recorded) {
                SetLastErrorText(CStr(Tr("The check-out could not be recorded for the files in: ")) + folder +
                                 "\n" + failure);
                return false;
            }
        }
    } catch (const com::_com_error& error) {
        return ClientFailed(error);
    }
    return true;
}
