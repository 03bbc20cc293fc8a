// IKwScc: the session interface. Every SCC call works on a session through it; the environment's
// context pointer is the IKwScc of a COrbelCvs. The operations are in slot order, grouped by the
// part of the provider that gives each its body.
//
// Every operation that answers bool gives false on failure with the reason in LastErrorText. No
// operation throws FrameFailure, the export frame's failure (scc_frame.h): the exports turn a false
// answer into it, and EnsureControlled, which may show the connect dialog, catches the dialog's.
#pragma once

#include "platform/win/types.h"
#include "provider/core/cstr.h"
#include "provider/core/iroot.h"
#include "provider/core/ordering.h"

#include <map>
#include <utility>
#include <vector>

class CAdvancedGetOptions;
class CSessionValue;
class IKwSccOut;

// Records of the session and operation parts, defined where they are filled.
struct ListingEntry;
struct TagEntry;
struct InfoRecord;
struct CHistoryEntry;
struct CProjectHistoryRow;

using CStrList = std::vector<CStr>;
using HistoryMap = std::map<CStr, CHistoryEntry, NumericLess>;
using ProjectHistoryMap = std::multimap<CStr, CProjectHistoryRow>;
using PropertyMap = std::map<CStr, CStr>;

class IKwScc : public IRoot {
public:
    // --- compare, view and repository queries
    virtual bool CompareFiles(const char* first, const char* second, const char* ancestor, int kind,
                              const char* firstRevision, const char* secondRevision,
                              const char* ancestorRevision) = 0;
    virtual bool ResolveConflict(const char* path, bool launch) = 0;
    virtual bool ViewFile(const char* path, int kind) = 0;
    virtual bool QuickDiff(const char* first, const char* second, bool* same) = 0;
    virtual bool DiffFile(const CStr& path, bool ignoreCase, bool ignoreWhiteSpace, bool* differs) = 0;

    // --- on-line state and modules
    virtual bool IsControlled(const char* path) = 0;
    virtual bool ResolveModuleUrl(const char* url, CStr* resolved) = 0;
    virtual bool IsUrlDirectory(const char* url) = 0;
    virtual bool IsUrlReachable(const char* url) = 0;
    // An empty url means the session's project.
    virtual bool IsOnline(bool force, CStr url) = 0;
    virtual CStr NormalizeUrl(const char* address) = 0;
    // url in and out: the known root; module: the rest.
    virtual bool SplitKnownRoot(CStr& url, CStr& module) = 0;
    virtual bool GetUrlOfPath(const char* path, CStr& url) = 0;
    virtual bool CreateRepository(const char* url) = 0;
    virtual bool CreateModule(const char* parentUrl, const char* name) = 0;
    virtual bool GetFolder(const char* folder, bool recursive) = 0;
    virtual bool PrepareWorkingCopy(const char* url, const char* folder) = 0;
    virtual bool EnsureControlled(const char* path, bool allowCreate, bool fallBack) = 0;
    virtual bool PopulateList(const char* folder, CStrList& entries, bool fetch, bool recursive) = 0;
    virtual bool GetFileStatus(const char* path, bool fromServer, CStr& statusText) = 0;
    virtual bool GetFileHistory(const char* target, HistoryMap& history, bool flagA, bool flagB, int limit,
                                const char* startRevision) = 0;
    virtual bool GetProjectHistory(const char* target, ProjectHistoryMap& history) = 0;

    // --- source-control operations
    virtual bool Add(const CStrList& paths, const std::vector<LONG>& flags, const char* comment,
                     void* options) = 0;
    virtual bool Checkout(const CStrList& paths, const char* comment) = 0;
    virtual bool Commit(const CStrList& paths, const char* message, bool flag1, bool flag2) = 0;
    virtual bool Checkin(const CStrList& paths, const char* comment, bool keepCheckedOut,
                         bool updateFirst) = 0;
    virtual bool Uncheckout(const CStrList& paths) = 0;
    // options null: a plain get.
    virtual bool Get(const CStrList& paths, const CAdvancedGetOptions* options) = 0;
    virtual bool Remove(const CStrList& paths, const char* comment, bool deleteLocalCopies) = 0;
    virtual bool RemoveDir(const CStrList& folders, const char* comment) = 0;
    virtual bool Rename(const char* oldPath, const char* newPath) = 0;
    virtual bool GetInfo(const char* path, const char* revision, const char* pegRevision, bool recurse,
                         InfoRecord* record) = 0;

    // --- settings and session values
    virtual bool GetSessionValue(const char* name, CSessionValue& value) = 0;
    virtual bool SetSessionValue(const char* name, const CSessionValue& value) = 0;
    // value holds the default on entry; true when a stored, non-empty value replaced it.
    virtual bool GetOption(const char* path, CStr& value) = 0;
    virtual bool SetOption(const char* path, const CStr& value) = 0;
    virtual bool GetOptionList(const char* name, CStrList& items) = 0;
    virtual bool SetOptionList(const char* name, const CStrList& items) = 0;

    // --- project, user and window
    virtual bool GetProjectPath(CStr& path) = 0;
    // localPath null closes the session's project.
    virtual bool SetProject(const char* localPath, const char* url) = 0;
    virtual bool GetUserName(CStr& name) = 0;
    virtual bool SetUserName(const char* name) = 0;
    // The owner of the call's dialogs; null when the environment gave none.
    virtual bool GetParentWindow(HWND& window) = 0;
    virtual bool SetParentWindow(HWND window) = 0;
    virtual bool BeginUI() = 0;
    virtual bool EndUI() = 0;
    virtual bool BeginCall() = 0;
    virtual bool EndCall() = 0;
    // The output object with a reference for the caller (null when there is none).
    virtual bool GetOutput(IKwSccOut** output) = 0;
    virtual bool MessageBox(const char* text, const char* caption, UINT style, int* pressed) = 0;
    virtual bool PollCancel(bool* cancelled) = 0;
    virtual bool Cancel() = 0;
    virtual bool HasIdeCancelMode() = 0;
    virtual bool SetIdeCancelMode() = 0;

    // --- listings, paths and status
    virtual bool FetchFileList(const char* url, ListingEntry& listing) = 0;
    virtual bool ListDirectory(const char* url, CStrList& entries, bool recursive) = 0;
    virtual void CanonicalizePath(CStr& path, int listAlways) = 0;
    virtual bool QueryInfo(const char* path, LONG* status, bool forceServer) = 0;
    virtual bool DirQueryInfo(const char* path, LONG* status) = 0;
    virtual bool GetNextEvent(CStr& path, LONG* status, LONG* remaining) = 0;
    virtual bool GetStatusText(const char* path, CStr& text) = 0;
    virtual bool GetExtendedStatusText(const char* path, CStr& text) = 0;
    virtual bool GetClientVersion(CStr& version) = 0;

    // --- properties, revisions and file versions
    virtual bool GetProperty(const char* path, const char* name, const char* revision,
                             const char* pegRevision, bool recurse, CStr& value) = 0;
    virtual bool SetProperty(const char* path, const char* name, const char* value, bool recurse) = 0;
    virtual bool DeleteProperty(const char* path, const char* name, bool recurse) = 0;
    virtual bool GetProperties(const char* path, PropertyMap& properties) = 0;
    // Sets (value null: deletes) a property of a working file and commits that change alone with
    // the message; the file's other local edits stay uncommitted. The value may hold any bytes. A
    // failed commit puts the working copy's property back as it was.
    virtual bool CommitProperty(const char* path, const char* name, const CStr* value,
                                const char* message) = 0;
    virtual bool SetRevisionProperty(const char* url, const char* name, const char* value,
                                     const char* revision, bool force) = 0;
    virtual bool GetRevisionProperty(const char* url, const char* name, const char* revision,
                                     CStr& value) = 0;
    virtual bool Annotate(const char* path, const char* startRevision, const char* endRevision,
                          CStr& text) = 0;
    virtual bool GetFileVersion(const char* path, const char* revision, const char* target) = 0;
    virtual bool RevertFiles(const CStrList& paths) = 0;
    virtual bool QueryChanges(const char* path, DWORD* change) = 0;
    virtual bool GetRepositoryRoot(const char* url, CStr& root) = 0;

    // --- remembered open options and the session's revision
    virtual bool RememberOpenOptions(const CAdvancedGetOptions& options) = 0;
    virtual bool GetRememberedOpenOptions(bool* present, bool* expired, CAdvancedGetOptions& options) = 0;
    virtual bool TouchRememberedOpenOptions() = 0;
    virtual bool ForgetRememberedOpenOptions() = 0;
    virtual bool SetRevision(const CStr& revision) = 0;
    virtual bool GetRevision(CStr& revision) = 0;

    // --- repository binding
    virtual bool ExportRevision(const char* pathOrUrl, const char* revision, CStr& content) = 0;
    virtual bool SetRepositoryProperties(const char* folderUrl, const CStrList& names, const CStrList& values,
                                         const char* message) = 0;
    virtual bool GetTags(const char* url, std::vector<TagEntry>& tags) = 0;
    virtual bool FindModuleRoot(const CStr& url, const CStr& revision, CStr& moduleRootUrl, CStr& module) = 0;
    virtual bool GetModuleProperty(const char* url, const char* revision, CStr& value) = 0;
    virtual bool GetUrlAndRoot(const char* pathOrUrl, CStr& url, CStr& root) = 0;
    virtual void AddKnownModule(const CStr& url) = 0;

protected:
    ~IKwScc() = default;
};
