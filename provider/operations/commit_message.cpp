// The log message of a commit: the environment's comment, the remembered message, or the commit
// message dialog; and the issue line of a working copy connected to an issue tracker.
#include "provider/core/dialog_seams.h"
#include "provider/core/filepath.h"
#include "provider/core/message_box.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/session_value.h"
#include "provider/operations/file_work.h"
#include "provider/operations/issue_ids.h"
#include "provider/session/project_record.h"

namespace {

constexpr const char* kLastMessage = "SCC/LASTMESSAGE";
constexpr const char* kLastBugId = "SCC/LASTBUGID";

bool IsTrueWord(const CStr& value) {
    return value == "true" || value == "yes";
}

bool IsFalseWord(const CStr& value) {
    return value == "false" || value == "no";
}

// The dialog puts a backslash before every double quote, which a command line needed; the
// client takes the message as it is, so the escape is taken out again here and the repository
// keeps exactly what the person typed.
CStr WithoutQuoteEscapes(const CStr& message) {
    CStr plain;
    plain.reserve(message.size());
    for (size_t i = 0; i < message.size(); ++i) {
        if (message[i] == '\\' && i + 1 < message.size() && message[i + 1] == '"')
            continue;
        plain += message[i];
    }
    return plain;
}

} // namespace

bool COrbelCvs::GetInheritedProperty(const char* path, const CStr& name, CStr& value) {
    CFilePath at(path);
    for (;;) {
        const CStr text = at.GetPath();
        if (!IsControlled(text.c_str()))
            return false;
        CStr found;
        if (GetProperty(text.c_str(), name.c_str(), "", "", false, found) && !found.empty()) {
            value = found;
            return true;
        }
        if (at.GetName().empty())
            return false;
        at.SetPath(at.GetFolder().c_str());
    }
}

bool COrbelCvs::GetCommitMessage(CStr& message) {
    const CStr ask = OptionText(*this, "/SVN/ASKMESSAGE", "1");
    CStr projectPath;
    GetProjectPath(projectPath);
    auto inherited = [&](const char* name) {
        CStr value;
        GetInheritedProperty(projectPath.c_str(), name, value);
        return value;
    };

    CommitMessageDialogData dialog;
    const CStr logRegex = inherited("bugtraq:logregex");
    CStr regex1 = logRegex;
    CStr regex2;
    if (const size_t lf = logRegex.find('\n'); lf != std::string::npos) {
        regex1 = logRegex.substr(0, lf);
        regex2 = logRegex.substr(lf + 1);
    }
    const CStr issueTemplate = inherited("bugtraq:message");
    dialog.WarnIfNoIssue = IsTrueWord(inherited("bugtraq:warnifnoissue"));
    bool append = true;
    if (!issueTemplate.empty()) {
        dialog.UseBugId = true;
        dialog.NumericBugId = !IsFalseWord(inherited("bugtraq:number"));
        if (CStr label = inherited("bugtraq:label"); !label.empty())
            dialog.BugIdLabel = label;
        append = !IsFalseWord(inherited("bugtraq:append"));
    }
    if (!logRegex.empty()) {
        dialog.LogRegex1 = regex1;
        dialog.LogRegex2 = regex2;
    }
    bool noIds = false;
    if (!issueTemplate.empty() || !logRegex.empty())
        noIds = FindIssueIds(message, regex1, regex2, issueTemplate).empty();

    // The session values are read and written under the lock; the dialog runs without it, so the
    // watcher and the background work go on while the person writes.
    bool haveCall = false;
    bool show = false;
    WithOpenCallCache(*this, [&](CSessionCache& cache) {
        haveCall = true;
        bool mustAsk = false;
        if (message.empty() && ask != "0") {
            auto last = cache.SessionValues.find(CStr(kLastMessage));
            if (last != cache.SessionValues.end() && !last->second.AsString().empty())
                message = last->second.AsString();
            else
                mustAsk = true;
        }
        if (dialog.UseBugId) {
            auto lastBugId = cache.SessionValues.find(CStr(kLastBugId));
            if (lastBugId != cache.SessionValues.end()) {
                dialog.BugId = lastBugId->second.AsString();
                noIds = false;
            }
        }
        show = ask == "2" || mustAsk || noIds;
    });
    if (!haveCall)
        return true;
    if (show) {
        dialog.Message = message;
        if (ShowCommitMessageDialog(*this, dialog) != IDOK)
            return false;
        dialog.Message = WithoutQuoteEscapes(dialog.Message);
        WithOpenCallCache(*this, [&](CSessionCache& cache) {
            cache.SessionValues[CStr(kLastMessage)] = CSessionValue(dialog.Message);
            if (dialog.UseBugId)
                cache.SessionValues[CStr(kLastBugId)] = CSessionValue(dialog.BugId);
        });
        message = dialog.Message;
    }
    if (dialog.UseBugId && !dialog.BugId.empty()) {
        // The message keeps its own line breaks: the issue line is a line of its own.
        CStr line = issueTemplate;
        line.Replace("%BUGID%", dialog.BugId.c_str());
        message = append ? message + "\n" + line + "\n" : line + "\n" + message;
    }
    return true;
}
