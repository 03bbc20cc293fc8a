// The log of a file or folder as the history and difference dialogs read it: records per revision
// with their changed paths (file history), or flat rows per changed path ordered by date (project
// history).
#include "provider/core/filepath.h"
#include "provider/core/orbel_cvs.h"
#include "provider/operations/file_work.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/operations/history_records.h"
#include "provider/operations/history_text.h"
#include "provider/session/url_text.h"
#include "provider/session/vexor_calls.h"

#include <string>

namespace {

IVexorLogListPtr AskLog(IVexorClient* client, const char* target, const char* startRevision, LONG limit,
                        bool discoverChangedPaths, bool strictNodeHistory) {
    IVexorStringListPtr targets;
    CheckVexor(targets.CreateInstance(CLSID_VexorStringList));
    CheckVexor(targets->Add(ToBstr(target)));
    IVexorLogList* raw = nullptr;
    CheckVexor(client->Log(targets, ToBstr(startRevision), ToBstr("0"), limit,
                           discoverChangedPaths ? VARIANT_TRUE : VARIANT_FALSE,
                           strictNodeHistory ? VARIANT_TRUE : VARIANT_FALSE, &raw));
    return IVexorLogListPtr(raw, false);
}

IVexorLogEntryPtr LogItem(IVexorLogList* log, LONG index) {
    IVexorLogEntry* raw = nullptr;
    CheckVexor(log->Item(index, &raw));
    return IVexorLogEntryPtr(raw, false);
}

struct LogEntryTexts {
    LONG Revision = 0;
    CStr Date;
    CStr Author;
    CStr Message;
};

LogEntryTexts ReadEntry(IVexorLogEntry* entry) {
    LogEntryTexts texts;
    CheckVexor(entry->Revision(&texts.Revision));
    BSTR raw = nullptr;
    CheckVexor(entry->Date(&raw));
    texts.Date = TakeText(raw);
    raw = nullptr;
    CheckVexor(entry->Author(&raw));
    texts.Author = TakeText(raw);
    raw = nullptr;
    CheckVexor(entry->Message(&raw));
    texts.Message = TakeText(raw);
    return texts;
}

// The entry's changed paths, the client's last one first.
std::vector<CChangedPath> ReadChangedPaths(IVexorLogEntry* entry) {
    LONG count = 0;
    CheckVexor(entry->ChangedPathCount(&count));
    std::vector<CChangedPath> paths;
    paths.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (LONG index = count; index >= 1; --index) {
        BSTR path = nullptr;
        BSTR action = nullptr;
        BSTR copyFrom = nullptr;
        LONG copyRevision = 0;
        const HRESULT hr = entry->ChangedPath(index, &path, &action, &copyFrom, &copyRevision);
        CChangedPath changed;
        changed.Path = TakeText(path);
        changed.Action = TakeText(action);
        changed.CopyFromPath = TakeText(copyFrom);
        CheckVexor(hr);
        changed.CopyFromRevision = copyRevision;
        paths.push_back(std::move(changed));
    }
    return paths;
}

bool HasCopySource(const std::vector<CChangedPath>& paths) {
    for (const CChangedPath& changed : paths)
        if (!changed.CopyFromPath.IsEmpty())
            return true;
    return false;
}

// A URL followed back through copies. Its text stays as given until a copy moves it; then it is
// the repository root's part of the URL followed by the moved path, escaped again.
class UrlTrail {
public:
    explicit UrlTrail(CStr url) : url_(std::move(url)) {}

    const CStr& Url() const { return url_; }

    void Follow(IVexorClient* client, const std::vector<CChangedPath>& changedPaths) {
        if (!split_ && !Split(client))
            return;
        if (FollowCopies(path_, changedPaths))
            url_ = rootPart_ + EncodedUrlPath(path_);
    }

private:
    bool Split(IVexorClient* client) {
        IVexorClient2Ptr client2(client);
        if (!client2)
            com::_com_issue_error(E_POINTER);
        BSTR raw = nullptr;
        const HRESULT hr = client2->QueryText(ToBstr(url_.c_str()), &raw);
        const CStr root = TakeText(raw);
        CheckVexor(hr);
        const int prefix = RootPrefixLength(url_, root);
        if (prefix < 0)
            return false;
        rootPart_ = url_.Left(prefix);
        path_ = DecodedUrl(url_.Mid(prefix));
        split_ = true;
        return true;
    }

    CStr url_;
    CStr rootPart_;
    CStr path_;
    bool split_ = false;
};

} // namespace

bool COrbelCvs::GetFileHistory(const char* target, HistoryMap& history, bool flagA, bool flagB, int limit,
                               const char* startRevision) {
    const CStr asked(target != nullptr ? target : "");
    if (Output)
        WriteStatusLine(*this, "Getting history for file :", asked);
    try {
        IVexorClientPtr client(Client);
        if (!client)
            com::_com_issue_error(E_POINTER);
        IVexorLogListPtr log =
            AskLog(client, asked.c_str(), startRevision != nullptr ? startRevision : "", limit, flagB, flagA);
        // A working file keeps its path: the client follows its history from the working copy. A
        // URL names the file only from its last copy on, so older records carry the copy source.
        const bool followUrl = IsUrl(asked);
        UrlTrail trail(asked);
        LONG count = 0;
        CheckVexor(log->Count(&count));
        for (LONG index = 1; index <= count; ++index) {
            IVexorLogEntryPtr entry = LogItem(log, index);
            CHistoryEntry record;
            record.ChangedPaths = ReadChangedPaths(entry);
            const LogEntryTexts texts = ReadEntry(entry);
            record.Revision = std::to_string(texts.Revision);
            record.Date = HistoryDate(texts.Date);
            record.Author = texts.Author;
            record.Message = texts.Message;
            // The revision that copied the file still knows it by its new name; the copy source
            // names it in the older revisions only.
            record.Path = followUrl ? trail.Url() : asked;
            if (followUrl && HasCopySource(record.ChangedPaths))
                trail.Follow(client, record.ChangedPaths);
            history[record.Revision] = std::move(record);
            CheckVexor(log->Count(&count));
        }
        return true;
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        return false;
    }
}

bool COrbelCvs::GetProjectHistory(const char* target, ProjectHistoryMap& history) {
    if (Output)
        Output->WriteStatus(Tr("Getting project history"));
    try {
        IVexorClientPtr client(Client);
        if (!client)
            com::_com_issue_error(E_POINTER);
        IVexorLogListPtr log = AskLog(client, target != nullptr ? target : "", "HEAD", 0, true, false);
        LONG count = 0;
        CheckVexor(log->Count(&count));
        // Oldest first, so rows under one date keep the order of their revisions.
        for (LONG index = count; index >= 1; --index) {
            IVexorLogEntryPtr entry = LogItem(log, index);
            const LogEntryTexts texts = ReadEntry(entry);
            CProjectHistoryRow row;
            row.Revision = std::to_string(texts.Revision);
            row.Date = texts.Date;
            row.Author = texts.Author;
            const std::vector<CChangedPath> changedPaths = ReadChangedPaths(entry);
            if (changedPaths.empty()) {
                history.emplace(row.Date, row);
                continue;
            }
            for (const CChangedPath& changed : changedPaths) {
                row.Action = changed.Action;
                row.Path = changed.Path;
                row.Text = texts.Message + changed.CopyFromPath;
                history.emplace(row.Date, row);
            }
        }
        return true;
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        return false;
    }
}
