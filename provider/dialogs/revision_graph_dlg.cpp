/*
 * Shows the history of one repository item as a tree and lets the user point it at another URL.
 * Opening the dialog and pressing Refresh both end in Build, which writes GraphUrl into the edit
 * field and redraws the tree through the session. OnInitDialog builds at once, so the session and
 * GraphUrl have to be set before the window opens for the first graph to appear.
 */
#include "provider/dialogs/revision_graph_dlg.h"

#include "platform/ui/resources.h"
#include "provider/core/translate.h"
#include "provider/dialogs/revision_graph_view.h"

namespace {

// Disabled, with the wait cursor, while the whole log is fetched.
class BusyWindow {
public:
    explicit BusyWindow(CWnd& window) : window_(window) {
        window_.EnableWindow(FALSE);
        previous_ = ui::SetCursor(ui::LoadStandardCursor(IDC_WAIT));
    }
    // Runs on each way out of Build's block, an exception included, so a failed fetch does not
    // leave the window disabled.
    ~BusyWindow() {
        window_.EnableWindow(TRUE);
        ui::SetCursor(previous_);
    }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

private:
    CWnd& window_;
    HCURSOR previous_ = nullptr;
};

} // namespace

void CRevisionGraphDlg::RegisterTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = IDD_REVISION_GRAPH;
    t.caption = "Repository graph";
    t.fontFace = "MS Sans Serif";
    t.fontSize = 8;
    t.cx = 480;
    t.cy = 280;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.controls = {
        LText("SVNURL:", IDC_GRAPH_URL_LABEL, 9, 10, 36, 8),
        EditText(IDC_GRAPH_URL, 49, 7, 357, 14, ES_AUTOHSCROLL),
        PushButton("Refresh", IDC_GRAPH_REFRESH, 411, 7, 59, 14),
        Control("Tree1", IDC_GRAPH_TREE, WC_TREEVIEWA,
                TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_BORDER | WS_TABSTOP, 9, 26, 461, 228),
        DefPushButton("Close", IDCANCEL, 411, 259, 59, 14),
    };
    ui::RegisterTemplate(t);
}

CRevisionGraphDlg::CRevisionGraphDlg(CWnd* parent) : CDialog(IDD_REVISION_GRAPH, parent) {}

void CRevisionGraphDlg::SetSession(IKwScc* session) {
    Session = RootPtr<IKwScc>(session);
}

void CRevisionGraphDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_GRAPH_TREE, GraphTree);
    DDX_Control(dx, IDC_GRAPH_URL, UrlEdit);
}

// clang-format off
BEGIN_MESSAGE_MAP(CRevisionGraphDlg, CDialog)
    ON_EN_CHANGE(IDC_GRAPH_URL, &CRevisionGraphDlg::OnUrlChange)
    ON_BN_CLICKED(IDC_GRAPH_REFRESH, &CRevisionGraphDlg::OnSetUrl)
END_MESSAGE_MAP()
// clang-format on

BOOL CRevisionGraphDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(Tr("Repository graph"));
    SetDlgItemText(IDC_GRAPH_URL_LABEL, Tr("SVNURL:"));
    SetDlgItemText(IDC_GRAPH_REFRESH, Tr("Refresh"));
    SetDlgItemText(IDCANCEL, Tr("Close"));
    // Loaded before Build, since the inserted items refer to these images by index. The tree does
    // not own the list, which is why it is a member that lasts as long as the dialog.
    LoadRevisionGraphImages(Images);
    GraphTree.SetImageList(&Images, TVSIL_NORMAL);
    Build();
    return TRUE;
}

void CRevisionGraphDlg::Build() {
    UrlEdit.SetWindowText(GraphUrl.c_str());
    // Without a session the tree keeps its content; only the field and the button are updated.
    if (Session) {
        BusyWindow busy(*this);
        DrawRevisionGraph(*Session.get(), GraphTree, GraphUrl);
    }
    // Text set here is no edit of the person's: only typing offers a refresh.
    GetDlgItem(IDC_GRAPH_REFRESH)->EnableWindow(FALSE);
}

void CRevisionGraphDlg::OnUrlChange() {
    // Build's own SetWindowText raises this notification too. The focus test drops it unless the
    // field has the focus, and in that case Build disables the button again afterwards.
    const CWnd* focus = CWnd::GetFocus();
    if (focus != nullptr && focus->GetSafeHwnd() == UrlEdit.GetSafeHwnd())
        GetDlgItem(IDC_GRAPH_REFRESH)->EnableWindow(TRUE);
}

void CRevisionGraphDlg::OnSetUrl() {
    CString text;
    UrlEdit.GetWindowText(text);
    text.TrimLeft();
    // Strips trailing blanks and slashes in any mix: for "trunk/a/ /" end falls from 10 to 7,
    // leaving "trunk/a". Text made only of these ends as an empty GraphUrl.
    int end = text.GetLength();
    while (end > 0 &&
           (text[static_cast<size_t>(end - 1)] == ' ' || text[static_cast<size_t>(end - 1)] == '/'))
        --end;
    GraphUrl = text.Left(end);
    Build();
}
