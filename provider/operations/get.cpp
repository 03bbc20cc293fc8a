// Get: files brought up to date, folder by folder missing ones restored, conflicts left from
// before settled first and conflicts the update made offered to the conflict editor. An advanced
// get options record can hand the work over to remove, tag or branch, switch or merge.
#include "provider/core/advanced_get_options.h"
#include "provider/core/filepath.h"
#include "provider/core/message_box.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/core/url_name.h"
#include "provider/operations/file_work.h"
#include "provider/operations/update_scope.h"
#include "provider/session/change_queues.h"
#include "provider/session/checkout_list.h"
#include "provider/session/externals.h"
#include "provider/session/folder_groups.h"
#include "provider/session/status_flags.h"
#include "provider/session/status_tree_root.h"
#include "provider/session/vexor_calls.h"

#include "scc/scc.h"

#include <algorithm>
#include <set>

namespace {

constexpr UINT kTopmost = 0x40000;
constexpr LONG kContentConflicted = 7;

// The files of one folder that are to be updated, and to which revision.
struct PendingUpdate {
    CStr Folder;
    CStr Revision;
    CStrList Paths;
};

struct Notification {
    LONG ErrorCode = 0;
    CStr ErrorText;
    CStr Path;
    LONG ContentState = 0;
};

std::vector<Notification> ReadNotifications(IVexorNotifyList* list) {
    std::vector<Notification> read;
    if (list == nullptr)
        return read;
    LONG count = 0;
    CheckVexor(list->Count(&count));
    for (LONG i = 1; i <= count; ++i) {
        IVexorNotifyInfo* raw = nullptr;
        CheckVexor(list->Item(i, &raw));
        IVexorNotifyInfoPtr info(raw, false);
        Notification n;
        com::_bstr_t text;
        CheckVexor(info->ErrorCode(&n.ErrorCode));
        CheckVexor(info->ErrorText(text.GetAddress()));
        n.ErrorText = FromBstr(text);
        com::_bstr_t path;
        CheckVexor(info->Path(path.GetAddress()));
        n.Path = FromBstr(path);
        CheckVexor(info->ContentState(&n.ContentState));
        read.push_back(std::move(n));
    }
    return read;
}

// The folders whose cached status an update or a restore made stale, forgotten at the latest when
// the get ends, however it ends; kept until then so that the tree below them can still be judged.
class StaleFolders {
public:
    explicit StaleFolders(COrbelCvs& session) : Session(session) {}
    ~StaleFolders() { ForgetAll(); }
    StaleFolders(const StaleFolders&) = delete;
    StaleFolders& operator=(const StaleFolders&) = delete;
    void Add(const CStr& folder) { Folders.push_back(folder); }
    void ForgetAll() {
        for (const CStr& folder : Folders)
            ForgetFolder(Session, folder);
        Folders.clear();
    }

private:
    COrbelCvs& Session;
    std::vector<CStr> Folders;
};

bool IsHead(const CStr& revision) {
    return revision.IsEmpty() || revision.CompareNoCase("HEAD") == 0;
}

} // namespace

bool COrbelCvs::Get(const CStrList& paths, const CAdvancedGetOptions* options) {
    if (options != nullptr) {
        // The record's modules and paths are as the person typed or chose them: each is escaped
        // to join the repository's URL.
        const CStr& base = options->RepositoryUrl;
        auto url = [&base](const CStr& module) { return base + UrlPathOfName(module); };
        const CStr moduleRoot = url(options->RootModule);
        switch (options->Action) {
        case 1: {
            {
                CLockHolder hold(ProviderLock);
                for (const CStr& path : paths)
                    KnownPaths.erase(path);
            }
            return Remove(paths, "Admin action", false);
        }
        case 2:
            return MakeTagOrBranch(url(options->CopySource), options->CopySourceRevision,
                                   url(options->CopyDestination), options->LogMessage,
                                   options->UpdateTagsTracking != 0, url(options->CurrentModule),
                                   options->TagName, options->CreateTag != 0);
        case 3:
            return SwitchFiles(paths, moduleRoot, url(options->SwitchPath), options->SwitchRevision,
                               options->SwitchFolders != 0);
        case 4:
            return MergeFiles(paths, moduleRoot, url(options->MergeStartPath), options->MergeStartRevision,
                              url(options->MergeEndPath), options->MergeEndRevision,
                              options->IgnoreAncestry != 0, options->DryRun != 0, options->MergeFolders != 0);
        default:
            break;
        }
    }

    CStr revision;
    if (options != nullptr)
        revision = options->Revision;
    else if (!GetRevision(revision))
        return false;

    FolderGroups groups;
    GroupFilesByFolder(paths, groups);
    if (groups.empty())
        return true;

    HWND owner = nullptr;
    GetParentWindow(owner);
    auto ask = [&](const CStr& text, const char* caption, UINT style) {
        int pressed = IDCANCEL;
        MessageBox(text.c_str(), caption, style, &pressed);
        return pressed;
    };
    auto askPlain = [&](const CStr& text, const char* caption, UINT style) {
        return ShowPlainMessageBox(owner, text.c_str(), caption, style);
    };

    // The conflicts an update left, the one notified last first.
    auto settleNewConflicts = [&](const std::vector<Notification>& notifications, ClientWork& work,
                                  const auto& askBox) {
        const bool launch = OptionOn(*this, "/SVN/LAUNCHCONFLICT", "1");
        for (auto it = notifications.rbegin(); it != notifications.rend(); ++it) {
            if (it->ErrorCode != 0) {
                SetLastErrorText(it->ErrorText);
                return false;
            }
            if (it->ContentState != kContentConflicted)
                continue;
            if (!launch) {
                ResolveConflict(it->Path.c_str(), false);
                continue;
            }
            const CStr question =
                CStr(Tr("There are conflicts in the file ")) + it->Path +
                Tr("\nDo you want to resolve the conflicts?\n\nNote, selecting 'no' you can "
                   "resolve the conflicts later.");
            if (askBox(question, Tr("Conflicts warning"), MB_YESNO | MB_ICONWARNING | kTopmost) != IDYES) {
                ResolveConflict(it->Path.c_str(), false);
                continue;
            }
            bool noToolRan = false;
            LaunchConflictTool(it->Path.c_str(), noToolRan);
            // No tool ran: the file stays in conflict, holding both sides, and there is nothing for
            // the person to confirm.
            if (noToolRan)
                continue;
            if (askBox(Tr("Are you sure that conflicts resolved?"), Tr("Question"),
                       MB_YESNO | MB_ICONQUESTION | kTopmost) == IDYES) {
                work.Add(it->Path);
                CheckVexor(work->Resolved(work.List, VARIANT_FALSE));
                work.Clear();
            }
        }
        return true;
    };

    try {
        ClientWork work(Client);
        std::vector<PendingUpdate> updates;
        // The folders of a plain get whose named files are all current, each with its revision, and
        // whether any folder has files to update.
        std::vector<std::pair<CStr, CStr>> current;
        bool anyUpdate = false;
        StaleFolders stale(*this);
        FolderRows rows;
        // The folders whose server status one status of their common folder brought, when that
        // costs less than a status of each: one round trip to the repository where there would
        // be one per folder.
        std::set<CStr, PathLess> treeFetched;
        // The names' spelling may have asked already, in the walk that read their folders.
        TreeFetched spelt = TakeTreeFetchedForGet();
        treeFetched.insert(spelt.Folders.begin(), spelt.Folders.end());
        rows.Incomplete.merge(spelt.Incomplete);
        std::vector<CStr> unfetched;
        WithOpenCallCache(*this, [&](CSessionCache& cache) {
            for (const auto& entry : groups)
                if (cache.ServerFetched.count(NormalPath(entry.first)) == 0)
                    unfetched.push_back(entry.first);
        });
        if (unfetched.size() > 1) {
            if (const CStr tree = StatusTreeRoot(unfetched); !tree.IsEmpty())
                for (const CStr& folder : FetchTreeStatus(tree.c_str(), &rows.Incomplete))
                    treeFetched.insert(folder);
        }

        // The updates gathered so far, then forgotten; false when one failed.
        auto runUpdates = [&]() -> bool {
            if (updates.empty())
                return true;
            const std::vector<PendingUpdate> batch = std::move(updates);
            updates.clear();
            // Folders that are each updated with their files are updated as one tree when nothing
            // else in it would change: one target is one wait for the file system's clock, short
            // after a single target, up to a second after several.
            // So is a folder holding them that an update cut off left incomplete: only an update
            // over it completes it, and the tree's walk says whether that brings more.
            std::vector<CStr> covered;
            CStr tree;
            if (std::all_of(batch.begin(), batch.end(), [](const PendingUpdate& u) {
                    return u.Paths.size() == 1 && u.Paths.front() == u.Folder;
                })) {
                NamedFiles named;
                std::vector<CStr> folders;
                for (const PendingUpdate& u : batch) {
                    folders.push_back(u.Folder);
                    for (const GroupedFile& file : groups.at(u.Folder))
                        named[NormalPath(u.Folder)].insert(file.Name);
                }
                for (const CStr& incomplete : IncompleteFoldersAbove(*this, folders, rows))
                    named[incomplete];
                if (named.size() > 1)
                    tree = TreeUpdateRoot(*this, named, covered);
            }
            if (!tree.IsEmpty())
                for (const CStr& folder : covered)
                    stale.Add(folder);
            stale.ForgetAll();
            rows.Updated();
            if (!tree.IsEmpty()) {
                for (const PendingUpdate& u : batch)
                    WriteStatusLine(*this, "Getting files in: ", u.Folder);
                work.Add(tree);
                IVexorNotifyList* rawList = nullptr;
                CheckVexor(work->Update(work.List, ToBstr(batch.front().Revision.c_str()), VARIANT_TRUE,
                                        VARIANT_TRUE, &rawList));
                IVexorNotifyListPtr list(rawList, false);
                work.Clear();
                return settleNewConflicts(ReadNotifications(list), work, askPlain);
            }

            // The folders that go to one revision are updated in one client call: each call ends
            // with the client's wait for the file system's clock, which a call per folder would pay
            // again and again.
            std::vector<bool> done(batch.size(), false);
            for (size_t first = 0; first < batch.size(); ++first) {
                if (done[first])
                    continue;
                for (size_t i = first; i < batch.size(); ++i) {
                    if (done[i] || batch[i].Revision != batch[first].Revision)
                        continue;
                    done[i] = true;
                    WriteStatusLine(*this, "Getting files in: ", batch[i].Folder);
                    for (const CStr& path : batch[i].Paths)
                        work.Add(path);
                }
                IVexorNotifyList* rawList = nullptr;
                CheckVexor(work->Update(work.List, ToBstr(batch[first].Revision.c_str()), VARIANT_FALSE,
                                        VARIANT_FALSE, &rawList));
                IVexorNotifyListPtr list(rawList, false);
                work.Clear();
                if (!settleNewConflicts(ReadNotifications(list), work, askPlain))
                    return false;
            }
            return true;
        };

        // Whether externals keep the revision they pin is one setting: read once for every folder.
        const bool externalsPinned = ExternalsRevisionsKept();

        // What one folder contributes: its missing files restored, its old conflicts settled, its
        // files to update added to the updates gathered; false when the get stops there.
        auto gatherFolder = [&](const CStr& folder, const std::vector<GroupedFile>& files) -> bool {
            if (!EnsureControlled(folder.c_str(), false, true))
                return false;
            CStr folderRevision = revision;
            const bool pinned = externalsPinned && GetExternalsRevision(folder.c_str(), folderRevision);
            // Which files are out of date is the server's word: without it the get would bring
            // nothing and still say it got the files.
            const CStr key = NormalPath(folder);
            bool fetched = false;
            // The files this call's own status of the tree found on disk unchanged: they are there,
            // and need no look of their own.
            std::vector<bool> seen(files.size(), false);
            if (treeFetched.erase(key) != 0)
                WithOpenCallCache(*this, [&](CSessionCache& cache) {
                    fetched = cache.ServerFetched.count(key) != 0;
                    const auto texts = cache.StatusTexts.find(key);
                    if (!fetched || texts == cache.StatusTexts.end())
                        return;
                    for (size_t i = 0; i < files.size(); ++i) {
                        const auto status = texts->second.find(files[i].Name);
                        seen[i] = status != texts->second.end() && status->second.Text.c_str()[0] == ' ';
                    }
                });
            if (fetched)
                WriteStatusLine(*this, "Fetching status for :", " " + folder);
            else if (!FetchStatus(folder.c_str(), true, false))
                return false;

            bool missing = false;
            for (size_t i = 0; i < files.size(); ++i)
                if (!seen[i] && !CFilePath(JoinPath(folder, files[i].Name)).Exists())
                    work.Add(JoinPath(folder, files[i].Name));
            if (!work.Empty()) {
                missing = true;
                // Whatever becomes of the restore, the update below still runs.
                if (FAILED(work->Restore(work.List, VARIANT_FALSE)))
                    com::SetErrorInfo(0, nullptr);
                work.Clear();
            }
            if (missing)
                stale.Add(folder);

            CStr conflicts;
            CStrList conflicted;
            // Each file's flags, asked once: they stand until conflicts are settled below.
            std::vector<LONG> fileFlags(files.size(), 0);
            for (size_t i = 0; i < files.size(); ++i) {
                const CStr path = JoinPath(folder, files[i].Name);
                LONG& flags = fileFlags[i];
                QueryInfo(path.c_str(), &flags, false);
                if ((flags & SCC_STATUS_MERGED) != 0) {
                    conflicted.push_back(path);
                    conflicts += path + "\n";
                }
            }
            if (!conflicts.empty()) {
                // The folders before this one are brought up to date before the person is asked,
                // so that declining here leaves them as a get folder by folder would.
                if (!runUpdates())
                    return false;
                const CStr question =
                    CStr(Tr("SVN reports that some files (listed below) marked as conflicted:\n")) + "\n" +
                    conflicts + "\n" + Tr("Are you sure that conflicts resolved?");
                const UINT style = MB_YESNO | MB_ICONQUESTION | kTopmost;
                if (ask(question, Tr("Question"), style) == IDNO) {
                    if (askPlain(Tr("Do you want reopen conflict editor for conflict files?"), Tr("Question"),
                                 style) != IDYES) {
                        SetLastErrorText(Tr("Operation canceled by user"));
                        return false;
                    }
                    size_t start = 0;
                    while (start < conflicts.size()) {
                        const size_t end = conflicts.find('\n', start);
                        const CStr path = conflicts.substr(start, end - start);
                        bool noToolRan = false;
                        if (!path.empty())
                            LaunchConflictTool(path.c_str(), noToolRan);
                        // A file no tool ran on cannot be confirmed resolved: the get stops with
                        // the reason and every file stays in conflict.
                        if (noToolRan)
                            return false;
                        start = end + 1;
                    }
                    if (ask(question, Tr("Question"), style) == IDNO) {
                        SetLastErrorText(Tr("Operation canceled by user"));
                        return false;
                    }
                }
                for (const CStr& path : conflicted)
                    work.Add(path);
                CheckVexor(work->Resolved(work.List, VARIANT_FALSE));
                work.Clear();
                if (!FetchStatus(folder.c_str(), true, false))
                    return false;
                for (size_t i = 0; i < files.size(); ++i)
                    QueryInfo(JoinPath(folder, files[i].Name).c_str(), &fileFlags[i], false);
            }

            CStrList update;
            for (size_t i = 0; i < files.size(); ++i)
                if (options != nullptr || pinned || (fileFlags[i] & SCC_STATUS_OUTOFDATE) != 0)
                    update.push_back(JoinPath(folder, files[i].Name));
            // A folder updated with its files is one client step where its files named are one
            // each, which costs several times as much per file.
            if (!update.empty() && options == nullptr && !pinned && IsHead(folderRevision) &&
                FolderUpdateDoesNoMore(*this, folder, files))
                update.assign(1, folder);
            if (!update.empty()) {
                stale.Add(folder);
                updates.push_back({folder, folderRevision, std::move(update)});
                anyUpdate = true;
            } else if (options == nullptr && !pinned && IsHead(folderRevision)) {
                current.emplace_back(folder, folderRevision);
            }
            return true;
        };

        // An update cut off after it brought a folder's files can leave that folder, or one holding
        // it, incomplete with nothing out of date: the folder is updated whole when that brings
        // nothing beyond its named files, which lets the update above complete what was cut off.
        // A get with files to update looks above its folders already.
        auto completeCutOffFolders = [&] {
            if (current.empty() || anyUpdate)
                return;
            std::vector<CStr> folders;
            for (const auto& entry : current)
                folders.push_back(entry.first);
            const std::vector<CStr> incomplete = IncompleteFoldersAbove(*this, folders, rows, true);
            if (incomplete.empty())
                return;
            for (const auto& [folder, folderRevision] : current) {
                const CStr path = NormalPath(folder);
                const bool held = std::any_of(incomplete.begin(), incomplete.end(),
                                              [&](const CStr& above) { return IsSubPath(above, path); });
                if (held && FolderUpdateDoesNoMore(*this, folder, groups.at(folder))) {
                    stale.Add(folder);
                    updates.push_back({folder, folderRevision, CStrList{folder}});
                }
            }
        };

        // The get removes no admin folder and writes no check-out list: each folder's flags need
        // not look again at every folder above it for one.
        AdminFolderLooks adminFolders;
        // Nor need each folder's first file read the switches again.
        ConsiderSwitchReads switches;
        for (const auto& [folder, files] : groups) {
            bool gathered = false;
            try {
                gathered = gatherFolder(folder, files);
            } catch (const com::_com_error& error) {
                gathered = ClientFailed(error);
            }
            if (!gathered) {
                // The folders before the stop are updated all the same; the stop's reason stands.
                const CStr reason = GetLastErrorText();
                if (runUpdates())
                    SetLastErrorText(reason);
                return false;
            }
        }
        completeCutOffFolders();
        return runUpdates();
    } catch (const com::_com_error& error) {
        return ClientFailed(error);
    }
}
