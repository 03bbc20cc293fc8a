// Add: files scheduled for addition, optionally marked "svn:needs-lock", committed with the
// commit message; those the environment keeps checked out are checked out afterwards instead.
#include "provider/core/offline_gate.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/operations/file_work.h"
#include "provider/session/folder_groups.h"
#include "provider/session/putting_back.h"
#include "provider/session/vexor_calls.h"

#include "scc/scc.h"

#include <optional>

// Schedules all files with one client call, commits those that need it in one commit, then hands
// the ones to be kept to Checkout. The message is obtained first, so a failure there returns
// before the client is asked to do anything.
bool COrbelCvs::Add(const CStrList& paths, const std::vector<LONG>& flags, const char* comment, void*) {
    FolderGroups groups;
    GroupAddFilesByFolder(paths, std::vector<uint32_t>(flags.begin(), flags.end()), groups);

    CStr message;
    if (!CommitMessageFor(*this, comment, message))
        return false;

    CStrList kept;
    bool committed = false;
    try {
        ClientWork work(Client);
        // Stays true only if every folder is already controlled and every file has
        // SCC_KEEP_CHECKEDOUT. A single file without the flag is enough for the offline gate to be
        // asked.
        bool localOnly = true;
        for (const auto& [folder, files] : groups) {
            if (!IsControlled(folder.c_str())) {
                localOnly = false;
                break;
            }
            for (const GroupedFile& file : files)
                if ((file.Flags & SCC_KEEP_CHECKEDOUT) == 0)
                    localOnly = false;
            if (!localOnly)
                break;
        }
        if (!localOnly && !OfflineGate(*this)) {
            SetLastErrorText(Tr("Some files cannot be processed in offline mode"));
            return false;
        }
        const bool setNeedsLock = OptionOn(*this, "/SVN/SETNEEDSLOCK", "0");

        CStrList all;
        CStrList toCommit;
        for (const auto& [folder, files] : groups) {
            ForgetFolder(*this, folder);
            // A failure here ends the call before any file is scheduled, though earlier folders
            // have already been through this step.
            if (!EnsureControlled(folder.c_str(), true, true))
                return false;
            WriteStatusLine(*this, "Adding files in: ", folder);
            for (const GroupedFile& file : files) {
                const CStr path = JoinPath(folder, file.Name);
                work.Add(path);
                all.push_back(path);
                if ((file.Flags & SCC_KEEP_CHECKEDOUT) == 0) {
                    toCommit.push_back(path);
                } else {
                    kept.push_back(path);
                    // The property reaches the repository only by a commit, so a kept file then
                    // goes into both lists. With a.txt kept and b.txt not, the option off commits
                    // b.txt alone and the option on commits both; a.txt is checked out at the end
                    // either way.
                    if (setNeedsLock)
                        toCommit.push_back(path);
                }
            }
        }
        CheckVexor(work->Add(work.List, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE));
        // Follows the Add because Subversion sets properties only on items under version control.
        if (setNeedsLock)
            for (const CStr& path : all)
                CheckVexor(work->PropSet(ToBstr(path.c_str()), ToBstr("svn:needs-lock"), ToBstr("*"),
                                         VARIANT_FALSE, VARIANT_FALSE));
        // The list still holds every added file; without this the commit would also take kept
        // files that are not in toCommit.
        work.Clear();

        FolderGroups commitGroups;
        // Grouped again only to report progress by folder: the files of all groups go into the
        // same commit.
        GroupFilesByFolder(toCommit, commitGroups);
        for (const auto& [folder, files] : commitGroups) {
            if (files.empty())
                continue;
            WriteStatusLine(*this, "Checking files in: ", folder);
            for (const GroupedFile& file : files)
                work.Add(JoinPath(folder, file.Name));
        }
        // Empty when every file is kept and the option is off; nothing is committed then and
        // committed stays false.
        if (!work.Empty()) {
            CheckVexor(work->Commit(work.List, ToBstr(message.c_str()), VARIANT_FALSE, VARIANT_FALSE));
            work.Clear();
            committed = true;
        }
    } catch (const com::_com_error& error) {
        return ClientFailed(error);
    }
    // The files are added; a check-out that then fails is still reported, with its own text. After
    // a commit that stands it runs whole, whatever the person presses meanwhile.
    std::optional<PuttingBack> finishing;
    // The object has to live until Checkout returns, so it is declared outside this condition and
    // only filled inside it.
    if (committed)
        finishing.emplace();
    return Checkout(kept, message.c_str());
}
