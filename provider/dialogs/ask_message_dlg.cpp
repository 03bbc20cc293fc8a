/*
 * Shows a commit's log message for editing and hands it back, with an issue id when the tracker
 * settings ask for one. The caller sets Message, Tracker and the session before the dialog opens,
 * because OnInitDialog fills the controls and decides from Tracker whether the issue id row
 * exists. A change to the message runs OnMessageChanged, which underlines the issue ids found in
 * it. OnOK checks both fields and writes BugId and Message only after no check has kept the dialog
 * open.
 */
#include "provider/dialogs/ask_message_dlg.h"

#include "provider/core/translate.h"
#include "provider/operations/issue_ids.h"

namespace {

// Empty text passes, so a missing id is left to the WarnIfNoIssue question. "12,34" passes, while
// "12, 34" fails on its space.
bool OnlyDigitsAndCommas(const CStr& text) {
    for (char c : text)
        if ((c < '0' || c > '9') && c != ',')
            return false;
    return true;
}

} // namespace

void CAskMessageDlg::RegisterTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = IDD_ASK_MESSAGE;
    t.caption = "Input Message for Commit command";
    t.fontFace = "MS Sans Serif";
    t.fontSize = 8;
    t.cx = 287;
    t.cy = 122;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    // The message comes first in the tab order: the focus starts there, so what the person types as
    // soon as the dialog shows is the message.
    t.controls = {
        Control("", IDC_ASK_MESSAGE_TEXT, RICHEDIT_CLASS10A,
                ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 4, 4, 278, 84),
        AutoCheckBox("Disable Ask message monitoring", IDC_ASK_MESSAGE_DISABLE, 4, 91, 278, 10),
        DefPushButton("OK", IDOK, 118, 104, 50, 14),
    };
    ui::RegisterTemplate(t);
}

CAskMessageDlg::CAskMessageDlg(CWnd* parent) : CDialog(IDD_ASK_MESSAGE, parent) {}

CAskMessageDlg::~CAskMessageDlg() = default;

void CAskMessageDlg::SetSession(IKwScc* session) {
    Session = RootPtr<IKwScc>(session);
}

void CAskMessageDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_ASK_MESSAGE_TEXT, MessageCtrl);
    DDX_Control(dx, IDC_ASK_MESSAGE_DISABLE, DisableCheck);
}

// clang-format off
BEGIN_MESSAGE_MAP(CAskMessageDlg, CDialog)
    ON_EN_CHANGE(IDC_ASK_MESSAGE_TEXT, &CAskMessageDlg::OnMessageChanged)
END_MESSAGE_MAP()
// clang-format on

BOOL CAskMessageDlg::OnInitDialog() {
    // The base call runs DoDataExchange, which attaches MessageCtrl and DisableCheck to their
    // windows, so it has to come before they are used.
    CDialog::OnInitDialog();
    SetWindowText(Tr("Please provide or confirm commit message"));
    SetDlgItemText(IDOK, Tr("Ok"));
    SetDlgItemText(IDC_ASK_MESSAGE_DISABLE, Tr("Do not show this window again (allow empty log messages)"));

    // A rich edit control sends EN_CHANGE only when its event mask asks for it. The bits already
    // set are kept.
    MessageCtrl.SetEventMask(MessageCtrl.GetEventMask() | ENM_CHANGE | ENM_UPDATE);
    MessageCtrl.SetWindowText(Message.c_str());

    if (Tracker.UseBugId) {
        // The built-in label is shown untranslated.
        const CStr label = Tracker.Label.empty() ? CStr("Bug-ID / Issue-Number :") : Tracker.Label;
        // This row is not in the template. OnOK takes a non-null BugIdEdit as the sign that it was
        // made.
        BugIdLabelCtrl = std::make_unique<CStatic>();
        BugIdLabelCtrl->Create(label.c_str(), WS_CHILD | WS_VISIBLE | SS_RIGHT,
                               CRect(5, 10, 5 + 310, 10 + 20), this, IDC_ASK_MESSAGE_BUGID_LABEL);
        BugIdEdit = std::make_unique<CEdit>();
        BugIdEdit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP,
                          CRect(320, 5, 320 + 100, 5 + 20), this, IDC_ASK_MESSAGE_BUGID);
        // Tab from the message reaches the issue id next, so a person typing never passes it by.
        BugIdEdit->SetWindowPos(&MessageCtrl, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        BugIdLabelCtrl->SetFont(MessageCtrl.GetFont());
        BugIdEdit->SetFont(MessageCtrl.GetFont());
        // Moves the message below the new row, whose edit box ends at y = 25. Its right edge, 10 +
        // 410 = 420, lines up with that of the box, 320 + 100.
        MessageCtrl.MoveWindow(10, 30, 410, 110);
    }
    return TRUE;
}

void CAskMessageDlg::OnMessageChanged() {
    CString text;
    MessageCtrl.GetWindowText(text);
    text.Replace("\r", "");
    const std::vector<IssueIdRange> ids = FindIssueIds(text, Tracker.LogRegex1, Tracker.LogRegex2, CStr());

    long first = 0;
    long end = 0;
    // Formatting works through the selection, so the person's own is kept here and put back at the
    // end, hidden meanwhile to avoid flicker.
    MessageCtrl.GetSel(first, end);
    MessageCtrl.HideSelection(TRUE, FALSE);
    CHARFORMAT format{};
    format.cbSize = sizeof(format);
    // Only the underline is masked in, so other character formatting stays as it is.
    format.dwMask = CFM_UNDERLINE;
    format.dwEffects = 0;
    // The whole text loses its underline first; otherwise text that an edit has turned into
    // something other than an id would stay marked.
    MessageCtrl.SetSel(0, -1);
    MessageCtrl.SetSelectionCharFormat(format);
    format.dwEffects = CFE_UNDERLINE;
    for (const IssueIdRange& id : ids) {
        MessageCtrl.SetSel(id.Start, id.End);
        MessageCtrl.SetSelectionCharFormat(format);
    }
    MessageCtrl.SetSel(first, end);
    MessageCtrl.HideSelection(FALSE, FALSE);
}

void CAskMessageDlg::OnOK() {
    CStr bugId;
    if (BugIdEdit) {
        CString text;
        BugIdEdit->GetWindowText(text);
        text.Trim();
        if (Tracker.NumericOnly && !OnlyDigitsAndCommas(text)) {
            MessageBox(Tr("Bug-ID must contain only digits and ','."), Tr("Warning"), MB_OK | MB_ICONWARNING);
            return;
        }
        if (Tracker.WarnIfNoIssue && text.empty() &&
            MessageBox(Tr("Continue with empty Bug-ID?"), Tr("Confirm"), MB_YESNO | MB_ICONWARNING) != IDYES)
            return;
        bugId = text;
    }

    CString text;
    MessageCtrl.GetWindowText(text);
    text.Trim();
    CStr message = text;
    // The caller gets the message with its quotes escaped: say "hi" becomes say \"hi\".
    message.Replace("\"", "\\\"");
    // The order keeps the number of line breaks. "a\r\n\r\nb" becomes "a\r\n\nb" here and "a\n\nb"
    // in the next step; replacing a lone "\r" first would turn each "\r\n" into two breaks.
    message.Replace("\n\r", "\n");
    message.Replace("\r\n", "\n");
    message.Replace("\r", "\n");

    // A checked box also accepts an empty message without asking.
    if (DisableCheck.GetCheck() == BST_CHECKED) {
        if (Session)
            Session->SetOption("/SVN/ASKMESSAGE", "0");
    } else if (message.empty() &&
               MessageBox(Tr("Commit message empty. Are you sure?"), Tr("Warning"), MB_YESNO) != IDYES) {
        return;
    }
    // Without the issue id row, BugId keeps what the caller put there.
    if (BugIdEdit)
        BugId = bugId;
    Message = message;
    CDialog::OnOK();
}
