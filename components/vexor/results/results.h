// The result objects of the client's calls. Each holds a copy of what libsvn reported (plain
// C++ data, independent of libsvn's pools) and is read through its interface; objects are
// immutable once made, so any thread may read them.
#pragma once

#include "components/vexor/vexor.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexor {

struct LockData {
    std::string path, token, owner, comment, created, expires;
};

// A text that many results of one call hold alike (a repository's root and UUID, a commit date),
// kept once and shared by them.
class SharedText {
public:
    SharedText() = default;
    SharedText(std::string text) : text_(std::make_shared<const std::string>(std::move(text))) {}

    const std::string& str() const { return text_ ? *text_ : Empty(); }
    bool empty() const { return str().empty(); }
    bool operator==(std::string_view other) const { return str() == other; }

private:
    static const std::string& Empty() {
        static const std::string empty;
        return empty;
    }
    std::shared_ptr<const std::string> text_;
};

// A lock of a status result: most items have none, so a status entry keeps a pointer rather than
// the lock's texts, and its working-copy entry shares it.
using SharedLock = std::shared_ptr<const LockData>;

struct WcEntryData {
    // url empty with reposRelpath set: the URL is repositoryRoot joined with reposRelpath, built
    // when it is asked for (most status readers never ask). path empty: the status entry's path.
    std::string path, url, committedAuthor;
    SharedText repositoryRoot, repositoryUuid, committedDate;
    std::string reposRelpath;
    LONG kind = 0;
    LONG revision = -1;
    LONG changedRevision = -1;
    LONG depth = 0;
    SharedLock lock;
};

struct StatusEntryData {
    std::string path;
    std::string text; // the status text (see IVexorClient::Status)
    std::optional<WcEntryData> wc;
    LONG nodeStatus = 1, textStatus = 1, propStatus = 1;
    bool versioned = false, conflicted = false, copied = false, switched = false;
    SharedLock lock, repositoryLock;
    LONG reposNodeStatus = 1, reposTextStatus = 1, reposPropStatus = 1;
    LONG reposRevision = -1;
    std::string reposAuthor, changelist;
    LONGLONG fileSize = -1;
    LONG revision = -1;
};

struct NotifyData {
    std::string path, mimeType, errorText;
    LONG action = 0, kind = 0, contentState = 0, propState = 0, lockState = 0, revision = -1, errorCode = 0;
};

struct ChangedPathData {
    std::string path, action, copyFromPath;
    LONG copyFromRevision = 0;
};

struct LogEntryData {
    LONG revision = -1;
    std::string date, author, message;
    std::vector<ChangedPathData> changedPaths;
};

struct InfoData {
    std::string url, repositoryRoot, repositoryUuid, path, lastChangedAuthor, lastChangedDate, schedule,
        copyFromUrl, checksum, changelist, workingCopyRoot;
    LONG revision = -1, lastChangedRevision = -1, copyFromRevision = -1, kind = 0;
    bool hasWcInfo = false;
    LONGLONG size = -1, lastChangedTime = 0, textTime = 0;
    std::optional<LockData> lock;
};

struct PropSetData {
    std::string path;
    std::vector<std::pair<std::string, std::string>> properties; // ordered by name
};

struct WcRecordData {
    std::string path;
    std::string value; // a folder's committed property value
    LONG kind = 0;
    LONG changedRevision = -1;
    bool added = false;
};

struct BlameLineData {
    LONG line = 0, revision = -1;
    std::string author, date, text;
};

com::_com_ptr_t<IVexorStringList> MakeStringList(std::vector<std::string> items = {});
com::_com_ptr_t<IVexorLockInfo> MakeLockInfo(LockData data);
com::_com_ptr_t<IVexorNotifyInfo> MakeNotifyInfo(NotifyData data);
com::_com_ptr_t<IVexorNotifyList> MakeNotifyList(std::vector<com::_com_ptr_t<IVexorNotifyInfo>> items);
com::_com_ptr_t<IVexorStatus> MakeStatus(std::deque<StatusEntryData> entries, LONG revision);
com::_com_ptr_t<IVexorLogList> MakeLogList(std::vector<LogEntryData> entries);
com::_com_ptr_t<IVexorInfoList> MakeInfoList(std::vector<InfoData> entries);
com::_com_ptr_t<IVexorPropList> MakePropList(std::vector<PropSetData> sets);
com::_com_ptr_t<IVexorBlameList> MakeBlameList(std::vector<BlameLineData> lines);
com::_com_ptr_t<IVexorWcRecordList> MakeWcRecordList(std::vector<WcRecordData> records);

} // namespace vexor
