// COrbelCvs: the session object behind an environment's context pointer. It is made by the context
// factory as a CRoot<COrbelCvs> (only the library's assembly, provider/provider.h, can make one:
// its construction and table of virtual functions live there) and implements IKwScc; the client component's
// events reach it through VexorEventsAdaptor.
//
// The operations' bodies live with the parts that own them: the small ones of the session itself
// in orbel_cvs*.cpp here; those of the session, operation and compare parts in their folders (an
// operation not built yet answers through provider/core/pending/).
#pragma once

#include "components/vexor/vexor.h"
#include "platform/win/unique_handle.h"
#include "provider/core/counted_lock.h"
#include "provider/core/cstr.h"
#include "provider/core/export_names.h"
#include "provider/core/ikwscc.h"
#include "provider/core/ikwsccout.h"
#include "provider/core/ordering.h"
#include "provider/core/vexor_events_adaptor.h"

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

struct ExternalDef;
class CFilePath;

class COrbelCvs : public IKwScc, public VexorEventsAdaptor {
public:
    COrbelCvs();
    COrbelCvs(const COrbelCvs&) = delete;
    COrbelCvs& operator=(const COrbelCvs&) = delete;

    // --- IRoot. The count lives in CRoot<COrbelCvs>; a session made by the constructor alone
    // (the monitor worker's) is not counted.
    int32_t AddRef() override { return 0; }
    int32_t Release() override { return 0; }
    bool GetInterface(int32_t id, void** out) override;
    void OnRelease(int32_t) override {}
    void OnAddRef(int32_t) override {}

    // --- IKwScc, in slot order
    bool CompareFiles(const char* first, const char* second, const char* ancestor, int kind,
                      const char* firstRevision, const char* secondRevision,
                      const char* ancestorRevision) override;
    bool ResolveConflict(const char* path, bool launch) override;
    bool ViewFile(const char* path, int kind) override;
    bool QuickDiff(const char* first, const char* second, bool* same) override;
    bool DiffFile(const CStr& path, bool ignoreCase, bool ignoreWhiteSpace, bool* differs) override;
    bool IsControlled(const char* path) override;
    bool ResolveModuleUrl(const char* url, CStr* resolved) override;
    bool IsUrlDirectory(const char* url) override;
    bool IsUrlReachable(const char* url) override;
    bool IsOnline(bool force, CStr url) override;
    CStr NormalizeUrl(const char* address) override;
    bool SplitKnownRoot(CStr& url, CStr& module) override;
    bool GetUrlOfPath(const char* path, CStr& url) override;
    bool CreateRepository(const char* url) override;
    bool CreateModule(const char* parentUrl, const char* name) override;
    bool GetFolder(const char* folder, bool recursive) override;
    bool PrepareWorkingCopy(const char* url, const char* folder) override;
    bool EnsureControlled(const char* path, bool allowCreate, bool fallBack) override;
    bool PopulateList(const char* folder, CStrList& entries, bool fetch, bool recursive) override;
    bool GetFileStatus(const char* path, bool fromServer, CStr& statusText) override;
    bool GetFileHistory(const char* target, HistoryMap& history, bool flagA, bool flagB, int limit,
                        const char* startRevision) override;
    bool GetProjectHistory(const char* target, ProjectHistoryMap& history) override;
    bool Add(const CStrList& paths, const std::vector<LONG>& flags, const char* comment,
             void* options) override;
    bool Checkout(const CStrList& paths, const char* comment) override;
    bool Commit(const CStrList& paths, const char* message, bool flag1, bool flag2) override;
    bool Checkin(const CStrList& paths, const char* comment, bool keepCheckedOut, bool updateFirst) override;
    bool Uncheckout(const CStrList& paths) override;
    bool Get(const CStrList& paths, const CAdvancedGetOptions* options) override;
    bool Remove(const CStrList& paths, const char* comment, bool deleteLocalCopies) override;
    bool RemoveDir(const CStrList& folders, const char* comment) override;
    bool Rename(const char* oldPath, const char* newPath) override;
    bool GetInfo(const char* path, const char* revision, const char* pegRevision, bool recurse,
                 InfoRecord* record) override;
    bool GetSessionValue(const char* name, CSessionValue& value) override;
    bool SetSessionValue(const char* name, const CSessionValue& value) override;
    bool GetOption(const char* path, CStr& value) override;
    bool SetOption(const char* path, const CStr& value) override;
    bool GetOptionList(const char* name, CStrList& items) override;
    bool SetOptionList(const char* name, const CStrList& items) override;
    bool GetProjectPath(CStr& path) override;
    bool SetProject(const char* localPath, const char* url) override;
    bool GetUserName(CStr& name) override;
    bool SetUserName(const char* name) override;
    bool GetParentWindow(HWND& window) override;
    bool SetParentWindow(HWND window) override;
    bool BeginUI() override;
    bool EndUI() override;
    bool BeginCall() override;
    bool EndCall() override;
    bool GetOutput(IKwSccOut** output) override;
    bool MessageBox(const char* text, const char* caption, UINT style, int* pressed) override;
    bool PollCancel(bool* cancelled) override;
    bool Cancel() override;
    bool HasIdeCancelMode() override;
    bool SetIdeCancelMode() override;
    bool FetchFileList(const char* url, ListingEntry& listing) override;
    bool ListDirectory(const char* url, CStrList& entries, bool recursive) override;
    void CanonicalizePath(CStr& path, int listAlways) override;
    bool QueryInfo(const char* path, LONG* status, bool forceServer) override;
    bool DirQueryInfo(const char* path, LONG* status) override;
    bool GetNextEvent(CStr& path, LONG* status, LONG* remaining) override;
    bool GetStatusText(const char* path, CStr& text) override;
    bool GetExtendedStatusText(const char* path, CStr& text) override;
    bool GetClientVersion(CStr& version) override;
    bool GetProperty(const char* path, const char* name, const char* revision, const char* pegRevision,
                     bool recurse, CStr& value) override;
    bool SetProperty(const char* path, const char* name, const char* value, bool recurse) override;
    bool DeleteProperty(const char* path, const char* name, bool recurse) override;
    bool GetProperties(const char* path, PropertyMap& properties) override;
    bool CommitProperty(const char* path, const char* name, const CStr* value, const char* message) override;
    bool SetRevisionProperty(const char* url, const char* name, const char* value, const char* revision,
                             bool force) override;
    bool GetRevisionProperty(const char* url, const char* name, const char* revision, CStr& value) override;
    bool Annotate(const char* path, const char* startRevision, const char* endRevision, CStr& text) override;
    bool GetFileVersion(const char* path, const char* revision, const char* target) override;
    bool RevertFiles(const CStrList& paths) override;
    bool QueryChanges(const char* path, DWORD* change) override;
    bool GetRepositoryRoot(const char* url, CStr& root) override;
    bool RememberOpenOptions(const CAdvancedGetOptions& options) override;
    bool GetRememberedOpenOptions(bool* present, bool* expired, CAdvancedGetOptions& options) override;
    bool TouchRememberedOpenOptions() override;
    bool ForgetRememberedOpenOptions() override;
    bool SetRevision(const CStr& revision) override;
    bool GetRevision(CStr& revision) override;
    bool ExportRevision(const char* pathOrUrl, const char* revision, CStr& content) override;
    bool SetRepositoryProperties(const char* folderUrl, const CStrList& names, const CStrList& values,
                                 const char* message) override;
    bool GetTags(const char* url, std::vector<TagEntry>& tags) override;
    bool FindModuleRoot(const CStr& url, const CStr& revision, CStr& moduleRootUrl, CStr& module) override;
    bool GetModuleProperty(const char* url, const char* revision, CStr& value) override;
    bool GetUrlAndRoot(const char* pathOrUrl, CStr& url, CStr& root) override;
    void AddKnownModule(const CStr& url) override;

    // --- VexorEventsAdaptor
    void Idle(IDispatch* client) override;
    void WcNotify(IDispatch* info) override;
    void WcProgress(int done, int total) override;

    // --- the class's own table, after IKwScc
    virtual ~COrbelCvs();
    virtual bool CopyFiles(const char* source, const char* revision, const char* destination,
                           const char* message);
    virtual bool CollectFiles(const char* folder, std::set<CStr>& paths, bool recursive);
    // After an update: lists the conflicted files below path, asks whether to resolve them now
    // and runs the conflict tool on each, marking resolved those the user confirms. True when
    // there was nothing to do, the user declined, or every file was handled. Virtual so that the
    // operations part, below the compare part that gives the body, can call it.
    virtual bool ResolveUpdateConflicts(const CStr& path, bool recursive);
    // ResolveConflict with launching on. noToolRan: the conflict tool is not installed or could
    // not be started (or the file's sides could not be compared); the file then keeps its conflict
    // markers, the reason is written to the output window, and the file must not be taken as
    // resolved. Virtual so that the operations part can call it (compare part).
    virtual bool LaunchConflictTool(const char* path, bool& noToolRan);

    // The paths below path whose status is conflicted, in the client's order; false after a
    // client failure (compare part).
    bool ListConflictedFiles(const CStr& path, bool recursive, CStrList& out);

    // The session's project URL, else the URL of the project opened last (under ProviderLock).
    CStr GetProjectUrl();
    // The session's project folder, else the folder of the project opened last.
    CStr GetProjectLocalPath();
    // Whether path lies below one of roots (IsSubPath), tried in order.
    static bool IsPathUnderAny(const CStrList& roots, const char* path);
    // url carried from base over to newBase: true when url is base or lies below it (compared
    // byte for byte); result is left alone otherwise.
    static bool RebaseUrl(const CStr& base, const CStr& newBase, const CStr& url, CStr& result);

    // --- status of the session part (provider/session)
    // Fills the project's session cache with the status of folder; false after a client failure.
    bool FetchStatus(const char* folder, bool fromServer, bool prepare);
    // The server status of the whole tree below folder in one client call, stored for every
    // versioned folder of it on disk as a fetch of that folder would store it. Gives those folders
    // (normal form, in order); none when the project is off-line or the status could not be had. With
    // `incomplete`, each of those folders' own rows also says there whether an update left it
    // incomplete, as its own status would. Each item the walk hands over goes to `alsoTo` too, and
    // `walked` tells whether the walk ran to its end.
    std::vector<CStr> FetchTreeStatus(const char* folder,
                                      std::map<CStr, bool, PathLess>* incomplete = nullptr,
                                      IVexorStatusReader* alsoTo = nullptr, bool* walked = nullptr);
    // Whether path is a versioned folder of a working copy.
    bool HasAdminEntries(const char* path);
    // The revision an svn:externals definition pins path to, when /SVN/CHECKEXTREV is "1".
    bool GetExternalsRevision(const char* path, CStr& revision);
    // Whether the module named by the last segment of url is listed on the server. answered, when
    // given, tells whether the server gave an answer at all (false when it could not be reached).
    bool CheckModuleOnServer(const char* url, CStr* resolved, bool* answered = nullptr);
    // ResolveModuleUrl, telling also whether an answer was had (cached or from the server).
    bool FindModuleUrl(const char* url, CStr* resolved, bool* answered);

    // --- listings, working-copy preparation, roots and externals (provider/session)
    // Turns the client's listing of url (or a working-copy path) into a tree below root.
    bool ListRepositoryFolder(const char* url, ListingEntry& root, bool recursive);
    // Fills the session cache's listed names of folder, once per burst of calls.
    void CacheFolderListing(const char* folder);
    // Before the names of many folders are made canonical: the per-folder cache loads those folders
    // with one status of their common folder when that costs less than a status of each. While the
    // scope given lives, the names' spelling on this thread takes the folders' listings as current.
    // For a get (`serverStatus`), that status asks the repository as well, as FetchTreeStatus, and
    // the get of this call takes what it fetched (TakeTreeFetchedForGet).
    std::unique_ptr<FolderCachesScope> LoadFolderCaches(const CStrList& paths, bool serverStatus = false);
    // The folders whose server status this thread's call fetched while its names were made
    // canonical, with whether each was left incomplete; given once, and forgotten when the call ends.
    struct TreeFetched {
        std::vector<CStr> Folders;
        std::map<CStr, bool, PathLess> Incomplete;
    };
    TreeFetched TakeTreeFetchedForGet();
    // Whether file is spelt as on disk by the listing of its folder that the running
    // LoadFolderCaches scope made; false when none of this thread's covers the folder. With
    // `versionedAsSpelt`, also whether the working copy keeps the file under that very name.
    bool ListedNowAsSpelt(const CFilePath& file, bool* versionedAsSpelt = nullptr);
    static void CollectListedFiles(const char* folder, const ListingEntry& entry, CStrList& out);
    static void CollectListedFolders(const char* path, const ListingEntry& entry, CStrList& out);
    static CStrList SplitText(const CStr& text, const char* delimiters);
    // The svn:externals definitions of folder, read once per burst of calls.
    bool ReadExternals(const char* folder, std::vector<ExternalDef>& defs);
    // The definition that covers path; true with empty outputs when none does.
    bool FindExternalOf(const char* path, CStr& url, CStr& revision, CStr& spelledPath, CStr& propertyFolder);
    bool EnsureWorkingCopyPath(const char* path, bool allowCreate, bool fallBack);
    // The repository URL of a working-copy path, as the client gives it.
    bool UrlOfWorkingCopyPath(const char* path, CStr& url);
    bool ReadPathProperty(const char* path, const char* name, const char* revision, const char* pegRevision,
                          CStr& value);

    // --- file operations (provider/operations)
    // The log message of a commit, from the comment in message; false when the user cancelled.
    bool GetCommitMessage(CStr& message);
    // The property of the nearest versioned folder from path upwards that sets it.
    bool GetInheritedProperty(const char* path, const CStr& name, CStr& value);
    // Whether locally modified files may be deleted before a check-out's update.
    bool ConfirmRemoveLocalFiles();
    // Whether a modified file's changes are to be thrown away: IDYES, IDNO or IDCANCEL.
    int AskRevert(const char* name);
    // Work an advanced get hands over to (bodies with switch, merge and tags).
    bool SwitchFiles(const CStrList& paths, const CStr& moduleRootUrl, const CStr& switchUrl,
                     const CStr& revision, bool folders);
    bool MergeFiles(const CStrList& paths, const CStr& moduleRootUrl, const CStr& startUrl,
                    const CStr& startRevision, const CStr& endUrl, const CStr& endRevision,
                    bool ignoreAncestry, bool dryRun, bool folders);
    bool MakeTagOrBranch(const CStr& sourceUrl, const CStr& sourceRevision, const CStr& destinationUrl,
                         const CStr& message, bool updateTagsTracking, const CStr& moduleUrl,
                         const CStr& tagName, bool createTag);

private:
    bool PrepareInPlace(const char* url, const char* folder);
    void CheckoutInPlace(const CStr& url, const CStr& folder, const CStr& revision);
    void JoinWorkingCopy(const CStr& folder, const CStr& parent, const CStr& revision);
    // The definition covering path, the folder that holds it and the part of path below the
    // definition's folder; propertyFolder stays empty when none covers it.
    bool FindExternalDef(const char* path, ExternalDef& def, CStr& propertyFolder, CStr& rest);
    bool WalkDownFrom(const CStr& target, const CStr& projectFolder, bool allowCreate, CStr& url);

public:
    // --- data
    com::_com_ptr_t<IDispatch> Sink; // the events sink advised on the client, see the connection
    DWORD AdviseCookie = 0;
    CStr ProjectPath;
    CStr ProjectUrl;
    CStr UserName;
    CStr SessionRevision = "HEAD";
    RootPtr<IKwSccOut> Output;
    // The environment's window, owner of the call's dialogs; null when none.
    HWND ParentWnd = nullptr;
    // Set by the progress dialog's thread while the call's thread polls it.
    std::atomic<bool> Cancelled{false};
    // The dialog's turn (ui::ModalTurnNow) in which the call's thread last polled the flag.
    std::atomic<unsigned> CancelTurn{0};
    std::atomic<bool> UiActive{false};
    std::atomic<bool> IdeCancelMode{false};
    win::UniqueHandle WatcherStopEvent;
    win::UniqueHandle WatcherThread;
    CStr NotifyRoot;
    CCountedLock NotifyRootLock;
    // Paths whose notifications are not written, under NotifyRootLock: a rename's own steps in
    // the working copy, whose paths the commit that follows reports once more.
    std::set<CStr> QuietNotifyPaths;
    IVexorClientPtr Client;   // given and taken by the connection
    bool LiveCounted = false; // counted among the live sessions by the connection
    // The texts a status query splits its path into, their room kept from file to file; a query
    // that finds them taken (another thread's, or one within an event handler) makes its own.
    struct QueryTexts {
        CStr Normal;
        CStr Folder;
        CStr Name;
    };
    QueryTexts QueryScratch;
    std::atomic<bool> QueryScratchTaken{false};
    // Under ProviderLock: the folders a LoadFolderCaches scope of the thread ListedNowThread loaded
    // and listed, while the scope lives.
    std::set<CStr, PathLess> FoldersListedNow;
    std::thread::id ListedNowThread;
    // Under ProviderLock: what the names' load of each thread's call fetched from the server, until
    // its get takes it or the call ends.
    std::map<std::thread::id, TreeFetched> TreeFetchedForGet;
};
