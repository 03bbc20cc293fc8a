/*
 * Lets the person edit the progress options that Context stores as strings. OnInitDialog reads
 * them into the public fields through Read, and UpdateData(FALSE) copies the fields to the
 * controls. OnOK takes the same path backwards, with a range check, and writes every option. The
 * two delays are stored in milliseconds but edited in whole seconds. While the dialog is open, the
 * controls hold the current state and the fields lag behind until OK. RegisterTemplate supplies
 * the layout under the id that the constructor passes on, so it has to run before the dialog is
 * shown.
 */
#include "provider/dialogs/progress_settings_dlg.h"

#include "provider/core/translate.h"

#include <cstdlib>
#include <string>

void CProgressSettingsDlg::RegisterTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = IDD_PROGRESS_SETTINGS;
    t.caption = "Progress Dialog Settings";
    t.fontFace = "MS Shell Dlg";
    t.fontSize = 8;
    t.cx = 320;
    t.cy = 93;
    t.controls = {
        AutoCheckBox("Show progress dialog for operations longer than", IDC_PS_SHOW, 7, 9, 176, 10),
        EditText(IDC_PS_SHOW_SECONDS, 187, 7, 40, 13, ES_AUTOHSCROLL),
        LText("seconds", IDC_PS_SECONDS_LABEL, 233, 10, 78, 8),
        AutoCheckBox("Close progress dialog window in", IDC_PS_CLOSE, 7, 25, 176, 10),
        EditText(IDC_PS_CLOSE_SECONDS, 187, 23, 40, 13, ES_AUTOHSCROLL),
        LText("seconds of inactivity", IDC_PS_INACTIVITY_LABEL, 233, 26, 80, 8),
        AutoCheckBox("Transparency", IDC_PS_TRANSPARENT, 7, 41, 176, 10),
        Control("", IDC_PS_TRANSPARENCY, TRACKBAR_CLASSA, TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, 184, 41, 99,
                10),
        LText("100%", IDC_PS_PERCENT, 290, 41, 23, 8),
        AutoCheckBox("Old-style progress dialog", IDC_PS_OLDSTYLE, 7, 57, 306, 10),
        DefPushButton("OK", IDOK, 209, 72, 50, 14),
        PushButton("Cancel", IDCANCEL, 263, 72, 50, 14),
    };
    ui::RegisterTemplate(t);
}

CProgressSettingsDlg::CProgressSettingsDlg(IKwScc* context, CWnd* parent)
    : CDialog(IDD_PROGRESS_SETTINGS, parent), Context(context) {}

CProgressSettingsDlg::~CProgressSettingsDlg() = default;

void CProgressSettingsDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_PS_OLDSTYLE, OldStyle);
    DDX_Check(dx, IDC_PS_SHOW, ShowEnabled);
    DDX_Text(dx, IDC_PS_SHOW_SECONDS, ShowSeconds);
    // Each range check directly follows the transfer of its own field, so a refused number is tied
    // to the control just exchanged.
    DDV_MinMaxInt(dx, ShowSeconds, 0, 600);
    DDX_Check(dx, IDC_PS_CLOSE, CloseEnabled);
    DDX_Text(dx, IDC_PS_CLOSE_SECONDS, CloseSeconds);
    DDV_MinMaxInt(dx, CloseSeconds, 0, 600);
    DDX_Check(dx, IDC_PS_TRANSPARENT, Transparent);
    DDX_Slider(dx, IDC_PS_TRANSPARENCY, Transparency);
    // These limits match the slider range set in OnInitDialog; change both together.
    DDV_MinMaxInt(dx, Transparency, 0, 90);
    DDX_Control(dx, IDC_PS_TRANSPARENCY, TransparencyCtrl);
}

// clang-format off
BEGIN_MESSAGE_MAP(CProgressSettingsDlg, CDialog)
    ON_BN_CLICKED(IDC_PS_SHOW, &CProgressSettingsDlg::UpdateEnabling)
    ON_BN_CLICKED(IDC_PS_OLDSTYLE, &CProgressSettingsDlg::UpdateEnabling)
    ON_BN_CLICKED(IDC_PS_CLOSE, &CProgressSettingsDlg::UpdateEnabling)
    ON_BN_CLICKED(IDC_PS_TRANSPARENT, &CProgressSettingsDlg::UpdateEnabling)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()
// clang-format on

CStr CProgressSettingsDlg::Read(const char* path, const char* defaultText) {
    // GetOption receives the value already filled with the default, and without a Context that
    // default is the answer.
    CStr value = defaultText;
    if (Context)
        Context->GetOption(path, value);
    return value;
}

BOOL CProgressSettingsDlg::OnInitDialog() {
    // The base call runs the first data exchange, which attaches TransparencyCtrl to its window;
    // SetRange needs that.
    CDialog::OnInitDialog();
    // The range first, so the stored position is kept within it.
    TransparencyCtrl.SetRange(0, 90, TRUE);

    // Only the exact text "1" ticks a box; any other stored text counts as off.
    OldStyle = Read("/PROGRESS/OLDSTYLE", "0") == "1" ? 1 : 0;
    ShowEnabled = Read("/PROGRESS/SHOW", "1") == "1" ? 1 : 0;
    // Integer division drops part seconds: "2000" shows as 2, and "2500" also shows as 2 and is
    // written back as 2000 on OK. Text that does not start with a number gives 0.
    ShowSeconds = std::atoi(Read("/PROGRESS/SHOWDELAY", "2000").c_str()) / 1000;
    CloseEnabled = Read("/PROGRESS/CLOSE", "1") == "1" ? 1 : 0;
    CloseSeconds = std::atoi(Read("/PROGRESS/CLOSEDELAY", "2000").c_str()) / 1000;
    Transparent = Read("/PROGRESS/TRANSPARENT", "1") == "1" ? 1 : 0;
    Transparency = std::atoi(Read("/PROGRESS/TRANSPARENCY", "25").c_str());
    UpdateData(FALSE);
    // Both updates read the controls, not the fields, so they come after UpdateData(FALSE).
    UpdateEnabling();
    UpdatePercentLabel();

    SetWindowText(Tr("Progress Dialog Settings"));
    SetDlgItemText(IDC_PS_OLDSTYLE, Tr("Old-style progress dialog"));
    SetDlgItemText(IDC_PS_SHOW, Tr("Show progress dialog for operations longer than"));
    SetDlgItemText(IDC_PS_SECONDS_LABEL, Tr("seconds"));
    SetDlgItemText(IDC_PS_CLOSE, Tr("Close progress dialog window in"));
    SetDlgItemText(IDC_PS_INACTIVITY_LABEL, Tr("seconds of inactivity"));
    SetDlgItemText(IDC_PS_TRANSPARENT, Tr("Transparency"));
    SetDlgItemText(IDOK, Tr("OK"));
    SetDlgItemText(IDCANCEL, Tr("Cancel"));
    return TRUE;
}

// The show box governs all the others, and the old style also rules out closing and transparency.
// With show and old style ticked, only the delay box and the old-style box stay enabled among the
// controls handled here. Disabled controls keep their values, and OnOK still stores them.
void CProgressSettingsDlg::UpdateEnabling() {
    const bool show = IsDlgButtonChecked(IDC_PS_SHOW) == BST_CHECKED;
    const bool old = IsDlgButtonChecked(IDC_PS_OLDSTYLE) == BST_CHECKED;
    const bool close = IsDlgButtonChecked(IDC_PS_CLOSE) == BST_CHECKED;
    const bool transparent = IsDlgButtonChecked(IDC_PS_TRANSPARENT) == BST_CHECKED;
    auto enable = [this](int id, bool on) { GetDlgItem(id)->EnableWindow(on ? TRUE : FALSE); };
    enable(IDC_PS_SHOW_SECONDS, show);
    enable(IDC_PS_OLDSTYLE, show);
    enable(IDC_PS_CLOSE, show && !old);
    enable(IDC_PS_INACTIVITY_LABEL, show && !old);
    enable(IDC_PS_TRANSPARENT, show && !old);
    enable(IDC_PS_CLOSE_SECONDS, show && !old && close);
    enable(IDC_PS_TRANSPARENCY, show && !old && transparent);
    enable(IDC_PS_PERCENT, show && !old && transparent);
}

void CProgressSettingsDlg::UpdatePercentLabel() {
    SetDlgItemText(IDC_PS_PERCENT, (std::to_string(TransparencyCtrl.GetPos()) + "%").c_str());
}

// A horizontal trackbar reports its movement to the parent as WM_HSCROLL. The template has one
// slider, so the sender is not checked.
void CProgressSettingsDlg::OnHScroll(UINT code, UINT position, CScrollBar* scrollBar) {
    UpdatePercentLabel();
    CDialog::OnHScroll(code, position, scrollBar);
}

void CProgressSettingsDlg::OnOK() {
    // A failed conversion or range check leaves the dialog open with nothing written.
    if (!UpdateData(TRUE))
        return;
    if (Context) {
        Context->SetOption("/PROGRESS/OLDSTYLE", OldStyle != 0 ? "1" : "0");
        Context->SetOption("/PROGRESS/SHOW", ShowEnabled != 0 ? "1" : "0");
        // Back to milliseconds: 5 becomes "5000". The limit of 600 gives 600000, well within an
        // int.
        Context->SetOption("/PROGRESS/SHOWDELAY", std::to_string(ShowSeconds * 1000).c_str());
        Context->SetOption("/PROGRESS/CLOSE", CloseEnabled != 0 ? "1" : "0");
        Context->SetOption("/PROGRESS/CLOSEDELAY", std::to_string(CloseSeconds * 1000).c_str());
        Context->SetOption("/PROGRESS/TRANSPARENT", Transparent != 0 ? "1" : "0");
        Context->SetOption("/PROGRESS/TRANSPARENCY", std::to_string(Transparency).c_str());
    }
    EndDialog(IDOK);
}
