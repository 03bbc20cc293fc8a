/*
 * Asks for a property's name and value and commits them to one target. Init comes before the
 * dialog is shown and chooses the mode: an empty name adds a property, any other name edits that
 * one. When editing, OnInitDialog loads the current value and locks the name. OnOK takes the value
 * from the box or, when the file box is ticked, from the file itself, and closes the dialog only
 * after CommitProperty succeeds.
 */
#include "provider/dialogs/prop_add_dlg.h"

#include "platform/ui/filedlg.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"

#include <fstream>
#include <iterator>

namespace {

// The whole file, any bytes; false when it cannot be read.
bool ReadWholeFile(const CStr& path, CStr& content) {
    // Binary mode keeps line ends and other bytes as they are in the file.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    content = CStr(bytes);
    return true;
}

} // namespace

void CPropAddDlg::RegisterTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = IDD_PROP_ADD;
    t.caption = "Property";
    t.fontFace = "MS Sans Serif";
    t.fontSize = 8;
    t.cx = 276;
    t.cy = 205;
    t.controls = {
        LText("Property name:", IDC_PROP_NAME_LABEL, 7, 7, 120, 8),
        ComboBox(IDC_PROP_NAME, 7, 18, 262, 80,
                 CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP)
            .Items({"svn:executable", "svn:mime-type", "svn:ignore", "svn:keywords", "svn:eol-style",
                    "svn:externals"}),
        GroupBox("Property value:", IDC_PROP_VALUE_GROUP, 7, 36, 262, 144),
        AutoCheckBox("From file", IDC_PROP_FROM_FILE, 14, 48, 120, 10),
        LText("Path to file:", IDC_PROP_PATH_LABEL, 14, 62, 120, 8),
        EditText(IDC_PROP_FILE, 14, 72, 224, 13, ES_AUTOHSCROLL),
        PushButton("...", IDC_PROP_BROWSE, 242, 72, 20, 13),
        LText("Value:", IDC_PROP_VALUE_LABEL, 14, 90, 120, 8),
        EditText(IDC_PROP_VALUE, 14, 100, 248, 74,
                 ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL),
        DefPushButton("OK", IDOK, 160, 186, 50, 14),
        PushButton("Cancel", IDCANCEL, 218, 186, 50, 14),
    };
    ui::RegisterTemplate(t);
}

CPropAddDlg::CPropAddDlg(CWnd* parent) : CDialog(IDD_PROP_ADD, parent) {}

CPropAddDlg::~CPropAddDlg() = default;

// A refused call changes no member.
bool CPropAddDlg::Init(IKwScc* context, const CStr& target, const CStr& name) {
    if (context == nullptr || target.empty())
        return false;
    Context = context;
    Target = target;
    EditedName = name;
    return true;
}

void CPropAddDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    // The name is attached as a control but not exchanged as text, so OnOK reads it from NameCtrl
    // directly.
    DDX_Control(dx, IDC_PROP_NAME, NameCtrl);
    DDX_Control(dx, IDC_PROP_VALUE, ValueCtrl);
    DDX_Text(dx, IDC_PROP_FILE, FilePathText);
    DDX_Text(dx, IDC_PROP_VALUE, ValueText);
}

// clang-format off
BEGIN_MESSAGE_MAP(CPropAddDlg, CDialog)
    ON_BN_CLICKED(IDC_PROP_FROM_FILE, &CPropAddDlg::OnFromFile)
    ON_BN_CLICKED(IDC_PROP_BROWSE, &CPropAddDlg::OnBrowse)
END_MESSAGE_MAP()
// clang-format on

BOOL CPropAddDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!EditedName.empty()) {
        SetWindowText(Tr("Edit property"));
        UpdateData(TRUE);
        NameCtrl.SetWindowText(EditedName.c_str());
        // A value that cannot be read is shown as empty, and the dialog still opens.
        CStr value;
        if (Context == nullptr ||
            !Context->GetProperty(Target.c_str(), EditedName.c_str(), "", "", false, value))
            value.clear();
        ValueText = value;
        // OnOK takes the name from this control, so locking it keeps an edit on the property that
        // was opened. A disabled control still returns its text.
        NameCtrl.EnableWindow(FALSE);
        UpdateData(FALSE);
    } else {
        SetWindowText(Tr("Add property"));
    }
    SetDlgItemText(IDC_PROP_NAME_LABEL, Tr("Property name:"));
    SetDlgItemText(IDC_PROP_VALUE_GROUP, Tr("Property value:"));
    SetDlgItemText(IDC_PROP_PATH_LABEL, Tr("Path to file:"));
    SetDlgItemText(IDC_PROP_VALUE_LABEL, Tr("Value:"));
    SetDlgItemText(IDC_PROP_FROM_FILE, Tr("From file"));
    // The file box starts unticked, so its path and browse controls start disabled; OnFromFile
    // switches them afterwards.
    GetDlgItem(IDC_PROP_FILE)->EnableWindow(FALSE);
    GetDlgItem(IDC_PROP_BROWSE)->EnableWindow(FALSE);
    return TRUE;
}

void CPropAddDlg::OnFromFile() {
    const bool fromFile = IsDlgButtonChecked(IDC_PROP_FROM_FILE) == BST_CHECKED;
    GetDlgItem(IDC_PROP_FILE)->EnableWindow(fromFile ? TRUE : FALSE);
    GetDlgItem(IDC_PROP_BROWSE)->EnableWindow(fromFile ? TRUE : FALSE);
    // While a file is the source, the box is only a preview. Read-only, unlike disabled, still
    // lets the person scroll and copy it.
    ValueCtrl.SetReadOnly(fromFile ? TRUE : FALSE);
}

void CPropAddDlg::OnBrowse() {
    CFileDialog chooser(TRUE, "*.*", nullptr, OFN_HIDEREADONLY, "Any file (*.*)|*.*||", this);
    if (chooser.DoModal() != IDOK)
        return;
    // Fetches what was typed before the new path is set. In the other order the old path would
    // overwrite the chosen one, and without this call UpdateData(FALSE) below could replace typed
    // text with an older value.
    UpdateData(TRUE);
    FilePathText = chooser.GetPathName().c_str();
    CStr content;
    if (ReadWholeFile(FilePathText, content)) {
        // The box shows the content as text: up to the first zero byte.
        const size_t zero = content.find('\0');
        // Five bytes "ab", zero, "cd" show as "ab", while OnOK commits all five. If the file
        // cannot be read, the box keeps its text.
        ValueText = CStr(zero == CStr::npos ? content : content.substr(0, zero));
    }
    UpdateData(FALSE);
}

void CPropAddDlg::ShowError(const CStr& text) {
    MessageBox(text.c_str(), Tr("Error"), MB_OK | MB_ICONERROR);
}

void CPropAddDlg::OnOK() {
    CString typedName;
    NameCtrl.GetWindowText(typedName);
    if (typedName.empty()) {
        MessageBox(Tr("Property name can't be empty!"), Tr("Warning"), MB_OK | MB_ICONERROR);
        return;
    }
    // Picks up a path typed by hand as well as one chosen by browsing.
    UpdateData(TRUE);
    const CStr name = CStr(typedName.c_str());

    CStr value;
    if (IsDlgButtonChecked(IDC_PROP_FROM_FILE) == BST_CHECKED) {
        // The chosen name gets the file's content, every byte of it.
        if (!ReadWholeFile(FilePathText, value)) {
            ShowError(CStr(Tr("Can't read the file: ")) + FilePathText);
            return;
        }
    } else {
        if (ValueText.empty()) {
            MessageBox(Tr("Error! Property value can't be empty!"), Tr("Error"), MB_OK | MB_ICONERROR);
            return;
        }
        value = ValueText;
    }

    // Without a context the commit is skipped and handled as a failure, and the dialog stays open
    // with its input.
    if (Context == nullptr ||
        !Context->CommitProperty(Target.c_str(), name.c_str(), &value, "Add property")) {
        ShowError(GetLastErrorText());
        return;
    }
    UpdateData(FALSE);
    CDialog::OnOK();
}
