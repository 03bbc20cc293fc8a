// Links in the history dialog's log text: web addresses the control finds itself, and issue ids
// found with the project's issue-tracker properties, opened on a click. Only http, https and
// mailto addresses are ever opened, handed to the platform's opener as one argument: the
// properties come from the repository, so an address there may name anything.
#include "provider/compare/history_dlg.h"

#include "platform/win/shell.h"
#include "provider/core/filepath.h"
#include "provider/operations/issue_ids.h"

namespace {

bool StartsWith(const CStr& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

void OpenCheckedLink(const CStr& url) {
    if (url.IsEmpty() || !win::IsOpenableLink(url))
        return;
    // Whether it opened is not reported: the opener shows its own failures.
    if (HistoryHooks().OpenLink != nullptr)
        HistoryHooks().OpenLink(url);
    else
        win::OpenLink(url);
}

} // namespace

bool IsLinkUrl(const CStr& text) {
    const size_t scheme = text.find("://");
    if (scheme != std::string::npos && scheme > 0)
        return true;
    return StartsWith(text, "www.") || StartsWith(text, "ftp.") || StartsWith(text, "mailto:");
}

void CHistoryDlg::LoadIssueTrackerProperties() {
    IssueUrl.Empty();
    IssueMessageTemplate.Empty();
    IssueLogRegex1.Empty();
    IssueLogRegex2.Empty();
    if (!Context)
        return;
    CStr folder;
    Context->GetProjectPath(folder);
    CStr url;
    Context->GetUrlOfPath(folder.c_str(), url);
    // The nearest folder upward within the same working copy that names a message template.
    PropertyMap properties;
    for (;;) {
        properties.clear();
        Context->GetProperties(folder.c_str(), properties);
        if (properties.count("bugtraq:message") != 0)
            break;
        properties.clear();
        folder = CFilePath(folder).GetFolder();
        if (folder.GetLength() < 4)
            break;
        CStr parentUrl;
        if (!Context->GetUrlOfPath(folder.c_str(), parentUrl) || !StartsWith(url, parentUrl.c_str()))
            break;
        url = parentUrl;
    }
    if (properties.empty())
        return;
    IssueMessageTemplate = properties["bugtraq:message"];
    if (auto found = properties.find("bugtraq:url"); found != properties.end())
        IssueUrl = found->second;
    if (auto found = properties.find("bugtraq:logregex"); found != properties.end()) {
        const CStr& expressions = found->second;
        const int lineFeed = expressions.Find('\n');
        IssueLogRegex1 = lineFeed >= 0 ? expressions.Left(lineFeed) : expressions;
        IssueLogRegex2 = lineFeed >= 0 ? expressions.Mid(lineFeed + 1) : CStr();
    }
}

void CHistoryDlg::MarkIssueLinks() {
    if (IssueUrl.IsEmpty())
        return;
    CString text;
    LogText.GetWindowText(text);
    // One character per line break, as the control counts them.
    text.Replace("\r\n", "\n");
    for (const IssueIdRange& id : FindIssueIds(text, IssueLogRegex1, IssueLogRegex2, IssueMessageTemplate))
        MarkLink(CHARRANGE{id.Start, id.End});
}

void CHistoryDlg::MarkLink(const CHARRANGE& range) {
    LogText.SetSel(range.cpMin, range.cpMax);
    CHARFORMAT format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_LINK;
    format.dwEffects = CFE_LINK;
    LogText.SetSelectionCharFormat(format);
}

CStr CHistoryDlg::MakeIssueUrl(const CStr& id) const {
    if (IssueUrl.IsEmpty() || (IssueMessageTemplate.IsEmpty() && IssueLogRegex1.IsEmpty()))
        return CStr();
    CStr url = IssueUrl;
    url.Replace("%BUGID%", id.c_str());
    return url;
}

BOOL CHistoryDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header != nullptr && header->idFrom == IDC_HISTORY_LOG_TEXT && header->code == EN_LINK) {
        const auto* link = reinterpret_cast<const ENLINK*>(lParam);
        if (link->msg == WM_LBUTTONUP) {
            long first = 0;
            long end = 0;
            LogText.GetSel(first, end);
            LogText.SetSel(link->chrg.cpMin, link->chrg.cpMax);
            CStr text = LogText.GetSelText();
            LogText.SetSel(first, end);
            if (!IsLinkUrl(text))
                text = MakeIssueUrl(text);
            OpenCheckedLink(text);
        }
    }
    return CDialog::OnNotify(wParam, lParam, result);
}
