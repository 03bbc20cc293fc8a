// The call contract of Vexor, the Subversion client component: its classes, its interfaces
// with their methods in order, the events it raises and the codes of its failures.
//
// Every method returns an HRESULT. Texts are BSTRs in UTF-8; flags are VARIANT_BOOL (0 false,
// anything else true); a string list argument is an IVexorStringList. A failed method leaves
// an error object on the thread whose description is the Subversion error chain's text, one
// line per error ("E160013: File not found: ..."), never holding a password.
//
// Paths are absolute local paths ("\" taken as "/"); a relative path is refused, as is a path
// or URL with a ".." segment and a path ending in an administrative folder's name (".svn").
// A URL needs its scheme (file://, svn://, http://, ...); a blank or another character a URL
// cannot hold is percent-encoded on the way in. An empty revision text means the natural
// default of the call: the working copy for local paths, HEAD for URLs.
// Revision texts: a number, "HEAD", "BASE", "COMMITTED", "PREV", "WORKING" or "{date}".
//
// May use: platform components/common components/logon
#pragma once

#include "components/common/svn_hresult.h"
#include "platform/com/com.h"

// --- classes ---

// The client: IVexorClient .. IVexorClient4, IVexorWcHold and IConnectionPointContainer for its
// events.
inline constexpr CLSID CLSID_VexorClient = com::GuidFromText("{0F1CAF29-DAC1-4F03-A72C-AF859C5CEB19}");
// The string list: IVexorStringList.
inline constexpr CLSID CLSID_VexorStringList = com::GuidFromText("{561AEF3B-A0EB-46A4-8EA7-C08E8B7452D9}");

// --- codes ---

// MakeDir of a URL whose parent folder does not exist: the caller then makes the parent first.
inline constexpr HRESULT VEXOR_E_PARENT_MISSING = ZARNIK_HR(0x8002710Du);

// Any other failure that Subversion reports carries its error code (the "E" number of svn's
// messages, such as 155007) as an interface-specific code; failures of our own are E_INVALIDARG
// (bad input), E_POINTER (a missing out pointer) or E_FAIL.
inline constexpr HRESULT VexorHresultFromSvnError(int svnCode) {
    return components::HresultFromSvnCode(svnCode);
}

// The Subversion error code of an HRESULT made by VexorHresultFromSvnError; 0 for any other.
inline constexpr int VexorSvnErrorFromHresult(HRESULT hr) {
    return components::SvnCodeFromHresult(hr);
}

// --- options of IVexorClient::SetOption ---

enum VexorOption : LONG {
    // Text ".svn" or "_svn": the administrative folder name, for the whole process. Accepted only
    // before the process's first Subversion operation, or when it names the folder in use.
    VEXOR_OPTION_ADMIN_DIR = 0,
    // Boolean; kept and without effect (callers always pass true).
    VEXOR_OPTION_FIXED = 1,
    // Text: the user name given to servers (empty: the login name libsvn would use).
    VEXOR_OPTION_USER_NAME = 2,
    // Boolean: true keeps credentials out of the authentication cache on disk.
    VEXOR_OPTION_NO_AUTH_CACHE = 5,
};

// --- events ---

// DISPIDs of IVexorClientEvents; raised on the calling thread while a call runs.
enum VexorEventId : DISPID {
    // One argument: the client (IDispatch). Raised from libsvn's cancel check, at most about
    // every 50 ms; a handler may call IVexorClient::Cancel.
    VEXOR_EVENT_IDLE = 1,
    // One argument: an IVexorNotifyInfo (as IDispatch) for one notification of libsvn.
    VEXOR_EVENT_WCNOTIFY = 2,
    // Two 32-bit integers: bytes transferred so far and the total (-1 when unknown).
    VEXOR_EVENT_WCPROGRESS = 3,
};

// The events interface: a dispatch interface only (sinks receive the events by Invoke).
struct IVexorClientEvents : IDispatch {
    ZARNIK_COM_INTERFACE(IVexorClientEvents, IDispatch, "{8F2AEEE1-818A-466B-8847-8B2C7D77A0F2}")
};

// --- the string list ---

struct IVexorStringList : IDispatch {
    ZARNIK_COM_INTERFACE(IVexorStringList, IDispatch, "{FA00D726-F63B-494E-977C-6323A62C23F4}")
    // Items are counted from 1; DISP_E_BADINDEX outside 1..Count.
    virtual HRESULT Item(LONG index, BSTR* value) = 0;
    virtual HRESULT Count(LONG* count) = 0;
    virtual HRESULT Add(BSTR value) = 0;
    virtual HRESULT Clear() = 0;
};

// --- notifications (events and the result of Update) ---

struct IVexorNotifyInfo : IDispatch {
    ZARNIK_COM_INTERFACE(IVexorNotifyInfo, IDispatch, "{4CCA1368-64DB-4935-9A31-38F96FE55D56}")
    // The local path, or the URL for repository operations.
    virtual HRESULT Path(BSTR* path) = 0;
    // svn_wc_notify_action_t: 0 add, 2 delete, 3 restore, 4 revert, 6 resolved, 8 update delete,
    // 9 update add, 10 update update, 15-18 commit modified/added/deleted/replaced, 21 locked,
    // 22 unlocked, 23 failed lock, 24 failed unlock, ...
    virtual HRESULT Action(LONG* action) = 0;
    // svn_node_kind_t: 0 none, 1 file, 2 folder, 3 unknown.
    virtual HRESULT Kind(LONG* kind) = 0;
    // svn_wc_notify_state_t: 0 inapplicable, 1 unknown, 2 unchanged, 3 missing, 4 obstructed,
    // 5 changed, 6 merged, 7 conflicted, 8 source missing.
    virtual HRESULT ContentState(LONG* state) = 0;
    virtual HRESULT PropState(LONG* state) = 0;
    // svn_wc_notify_lock_state_t.
    virtual HRESULT LockState(LONG* state) = 0;
    // The revision the notification names, -1 when none.
    virtual HRESULT Revision(LONG* revision) = 0;
    virtual HRESULT MimeType(BSTR* type) = 0;
    // The Subversion error code of a failure the notification reports (0 for none) and its text.
    virtual HRESULT ErrorCode(LONG* code) = 0;
    virtual HRESULT ErrorText(BSTR* text) = 0;
};

struct IVexorNotifyList : IDispatch {
    ZARNIK_COM_INTERFACE(IVexorNotifyList, IDispatch, "{2751D481-1A1F-4B7F-99F9-9B40A57639AF}")
    // Counted from 1, in the order the notifications were raised.
    virtual HRESULT Item(LONG index, IVexorNotifyInfo** info) = 0;
    virtual HRESULT Count(LONG* count) = 0;
};

// --- locks ---

struct IVexorLockInfo : IDispatch {
    ZARNIK_COM_INTERFACE(IVexorLockInfo, IDispatch, "{CED0C4EC-F623-418B-ADB8-CD92945CCB30}")
    // The repository path of the locked item.
    virtual HRESULT Path(BSTR* path) = 0;
    virtual HRESULT Token(BSTR* token) = 0;
    virtual HRESULT Owner(BSTR* owner) = 0;
    virtual HRESULT Comment(BSTR* comment) = 0;
    virtual HRESULT CreationDate(BSTR* date) = 0;
    virtual HRESULT ExpirationDate(BSTR* date) = 0;
    // One line for people: the owner, the creation date, and ": " and the comment when there is one.
    virtual HRESULT Text(BSTR* text) = 0;
};

// --- status ---

// Of a versioned path: what the working copy records.
struct IVexorWcEntry : IDispatch {
    ZARNIK_COM_INTERFACE(IVexorWcEntry, IDispatch, "{A2640906-9AFD-47CF-92EE-4BFFEA328DE0}")
    virtual HRESULT Path(BSTR* path) = 0;
    virtual HRESULT Url(BSTR* url) = 0;
    // svn_node_kind_t.
    virtual HRESULT Kind(LONG* kind) = 0;
    // The base revision; -1 when it has none (an added item).
    virtual HRESULT Revision(LONG* revision) = 0;
    virtual HRESULT RepositoryRoot(BSTR* url) = 0;
    virtual HRESULT RepositoryUuid(BSTR* uuid) = 0;
    virtual HRESULT CommittedAuthor(BSTR* author) = 0;
    // As the log shows dates: "2011-05-03 12:34:56 +0200 (Tue, 03 May 2011)"; empty when none.
    virtual HRESULT CommittedDate(BSTR* date) = 0;
    virtual HRESULT LockToken(BSTR* token) = 0;
    virtual HRESULT LockOwner(BSTR* owner) = 0;
    virtual HRESULT LockComment(BSTR* comment) = 0;
    // svn_depth_t.
    virtual HRESULT Depth(LONG* depth) = 0;
    // The last revision in which the item changed; -1 when it has none.
    virtual HRESULT Revision2(LONG* revision) = 0;
};

struct IVexorStatusEntry : IDispatch {
    ZARNIK_COM_INTERFACE(IVexorStatusEntry, IDispatch, "{DAA0C564-E1E7-449F-B9BC-36C0062DA37C}")
    virtual HRESULT Path(BSTR* path) = 0;
    // Null (with S_OK) for a path that is not under version control.
    virtual HRESULT WcEntry(IVexorWcEntry** entry) = 0;
    // svn_wc_status_kind: 1 none, 2 unversioned, 3 normal, 4 added, 5 missing, 6 deleted,
    // 7 replaced, 8 modified, 9 merged, 10 conflicted, 11 ignored, 12 obstructed, 13 external,
    // 14 incomplete.
    virtual HRESULT NodeStatus(LONG* status) = 0;
    virtual HRESULT TextStatus(LONG* status) = 0;
    virtual HRESULT PropStatus(LONG* status) = 0;
    virtual HRESULT Versioned(VARIANT_BOOL* versioned) = 0;
    virtual HRESULT Conflicted(VARIANT_BOOL* conflicted) = 0;
    virtual HRESULT Copied(VARIANT_BOOL* copied) = 0;
    virtual HRESULT Switched(VARIANT_BOOL* switched) = 0;
    // The lock this working copy holds, and the one the repository holds (asked of the server
    // only); null when none.
    virtual HRESULT Lock(IVexorLockInfo** lock) = 0;
    virtual HRESULT RepositoryLock(IVexorLockInfo** lock) = 0;
    // The change waiting in the repository (with the server asked), as svn_wc_status_kind: 4 added,
    // 6 deleted, 7 replaced, 8 modified; 1 none.
    virtual HRESULT Kind(LONG* kind) = 0;
};

struct IVexorStatusEntry2 : IVexorStatusEntry {
    ZARNIK_COM_INTERFACE(IVexorStatusEntry2, IVexorStatusEntry, "{12BEDFFF-A970-4A7F-8A5F-84F1170C6B9E}")
    virtual HRESULT TextStatusInRepository(LONG* status) = 0;
    virtual HRESULT PropStatusInRepository(LONG* status) = 0;
    // Of the newest change in the repository (with the server asked): -1 / empty otherwise.
    virtual HRESULT RepositoryRevision(LONG* revision) = 0;
    virtual HRESULT RepositoryAuthor(BSTR* author) = 0;
    virtual HRESULT Changelist(BSTR* name) = 0;
    virtual HRESULT FileSize(LONGLONG* size) = 0;
    // The base revision of the item, negative when unknown (unversioned or added).
    virtual HRESULT Revision(LONG* revision) = 0;
};

struct IVexorStatusTextMap : IDispatch {
    ZARNIK_COM_INTERFACE(IVexorStatusTextMap, IDispatch, "{B10FFC92-A355-4994-A1DE-AB53AA0A52AE}")
    virtual HRESULT Count(LONG* count) = 0;
    // The status text of a reported path (see Status); E_INVALIDARG for a path not reported.
    virtual HRESULT Item(BSTR path, BSTR* text) = 0;
};

struct IVexorStatusEntryMap : IDispatch {
    ZARNIK_COM_INTERFACE(IVexorStatusEntryMap, IDispatch, "{1F995952-B4B1-4EE3-AF4F-882BD2F9099F}")
    virtual HRESULT Count(LONG* count) = 0;
    virtual HRESULT Item(BSTR path, IVexorStatusEntry** entry) = 0;
};

struct IVexorStatus : IDispatch {
    ZARNIK_COM_INTERFACE(IVexorStatus, IDispatch, "{1515E22F-75CC-4E12-96A0-E7EB2E1116C2}")
    // The reported paths in the order Subversion reported them (absolute, "/" separators; the
    // target itself first); each path once.
    virtual HRESULT Paths(IVexorStringList** paths) = 0;
    virtual HRESULT Texts(IVexorStatusTextMap** texts) = 0;
    virtual HRESULT Entries(IVexorStatusEntryMap** entries) = 0;
    // With the server asked: the revision the status was compared against; -1 otherwise.
    virtual HRESULT Revision(LONG* revision) = 0;
};

// --- log ---

struct IVexorLogEntry : IDispatch {
    ZARNIK_COM_INTERFACE(IVexorLogEntry, IDispatch, "{A9D9232B-A471-4FF4-AF4E-0A8A75F0422F}")
    virtual HRESULT Revision(LONG* revision) = 0;
    // "2011-05-03 12:34:56 +0200 (Tue, 03 May 2011)" in local time; empty when the revision has
    // no date.
    virtual HRESULT Date(BSTR* date) = 0;
    virtual HRESULT Author(BSTR* author) = 0;
    virtual HRESULT Message(BSTR* message) = 0;
    // Changed paths (when asked for) in the order of their paths, counted from 1.
    virtual HRESULT ChangedPathCount(LONG* count) = 0;
    // path: from the repository root ("/trunk/a.c"); action "A", "D", "M" or "R"; the copy
    // source's path and revision, empty and 0 when the item was not copied.
    virtual HRESULT ChangedPath(LONG index, BSTR* path, BSTR* action, BSTR* copyFromPath,
                                LONG* copyFromRevision) = 0;
};

struct IVexorLogList : IDispatch {
    ZARNIK_COM_INTERFACE(IVexorLogList, IDispatch, "{675D1131-AEC5-4192-B310-2A5E71F653E5}")
    virtual HRESULT Count(LONG* count) = 0;
    // Counted from 1, in the order of the revision range asked for (HEAD to 0: newest first).
    virtual HRESULT Item(LONG index, IVexorLogEntry** entry) = 0;
};

// --- info ---

struct IVexorInfoEntry : IDispatch {
    ZARNIK_COM_INTERFACE(IVexorInfoEntry, IDispatch, "{11424F9A-6ABC-4DEE-828F-51CEAC1F28A7}")
    virtual HRESULT Url(BSTR* url) = 0;
    virtual HRESULT RepositoryRoot(BSTR* url) = 0;
    virtual HRESULT RepositoryUuid(BSTR* uuid) = 0;
    // The local path or the URL the entry describes.
    virtual HRESULT Path(BSTR* path) = 0;
    virtual HRESULT LastChangedAuthor(BSTR* author) = 0;
    virtual HRESULT LastChangedDate(BSTR* date) = 0;
    // Of a working-copy item: "normal", "add", "delete" or "replace"; empty for a URL.
    virtual HRESULT Schedule(BSTR* schedule) = 0;
    virtual HRESULT CopyFromUrl(BSTR* url) = 0;
    virtual HRESULT Checksum(BSTR* checksum) = 0;
    virtual HRESULT Changelist(BSTR* name) = 0;
    // The revision of the item (the base revision of a working-copy item).
    virtual HRESULT Revision(LONG* revision) = 0;
    virtual HRESULT LastChangedRevision(LONG* revision) = 0;
    virtual HRESULT CopyFromRevision(LONG* revision) = 0;
    // Whether the entry describes a working-copy item.
    virtual HRESULT HasWcInfo(VARIANT_BOOL* has) = 0;
    // The size of a file in the repository, -1 when unknown.
    virtual HRESULT Size(LONGLONG* size) = 0;
    // Microseconds since 1970 (UTC): the last change, and the working file's recorded time.
    virtual HRESULT LastChangedTime(LONGLONG* time) = 0;
    virtual HRESULT TextTime(LONGLONG* time) = 0;
    // svn_node_kind_t.
    virtual HRESULT Kind(LONG* kind) = 0;
    // The working copy's root folder; empty for a URL.
    virtual HRESULT WorkingCopyRoot(BSTR* path) = 0;
    // The lock (null when none).
    virtual HRESULT Lock(IVexorLockInfo** lock) = 0;
};

struct IVexorInfoList : IDispatch {
    ZARNIK_COM_INTERFACE(IVexorInfoList, IDispatch, "{6459E1FA-0067-4834-9CDE-F345661A4070}")
    virtual HRESULT Count(LONG* count) = 0;
    virtual HRESULT Item(LONG index, IVexorInfoEntry** entry) = 0;
};

// --- properties ---

// The properties of one path.
struct IVexorPropSet : IDispatch {
    ZARNIK_COM_INTERFACE(IVexorPropSet, IDispatch, "{69CE4337-3F44-41A1-9FA9-5FE175CE4F8C}")
    virtual HRESULT Path(BSTR* path) = 0;
    virtual HRESULT Count(LONG* count) = 0;
    // The properties in the order of their names: First gives the first and restarts, Next the
    // one after the last given. S_FALSE with empty texts when there is none left.
    virtual HRESULT First(BSTR* name, BSTR* value) = 0;
    virtual HRESULT Next(BSTR* name, BSTR* value) = 0;
};

struct IVexorPropList : IDispatch {
    ZARNIK_COM_INTERFACE(IVexorPropList, IDispatch, "{D2AA95F4-CD3D-4012-9726-AF7CE9327B38}")
    virtual HRESULT Count(LONG* count) = 0;
    // Item 1 is always the asked path itself (empty when it has no properties).
    virtual HRESULT Item(LONG index, IVexorPropSet** set) = 0;
};

// --- blame ---

struct IVexorBlameLine : IDispatch {
    ZARNIK_COM_INTERFACE(IVexorBlameLine, IDispatch, "{DCFD2F27-825F-4259-847E-9B4192C6ACED}")
    // Counted from 0, as libsvn counts them.
    virtual HRESULT LineNumber(LONG* line) = 0;
    // The revision that last changed the line; -1 for a line changed in the working copy.
    virtual HRESULT Revision(LONG* revision) = 0;
    virtual HRESULT Author(BSTR* author) = 0;
    virtual HRESULT Date(BSTR* date) = 0;
    // The line without its line end.
    virtual HRESULT Text(BSTR* text) = 0;
};

struct IVexorBlameList : IDispatch {
    ZARNIK_COM_INTERFACE(IVexorBlameList, IDispatch, "{1176DFC3-509A-4483-87B3-B5C2EC1EC69A}")
    virtual HRESULT Count(LONG* count) = 0;
    virtual HRESULT Item(LONG index, IVexorBlameLine** line) = 0;
};

// --- the client ---

struct IVexorClient : IDispatch {
    ZARNIK_COM_INTERFACE(IVexorClient, IDispatch, "{E401096E-424A-4706-88D5-4CA0F2E45068}")

    // The status of a path: with recurse false a folder and its immediate children, otherwise the
    // whole tree. getAll: also unchanged items; update: ask the server (out-of-date marks and
    // locks) against `revision` (empty: HEAD); noIgnore: also ignored items.
    //
    // A status text has at least eight columns, as `svn status` prints them:
    //   0 the item ("A" added, "C" conflicted, "D" deleted, "I" ignored, "M" modified, "R" replaced,
    //     "X" external, "?" unversioned, "!" missing, "~" obstructed, blank unchanged)
    //   1 the properties ("M", "C" or blank)  2 "L" locked for a running operation
    //   3 "+" copied with history             4 "S" switched or "X" a file external
    //   5 the lock: "K" held here; with the server asked also "O" held elsewhere, "T" stolen,
    //     "B" broken                            6 "C" a tree conflict
    //   7 "*" newer in the repository (with the server asked), where `svn status -u` prints it in
    //     its ninth column
    // then, for versioned items, " ", the working revision and the last changed revision (each
    // right-aligned in 8 characters), " " and the last author.
    virtual HRESULT Status(BSTR path, VARIANT_BOOL recurse, BSTR revision, VARIANT_BOOL getAll,
                           VARIANT_BOOL update, VARIANT_BOOL noIgnore, VARIANT_BOOL ignoreExternals,
                           IVexorStatus** status) = 0;
    // Schedules paths for addition (unversioned parents inside the working copy are added too).
    virtual HRESULT Add(IVexorStringList* paths, VARIANT_BOOL recurse, VARIANT_BOOL force,
                        VARIANT_BOOL noIgnore) = 0;
    // Updates working-copy paths to a revision (empty: HEAD); with recurse false a folder and its
    // files only. Gives every notification the update raised. Unlike libsvn's update, one that is
    // cut off (a server that dies, a cancel) does not leave the write lock it took, nor the work it
    // had queued, in the working copy: that work is finished and the lock given up, as `svn cleanup`
    // does, for this call's own lock only (another program's is never touched). Every call that
    // changes a working copy does the same when it fails.
    virtual HRESULT Update(IVexorStringList* paths, BSTR revision, VARIANT_BOOL recurse,
                           VARIANT_BOOL ignoreExternals, IVexorNotifyList** notifications) = 0;
    // The entries below a URL (or a working-copy path's URL), relative to it; folders end in "/".
    virtual HRESULT List(BSTR url, BSTR revision, BSTR pegRevision, VARIANT_BOOL recurse,
                         IVexorStringList** entries) = 0;
    // Locks and unlocks working-copy paths or URLs (not both in one call). A path that could not
    // be locked or unlocked fails the call with that path's error.
    virtual HRESULT Lock(IVexorStringList* paths, BSTR comment, VARIANT_BOOL force) = 0;
    virtual HRESULT Unlock(IVexorStringList* paths, VARIANT_BOOL force) = 0;
    virtual HRESULT Revert(IVexorStringList* paths, VARIANT_BOOL recurse) = 0;
    // Schedules working-copy paths for deletion, or deletes URLs in one commit with the message.
    virtual HRESULT Delete(IVexorStringList* paths, BSTR message, VARIANT_BOOL force) = 0;
    // Makes folders in the working copy (scheduled for addition) or at URLs (one commit). A URL
    // whose parent folder is missing fails with VEXOR_E_PARENT_MISSING.
    virtual HRESULT MakeDir(IVexorStringList* paths, BSTR message) = 0;
    // Moves with history. One destination per source, or one destination folder for them all.
    // A source already renamed on disk to its destination is recorded as moved. A move the working
    // copy holds already from the source to the destination stands, and a source found on disk
    // while its destination is not goes back to the destination's name. force allows a move in a
    // working copy of mixed revisions.
    virtual HRESULT Move(IVexorStringList* sources, IVexorStringList* destinations, VARIANT_BOOL force,
                         BSTR message) = 0;
    // Marks conflicts as resolved, keeping the working file as it is.
    virtual HRESULT Resolved(IVexorStringList* paths, VARIANT_BOOL recurse) = 0;
    // Commits the paths in one commit; with recurse false only the items named, and the folders
    // scheduled for addition that hold them. A move goes whole: either half of it committed takes
    // the other along. keepLocks keeps the locks of committed files. Nothing to commit is not a
    // failure.
    virtual HRESULT Commit(IVexorStringList* paths, BSTR message, VARIANT_BOOL recurse,
                           VARIANT_BOOL keepLocks) = 0;
    // Copies sources (at `revision`) to one destination per source, or into one destination
    // folder; to a URL in one commit with the message.
    virtual HRESULT Copy(IVexorStringList* sources, IVexorStringList* destinations, BSTR message,
                         BSTR revision) = 0;
    // urlAndPath holds the URL and then the local folder. Files already in the folder are kept
    // (as local changes where they differ). With recurse false the URL's files only.
    virtual HRESULT Checkout(IVexorStringList* urlAndPath, BSTR revision, BSTR pegRevision,
                             VARIANT_BOOL recurse, VARIANT_BOOL ignoreExternals) = 0;
    // The log of the targets (one URL, or working-copy paths) from startRevision to endRevision
    // (empty: HEAD and 0); limit 0 means all.
    virtual HRESULT Log(IVexorStringList* targets, BSTR startRevision, BSTR endRevision, LONG limit,
                        VARIANT_BOOL discoverChangedPaths, VARIANT_BOOL strictNodeHistory,
                        IVexorLogList** log) = 0;
    // With both revisions empty a working-copy path is answered from the working copy alone.
    virtual HRESULT Info(IVexorStringList* targets, BSTR revision, BSTR pegRevision, VARIANT_BOOL recurse,
                         IVexorInfoList** info) = 0;
    // The value of the property on the path itself; empty when it is not set.
    virtual HRESULT PropGet(BSTR path, BSTR name, BSTR revision, BSTR pegRevision, VARIANT_BOOL recurse,
                            BSTR* value) = 0;
    // Sets a property in the working copy; force skips libsvn's checks of the value.
    virtual HRESULT PropSet(BSTR path, BSTR name, BSTR value, VARIANT_BOOL recurse, VARIANT_BOOL force) = 0;
    virtual HRESULT PropDel(BSTR path, BSTR name, VARIANT_BOOL recurse) = 0;
    virtual HRESULT PropList(BSTR path, BSTR revision, BSTR pegRevision, VARIANT_BOOL recurse,
                             IVexorPropList** list) = 0;
    virtual HRESULT Blame(BSTR path, BSTR pegRevision, BSTR startRevision, BSTR endRevision,
                          IVexorBlameList** lines) = 0;
    // The content of a file at a revision, byte for byte (keywords and line ends as the working
    // copy would have them).
    virtual HRESULT Cat(BSTR path, BSTR pegRevision, BSTR revision, BSTR* content) = 0;
    // Writes the unified difference of path1@revision1 and path2@revision2 (an empty revision2 of a
    // working-copy path: the working file) into outputFile. options: svn's diff options such as
    // "-w" or "-b --ignore-eol-style". errorFile (may be empty) receives the warnings;
    // headerEncoding (may be empty: UTF-8).
    virtual HRESULT Diff(BSTR options, BSTR path1, BSTR revision1, BSTR path2, BSTR revision2,
                         BSTR outputFile, BSTR errorFile, BSTR headerEncoding, VARIANT_BOOL recurse,
                         VARIANT_BOOL ignoreAncestry, VARIANT_BOOL noDiffDeleted,
                         VARIANT_BOOL ignoreContentType) = 0;
    // Merges the difference source1@revision1 .. source2@revision2 into the working-copy target;
    // with dryRun only the notifications are raised.
    virtual HRESULT Merge(BSTR source1, BSTR revision1, BSTR source2, BSTR revision2, BSTR targetPath,
                          VARIANT_BOOL recurse, VARIANT_BOOL ignoreAncestry, VARIANT_BOOL force,
                          VARIANT_BOOL dryRun) = 0;
    // Revision properties of the repository of a URL (or working-copy path).
    virtual HRESULT RevPropGet(BSTR url, BSTR name, BSTR revision, BSTR* value) = 0;
    virtual HRESULT RevPropSet(BSTR url, BSTR name, BSTR value, BSTR revision, VARIANT_BOOL force) = 0;
    // The version of the Subversion library, such as "1.14.2 (r1899510)". The two arguments are
    // not used.
    virtual HRESULT GetVersion(VARIANT reserved1, VARIANT reserved2, BSTR* version) = 0;
    // Attaches an authentication context of the logon component: an id it made, or 0 for a new
    // one. Gives the id attached; an unknown or released id fails.
    virtual HRESULT AttachAuthContext(LONG id, LONG* attachedId) = 0;
    // Asks the running call (of any thread) to stop; it then fails with the cancelled error
    // (E200015), leaving no lock of its own in the working copy. Each call starts uncancelled.
    virtual HRESULT Cancel() = 0;
    virtual HRESULT SetOption(LONG option, VARIANT value) = 0;
    // Succeeds when the URL exists at the revision (the server is reachable and knows it).
    virtual HRESULT CheckUrl(BSTR url, BSTR revision) = 0;
    // Gives working files their base content again and brings back missing ones, keeping what
    // is scheduled and the properties.
    virtual HRESULT Restore(IVexorStringList* paths, VARIANT_BOOL recurse) = 0;
};

struct IVexorClient2 : IVexorClient {
    ZARNIK_COM_INTERFACE(IVexorClient2, IVexorClient, "{94517D8B-3DF3-4895-BAB2-5056D282A930}")
    // svn_node_kind_t of the URL at the revision: 0 none, 1 file, 2 folder.
    virtual HRESULT CheckPath(BSTR url, BSTR revision, LONG* kind) = 0;
    // The repository root URL of a URL or working-copy path.
    virtual HRESULT QueryText(BSTR urlOrPath, BSTR* rootUrl) = 0;
};

struct IVexorClient3 : IVexorClient2 {
    ZARNIK_COM_INTERFACE(IVexorClient3, IVexorClient2, "{EADC1A8D-92B0-412C-81F3-94146CC78153}")
    // Makes a folder inside a working copy a complete part of it: the folder is brought in from
    // the repository at its parent's revision with all it holds, files already there kept (as
    // local changes where they differ).
    virtual HRESULT AdjustFolder(BSTR path) = 0;
    // The three files of a text conflict, as names in the conflicted file's folder: the base
    // version, the repository version (theirs) and the working version before the update (mine).
    virtual HRESULT ConflictFiles(BSTR path, BSTR* baseFile, BSTR* repositoryFile, BSTR* workingFile) = 0;
    // The repository URL of a working-copy path.
    virtual HRESULT UrlFromPath(BSTR path, BSTR* url) = 0;
};

struct IVexorClient4 : IVexorClient3 {
    ZARNIK_COM_INTERFACE(IVexorClient4, IVexorClient3, "{CB302876-A924-4072-849E-46993938F2E3}")
    // Switches a working-copy path to a URL at a revision (empty: HEAD).
    virtual HRESULT Switch(BSTR path, BSTR url, BSTR revision, VARIANT_BOOL recurse) = 0;
};

// Our own addition: one working-copy context for a run of calls. Each call otherwise opens the
// working copies it reads afresh, which costs a database open per call. While held, the calls that
// only read a working copy (Status, Info, UrlFromPath, QueryText, PropGet, PropList, ConflictFiles)
// share one context; a call that changes a working copy, or one that fails in the database, gets a
// fresh one as before and drops the shared one. Holds are counted per thread: each TRUE needs its
// FALSE on the same thread. The shared context serves the thread whose read opened it and is
// closed when that thread's last hold is given back (a working copy replaced on disk after that is
// seen afresh); another thread's reads meanwhile open their own, as without a hold. FALSE with no
// hold of the calling thread is E_UNEXPECTED.
struct IVexorWcHold : IUnknown {
    ZARNIK_COM_INTERFACE(IVexorWcHold, IUnknown, "{C82AB677-BC57-43D8-BE64-592E4979E7C6}")
    virtual HRESULT HoldWorkingCopyContext(VARIANT_BOOL hold) = 0;
};

// Our own addition: working-copy changes that never touch the files on disk, so an item can leave
// version control, or a scheduled change be undone, without anything of the person's removed or
// overwritten.
struct IVexorKeepLocal : IUnknown {
    ZARNIK_COM_INTERFACE(IVexorKeepLocal, IUnknown, "{6D3A4C1E-8B2F-4E57-9C0A-71F2D5B3E8A4}")
    // Schedules working-copy paths for deletion and leaves them on disk as unversioned items
    // (libsvn's keep-local delete); edited files are kept as they are, force or not.
    virtual HRESULT DeleteKeepLocal(IVexorStringList* paths, VARIANT_BOOL force) = 0;
    // Undoes what is scheduled on the paths, and with recurse below them too, in the working copy's
    // records only; the files on disk stay as they are (libsvn's metadata-only revert). A folder's
    // scheduled deletion can only be undone with recurse.
    virtual HRESULT RevertKeepLocal(IVexorStringList* paths, VARIANT_BOOL recurse) = 0;
    // Deletes the item of a working-copy path in the repository and then takes it out of the
    // working copy, everything on disk kept unversioned: the end of DeleteKeepLocal and a Commit of
    // it, except that the working copy's records change only once the repository took the
    // deletion, so a refused or failed commit leaves everything scheduled below the item as it was
    // (a scheduled deletion cannot be undone without losing what was scheduled below it). The
    // working copy's write lock on the item's folder and on everything below the item is taken
    // first and held to the end: where it is held elsewhere the call fails as locked, with nothing
    // sent. The deletion is sent alone, against the item's base revision, with the lock tokens
    // held below it; once the repository holds it the call succeeds, the notification of a
    // committed deletion is raised for the path, and the working copy records the deletion as
    // committed without asking the server. An item the repository's youngest revision lacks
    // already, because it or a folder above it was deleted since the item's base revision without
    // being copied elsewhere in the same revision (an earlier deletion the working copy never
    // caught up with), is only recorded so, giving the youngest revision; one that was moved away
    // (copied elsewhere by the revision that deleted it) fails as out of date, nothing changed.
    // An item scheduled for addition is only taken out of the working copy,
    // and gives -1. An item that stands elsewhere in the repository than its parent folder puts it
    // (switched, a working copy of its own) fails first.
    virtual HRESULT CommitDeletion(BSTR path, BSTR message, LONG* revision) = 0;
};

// Our own addition: a change of one property of a working file committed alone, so that edits
// of the file's text and of its other properties stay local.
struct IVexorPropCommit : IUnknown {
    ZARNIK_COM_INTERFACE(IVexorPropCommit, IUnknown, "{3F0B8E52-6C1D-4A7E-9B24-D85A1C6E0F37}")
    // Commits the property `name` of the working file `path` with the value the working copy
    // holds (none: the property is deleted), against the file's base revision, with the file's
    // lock token and keeping the lock; then brings the file's record up to the new revision. The
    // file's other local changes stay as they are. Gives the new revision, or -1 when nothing was
    // committed: the base revision already holds that value, or the file is scheduled (not in the
    // repository as it stands), so the property goes with the file's own commit. A file changed
    // in the repository since its base revision fails as out of date.
    virtual HRESULT CommitProperty(BSTR path, BSTR name, BSTR message, LONG* revision) = 0;
};

// Our own addition: a working copy of one repository folder alone, none of its files or
// sub-folders (libsvn's depth empty): all that changing and committing the folder's own
// properties needs, whatever the folder holds.
struct IVexorFolderCheckout : IUnknown {
    ZARNIK_COM_INTERFACE(IVexorFolderCheckout, IUnknown, "{D9DC0D89-256E-4A80-A4E7-C8262296E817}")
    // Checks the folder at `url` out into the local folder `path` at `revision` (empty: HEAD),
    // the revision also being the peg revision.
    virtual HRESULT CheckoutFolderOnly(BSTR url, BSTR path, BSTR revision) = 0;
};

// Our own addition: what a watcher of working copies keeps of each versioned item, read in one
// status walk of the working copy (every item, no server, externals left out) without making the
// full status results.
struct IVexorWcRecordList : IUnknown {
    ZARNIK_COM_INTERFACE(IVexorWcRecordList, IUnknown, "{1B0B035C-6A37-4C5B-B4CC-A74F5279DA69}")
    virtual HRESULT Count(LONG* count) = 0;
    // Item `index` (1-based): its absolute path, its svn_node_kind_t, the revision of its last
    // committed change (-1 when it has none), whether it is scheduled for addition, and for a folder
    // the committed value of the property the walk was asked for (empty when it has none; always
    // empty for a file). An update that brings an item nothing leaves its changed revision as it was.
    virtual HRESULT Item(LONG index, BSTR* path, LONG* kind, LONG* changedRevision, VARIANT_BOOL* added,
                         BSTR* value) = 0;
};

struct IVexorWcRecords : IUnknown {
    ZARNIK_COM_INTERFACE(IVexorWcRecords, IUnknown, "{C86FC011-3CA8-4595-97CF-2B817631FFE5}")
    // The records of `path` and every versioned item below it, in the walk's order; `property`
    // names the folder property whose committed value each folder's record carries (empty: none).
    virtual HRESULT WcRecords(BSTR path, BSTR property, IVexorWcRecordList** records) = 0;
};

// Our own addition: the local status of a whole tree handed to a reader item by item as libsvn
// reports them, without a result object per item. A reader that keeps a few facts of each item of
// a large working copy would otherwise wait for all of them and hold them all at once.
struct VexorStatusItem {
    const char* Path = "";       // absolute, "/" separators
    const char* Text = "";       // the status text (see IVexorClient::Status)
    LONG NodeStatus = 1;         // as IVexorStatusEntry::NodeStatus
    LONG Kind = 1;               // as IVexorStatusEntry::Kind
    LONG Revision = -1;          // as IVexorStatusEntry2::Revision
    bool Versioned = false;      // when true, the working-copy facts below hold
    LONG ChangedRevision = -1;   // as IVexorWcEntry::Revision2
    LONG NodeKind = 0;           // svn_node_kind_t
    LONG Depth = 0;              // svn_depth_t
    LONG TextStatus = 1;         // as IVexorStatusEntry::TextStatus
    bool Copied = false;         // as IVexorStatusEntry::Copied
    bool TreeConflicted = false; // the victim of a tree conflict
    LONGLONG FileSize = -1;      // as IVexorStatusEntry2::FileSize
};

struct IVexorStatusReader {
    // A failure ends the walk, which then fails with it.
    virtual HRESULT Item(const VexorStatusItem& item) = 0;

protected:
    ~IVexorStatusReader() = default;
};

struct IVexorStatusWalk : IUnknown {
    ZARNIK_COM_INTERFACE(IVexorStatusWalk, IUnknown, "{7C12BCD3-86A9-4F2C-86A0-AF2A2E06E04A}")
    // The local status of path and of everything below it to the depths the working copy has;
    // getAll, noIgnore and ignoreExternals as for IVexorClient::Status. The reader is called on
    // the calling thread while the walk runs; the item's texts live for that call only.
    virtual HRESULT WalkStatus(BSTR path, VARIANT_BOOL getAll, VARIANT_BOOL noIgnore,
                               VARIANT_BOOL ignoreExternals, IVexorStatusReader* reader) = 0;
    // The local status text of path itself, as IVexorClient::Status gives it, read without
    // looking at anything below it; empty when `svn status` would not show the path.
    virtual HRESULT OwnStatus(BSTR path, BSTR* text) = 0;
    // The versioned items that WalkStatus with getAll and ignoreExternals true and noIgnore false
    // gives for path and below it, the folders alone when foldersOnly, read without looking at
    // any working file by itself: a file's changes to its text are not seen (its NodeStatus,
    // TextStatus and Text say what they would for an unchanged file, and its FileSize is -1);
    // every other fact is the same. The walk of a large tree then costs little more than its
    // folders do.
    virtual HRESULT WalkVersioned(BSTR path, VARIANT_BOOL foldersOnly, IVexorStatusReader* reader) = 0;
    // WalkStatus with the repository asked as well: each item as IVexorClient::Status with update
    // gives it (its Kind is its change in the repository, its Text shows the repository's lock).
    virtual HRESULT WalkServerStatus(BSTR path, VARIANT_BOOL getAll, VARIANT_BOOL noIgnore,
                                     VARIANT_BOOL ignoreExternals, IVexorStatusReader* reader) = 0;
    // Whether the working copy leaves out of path anything the repository may hold there: an item
    // excluded by its user (an update with depth exclude), which no walk shows, or path or a folder
    // below it kept at a depth less than infinity. Only the working copy's records are read.
    virtual HRESULT FindLeftOut(BSTR path, VARIANT_BOOL* found) = 0;
};

ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorClient);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorClient2);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorClient3);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorClient4);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorWcHold);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorKeepLocal);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorPropCommit);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorFolderCheckout);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorWcRecords);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorWcRecordList);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorStatusWalk);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorStringList);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorNotifyInfo);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorNotifyList);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorWcEntry);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorStatusEntry);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorStatusEntry2);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorStatusTextMap);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorStatusEntryMap);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorStatus);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorLogEntry);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorLogList);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorLockInfo);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorInfoEntry);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorInfoList);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorPropSet);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorPropList);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorBlameLine);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorBlameList);
