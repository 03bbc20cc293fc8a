// Undo check-out: modified files reverted after the user agreed, this working copy's locks
// released, the names taken out of the check-out list and the files made read-only again.
#include "platform/ui/defs.h"
#include "platform/win/files.h"
#include "provider/core/message_box.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/session_value.h"
#include "provider/core/translate.h"
#include "provider/operations/file_work.h"
#include "provider/session/checkout_list.h"
#include "provider/session/folder_groups.h"
#include "provider/session/vexor_calls.h"

namespace {

// Session value holding a "to all" answer, "Y" or "N"; while it is set, AskRevert shows no
// question.
constexpr const char* kToAll = "CMD/UNEDIT/TOALL";
// Zero-based column of the lock letter in a status text: in "M    K" the M is column 0 and the K
// column 5.
constexpr size_t kLockColumn = 5;

// Adds the read-only bit and keeps the others, so 0x20 becomes 0x21. A path whose attributes can't
// be read, such as a missing file, is left alone; otherwise the error value would be written back
// as attributes.
void MakeReadOnly(const CStr& path) {
    const DWORD attributes = win::GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        win::SetFileAttributesA(path.c_str(), attributes | FILE_ATTRIBUTE_READONLY);
}

} // namespace

// Answers IDYES, IDNO or IDCANCEL for one modified file. The two "to all" buttons are stored for
// later files and turned into plain Yes or No, so the caller needs no case for them.
int COrbelCvs::AskRevert(const char* name) {
    const CStr question = CStr(name) + Tr(" has been modified; revert changes?");
    CSessionValue toAll;
    if (GetSessionValue(kToAll, toAll))
        return toAll.AsString() == "Y" ? IDYES : IDNO;
    // Starts as Cancel, so a box that leaves the answer unset reverts nothing.
    int answer = IDCANCEL;
    MessageBox(question.c_str(), Tr("Undo Check Out question"),
               MB_YESNOCANCEL | MB_ICONQUESTION | MB_YESTOALL | MB_NOTOALL, &answer);
    if (answer == IDYESTOALL) {
        SetSessionValue(kToAll, CSessionValue("Y"));
        answer = IDYES;
    } else if (answer == IDNOTOALL) {
        SetSessionValue(kToAll, CSessionValue("N"));
        answer = IDNO;
    }
    const char* word = answer == IDYES      ? "Yes"
                       : answer == IDNO     ? "No"
                       : answer == IDCANCEL ? "Cancel"
                                            : nullptr;
    // Only a question really shown is logged with its answer; a remembered one has returned above.
    if (word != nullptr)
        Output->WriteInfo((question + " " + Tr(word)).c_str());
    return answer;
}

// Works folder by folder: statuses are fetched, files sorted into lists under the lock, then the
// client calls run after the lock is released. A cancel or an error ends the run without undoing
// folders already finished.
bool COrbelCvs::Uncheckout(const CStrList& paths) {
    FolderGroups groups;
    GroupFilesByFolder(paths, groups);
    try {
        // Two separate lists, because a file may need either call, both or neither.
        ClientWork revert(Client);
        ClientWork unlock(Client);
        for (const auto& [folder, files] : groups) {
            // The fetch's own failure does not stop the call, but the person's Cancel in it does:
            // the files the call would then leave alone are no success.
            FetchStatus(folder.c_str(), true, true);
            bool stopped = false;
            PollCancel(&stopped);
            if (stopped) {
                SetLastErrorText(Tr("Operation canceled by user"));
                return false;
            }
            // Files to take off the check-out list and make read-only. An unchanged, unlocked file
            // goes only here; one the user declines to revert goes nowhere and keeps its lock.
            std::vector<GroupedFile> noted;
            bool cancelled = false;
            {
                // The question is asked under the lock: the watcher and the worker wait for the answer.
                CLockHolder hold(ProviderLock);
                WithOpenCallCache(*this, [&](CSessionCache& cache) {
                    // Without cached statuses for the folder nothing is noted, so its files stay
                    // as they are.
                    if (cache.StatusTexts.count(NormalPath(folder)) == 0)
                        return;
                    for (const GroupedFile& file : files) {
                        CStr text;
                        if (!CachedStatusText(cache, folder, file.Name, text))
                            continue;
                        const CStr path = JoinPath(folder, file.Name);
                        // An addition is not undone here, so the file stays checked out, as its
                        // flags say: writable and on the list.
                        if (StatusColumn(text, 0) == 'A')
                            continue;
                        // For "M    K" a Yes puts the file on both lists. Cancel leaves before any
                        // client call for this folder, even for files already answered with Yes.
                        if (StatusColumn(text, 0) == 'M') {
                            const int answer = AskRevert(file.Name.c_str());
                            if (answer == IDCANCEL) {
                                cancelled = true;
                                return;
                            }
                            if (answer == IDNO)
                                continue;
                            revert.Add(path);
                        }
                        noted.push_back(file);
                        // Only a lock held by this working copy is released. A locked file missing
                        // from disk, "!    K", is also reverted, which brings it back.
                        if (StatusColumn(text, kLockColumn) == 'K') {
                            unlock.Add(path);
                            if (StatusColumn(text, 0) == '!')
                                revert.Add(path);
                        }
                    }
                    // The calls below make the cached statuses out of date.
                    cache.ForgetPath(folder);
                });
            }
            if (cancelled) {
                SetLastErrorText(Tr("Operation canceled by user"));
                return false;
            }
            // A failing revert or unlock jumps to the catch, so the list and the read-only flags
            // change only once both have succeeded. Each list is cleared after its call, or the
            // next folder's call would name these files again.
            if (!revert.Empty()) {
                WriteStatusLine(*this, "Revert changes in: ", folder);
                CheckVexor(revert->Revert(revert.List, VARIANT_FALSE));
                revert.Clear();
            }
            if (!unlock.Empty()) {
                WriteStatusLine(*this, "Unlock files in: ", folder);
                CheckVexor(unlock->Unlock(unlock.List, VARIANT_FALSE));
                unlock.Clear();
            }
            if (!noted.empty()) {
                UpdateCheckoutList(revert.Client, folder, noted, false, nullptr);
                for (const GroupedFile& file : noted)
                    MakeReadOnly(JoinPath(folder, file.Name));
            }
        }
    } catch (const com::_com_error& error) {
        return ClientFailed(error);
    }
    return true;
}

// Sends all paths in one Restore call, without the question, the unlocking or the check-out list
// handling of Uncheckout.
bool COrbelCvs::RevertFiles(const CStrList& paths) {
    try {
        ClientWork work(Client);
        for (const CStr& path : paths)
            work.Add(path);
        CheckVexor(work->Restore(work.List, VARIANT_FALSE));
    } catch (const com::_com_error& error) {
        return ClientFailed(error);
    }
    return true;
}
