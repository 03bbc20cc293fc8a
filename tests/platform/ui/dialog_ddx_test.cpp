// A small dialog in the framework's shape: a template, members bound by data exchange with
// validation, and a message map; run modally through the headless driver.
#include "tests/platform/ui/ui_fixture.h"

namespace {

using uitest::UiTest;

// Plays a connection dialog through without a person. The template gives the controls, CConnectDlg
// ties its members to them in DoDataExchange, and a script queued with the driver acts as the
// user. Data goes from the members to the controls when the dialog opens and back when OK is
// pressed, so tests read the record for the first direction and the members for the second.
// Scripts and box answers for a modal run must be queued before DoModal, which returns only once
// the dialog has ended. Derived dialogs change OnInitDialog to hide the dialog or delay its OK,
// and one test drives it modeless.
constexpr UINT kConnectDialog = 5001;
constexpr int kName = 1001, kPort = 1002, kSecure = 1003, kModeA = 1004, kModeB = 1005, kModeC = 1006;
constexpr int kKind = 1007, kReset = 1008, kLevel = 1009, kVolume = 1010, kGreeting = 1011;

// Has to run before a dialog is made, because CConnectDlg passes only the template's id to
// CDialog.
void RegisterConnectTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = kConnectDialog;
    t.caption = "Connection settings";
    t.cx = 220;
    t.cy = 160;
    // The order is the tab order, so the name field, the first control that takes the focus, gets
    // it on opening. The radio buttons follow the one with WS_GROUP and form one group, counted 0,
    // 1, 2. CBS_SORT puts the kind items in the order alpha, beta, gamma, while the level list has
    // no such style and keeps low, middle, high.
    t.controls = {
        LText("Name:", -1, 7, 9, 40, 8),
        EditText(kName, 50, 7, 100, 12, ES_AUTOHSCROLL),
        LText("Port:", -1, 7, 25, 40, 8),
        EditText(kPort, 50, 23, 40, 12),
        AutoCheckBox("Secure", kSecure, 7, 41, 60, 10),
        GroupBox("Mode", -1, 7, 55, 100, 50),
        AutoRadioButton("Plain", kModeA, 12, 65, 60, 10, WS_GROUP | WS_TABSTOP),
        AutoRadioButton("Tunnel", kModeB, 12, 77, 60, 10),
        AutoRadioButton("Proxy", kModeC, 12, 89, 60, 10),
        LText("Kind:", -1, 115, 57, 30, 8),
        ComboBox(kKind, 150, 55, 60, 60, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL)
            .Items({"gamma", "alpha", "beta"}),
        ComboBox(kLevel, 150, 75, 60, 60, CBS_DROPDOWNLIST | WS_VSCROLL).Items({"low", "middle", "high"}),
        Control("", kVolume, TRACKBAR_CLASSA, WS_TABSTOP, 115, 95, 95, 15),
        LText("", kGreeting, 7, 112, 200, 8),
        PushButton("Reset", kReset, 7, 139, 50, 14),
        DefPushButton("OK", IDOK, 108, 139, 50, 14),
        PushButton("Cancel", IDCANCEL, 163, 139, 50, 14),
    };
    ui::RegisterTemplate(t);
}

class CConnectDlg : public CDialog {
public:
    explicit CConnectDlg(CWnd* parent = nullptr) : CDialog(kConnectDialog, parent) {}

    CString Name = "local";
    int Port = 7;
    int Secure = 1;
    // Position in the radio group, not a control id: 0 is Plain, 1 Tunnel, 2 Proxy.
    int Mode = 0;
    CString Kind = "g";
    int Level = 1;
    int Volume = 10;
    int NameChanges = 0;
    int Resets = 0;
    // Stays -1 until OnHScroll hears a finished move, so a test can tell a reported position from
    // none.
    int SlidTo = -1;
    // Read once, in OnInitDialog, so it has to be set before DoModal.
    bool EndAtStart = false;

protected:
    // Serves both directions: dx says whether members are written to controls or read from them,
    // so each field needs just one line here.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, kName, Name);
        DDX_Text(dx, kPort, Port);
        // Must directly follow the exchange of kPort, because a failed check sends the focus back
        // to the control exchanged last.
        DDV_MinMaxInt(dx, Port, 1, 100);
        DDX_Check(dx, kSecure, Secure);
        // Only the first button of the group is named; the others are found from it. With kModeC
        // checked the member becomes 2.
        DDX_Radio(dx, kModeA, Mode);
        // Exchanges text, where the next line exchanges an index. Text that matches no item can
        // still be shown, because kKind is a CBS_DROPDOWN box with an edit field.
        DDX_CBString(dx, kKind, Kind);
        DDX_CBIndex(dx, kLevel, Level);
        DDX_Slider(dx, kVolume, Volume);
    }

    BOOL OnInitDialog() override {
        // Goes first because the base call writes the members to the controls; a derived class
        // that changes controls does so after it.
        CDialog::OnInitDialog();
        if (EndAtStart)
            EndDialog(IDRETRY);
        // TRUE leaves the first focus to the dialog manager; FALSE would mean that this method had
        // set it.
        return TRUE;
    }

    // UpdateData(FALSE) writes all bound members, not just the port, so edits in the other fields
    // that were not yet read back are replaced too.
    void OnReset() {
        ++Resets;
        Port = 5;
        UpdateData(FALSE);
    }

    void OnHScroll(UINT code, UINT, CScrollBar* bar) {
        // The bar arrives as a scroll bar and is the slider it is.
        if (code == TB_THUMBPOSITION && win::GetDlgCtrlID(bar->m_hWnd) == kVolume)
            SlidTo = static_cast<CSliderCtrl*>(bar)->GetPos();
    }

    // Runs for text set by the program as well as for typing, so the greeting is filled while the
    // dialog is still opening.
    void OnNameChange() {
        ++NameChanges;
        CString name;
        // Reads the control and not the member Name, which still holds the old text until the next
        // exchange.
        GetDlgItemText(kName, name);
        SetDlgItemText(kGreeting, ("Hello, " + name).c_str());
    }

    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CConnectDlg, CDialog)
    ON_BN_CLICKED(kReset, &CConnectDlg::OnReset)
    ON_EN_CHANGE(kName, &CConnectDlg::OnNameChange)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()
// clang-format on

class DialogDdxTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RegisterConnectTemplate();
    }
};

// The control with the id in a record.
const ui::ControlState& Shown(const ui::WindowState& state, int id) {
    const ui::ControlState* c = state.Find(id);
    // ASSERT macros need a function that returns void, so a missing control is reported by a
    // throw, which ends the test and names the id.
    if (c == nullptr)
        throw std::runtime_error("control " + std::to_string(id) + " not recorded");
    // The reference points into the state passed in and is good only as long as that state exists.
    return *c;
}

TEST_F(DialogDdxTest, MembersReachTheControlsWhenTheDialogOpens) {
    // Cancel ends the dialog without reading the controls back, so what is checked below comes
    // from the opening alone.
    Driver().OnDialog(kConnectDialog, testui::Script().Click(IDCANCEL));
    CConnectDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);

    // The window is gone once DoModal returns; the record keeps what it showed.
    ui::DialogRecord record = Driver().LastDialog(kConnectDialog);
    ASSERT_TRUE(record.shown);
    const ui::WindowState& opened = record.opened;
    EXPECT_EQ(opened.caption, "Connection settings");
    EXPECT_EQ(Shown(opened, kName).text, "local");
    EXPECT_EQ(Shown(opened, kPort).text, "7");
    EXPECT_EQ(Shown(opened, kSecure).checked, BST_CHECKED);
    EXPECT_EQ(Shown(opened, kModeA).checked, BST_CHECKED);
    EXPECT_EQ(Shown(opened, kModeB).checked, BST_UNCHECKED);
    // Sorted items; "g" selects the first item that begins with it.
    EXPECT_EQ(Shown(opened, kKind).items, (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(Shown(opened, kKind).text, "gamma");
    EXPECT_EQ(Shown(opened, kLevel).selection, std::vector<int>{1});
    EXPECT_EQ(Shown(opened, kVolume).position, 10);
    // Writing the members set the name, and the dialog heard of it.
    EXPECT_EQ(Shown(opened, kGreeting).text, "Hello, local");
    EXPECT_TRUE(Shown(opened, kName).focused) << "the first tab stop gets the focus";
}

TEST_F(DialogDdxTest, AnIntegerOutOfRangeIsRefusedAndTheFocusGoesBackToItsField) {
    HWND portField = nullptr;
    testui::Script script;
    // 250 is above the limit of 100, so the first OK is refused and the script goes on in the same
    // dialog. The second OK finds 42 and ends it.
    script.SetText(kPort, "250")
        .Click(IDOK)
        .Do([&](HWND dialog) {
            portField = win::GetDlgItem(dialog, kPort);
            EXPECT_EQ(win::GetFocus(), portField);
            // EM_GETSEL writes both ends of the selection through the pointers. For "250" they are
            // 0 and 3, which is the whole text.
            DWORD first = 0, end = 0;
            win::SendMessageA(portField, EM_GETSEL, reinterpret_cast<WPARAM>(&first),
                              reinterpret_cast<LPARAM>(&end));
            EXPECT_EQ(first, 0u);
            EXPECT_EQ(end, 3u) << "the refused text is selected for retyping";
        })
        .Expect([](const ui::WindowState& s) { return s.visible; }, "the dialog to stay open")
        .SetText(kPort, "42")
        .SetText(kName, "server")
        .Check(kSecure, false)
        .Check(kModeC)
        .Select(kKind, "beta")
        .Select(kLevel, 2)
        .Slide(kVolume, 30)
        .Click(IDOK);
    Driver().OnDialog(kConnectDialog, script);
    // One answer is enough, since only the first OK puts up a box.
    Driver().AnswerBox(testui::BoxAnswer::Press(IDOK).Containing("integer"));

    CConnectDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.Name, "server");
    EXPECT_EQ(dlg.Port, 42);
    EXPECT_EQ(dlg.Secure, BST_UNCHECKED);
    // Proxy is the third button of the group, hence 2.
    EXPECT_EQ(dlg.Mode, 2);
    EXPECT_EQ(dlg.Kind, "beta");
    EXPECT_EQ(dlg.Level, 2);
    EXPECT_EQ(dlg.Volume, 30);
    // Set by the scroll message during the move, whereas Volume is read by the exchange on OK.
    EXPECT_EQ(dlg.SlidTo, 30) << "the slider reported its move";

    std::vector<ui::BoxRecord> boxes = Driver().Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, "Please enter an integer between 1 and 100.");
    // The mask keeps only the icon bits, so the button set in the style does not affect the
    // comparison.
    EXPECT_EQ(boxes[0].request.style & MB_ICONMASK, static_cast<UINT>(MB_ICONEXCLAMATION));
    EXPECT_EQ(Shown(Driver().LastDialog(kConnectDialog).closed, kGreeting).text, "Hello, server");
}

TEST_F(DialogDdxTest, TextThatIsNoNumberIsRefused) {
    struct Case {
        int field;
        const char* text;
        const char* message;
    };
    // The whole text has to be a number: "4x" is not read as 4, nor an empty field as 0.
    const Case cases[] = {
        {kPort, "4x", "Please enter an integer."},
        {kPort, "", "Please enter an integer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The script's functions hold c by reference, which works because DoModal runs them before
        // this pass of the loop ends.
        Driver().OnDialog(
            kConnectDialog,
            testui::Script()
                .Do([&](HWND dialog) { win::SetDlgItemTextA(dialog, c.field, c.text); })
                .Click(IDOK)
                .Expect([&](const ui::WindowState& s) { return s.visible && s.Find(c.field)->focused; },
                        "the dialog open with the focus on the refused field")
                .Click(IDCANCEL));
        Driver().AnswerBox(testui::BoxAnswer::Press(IDOK).Containing(c.message));
        CConnectDlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // Neither the refused OK nor the cancel changes Port: the text never became a number, and
        // cancel exchanges nothing.
        EXPECT_EQ(dlg.Port, 7) << "a cancelled dialog leaves its members";
        EXPECT_EQ(Driver().PendingBoxAnswers(), 0u) << "the message was shown";
    }
}

TEST_F(DialogDdxTest, TheMessageMapRoutesAButtonAndAnEditNotification) {
    Driver().OnDialog(kConnectDialog,
                      testui::Script()
                          .Click(kReset)
                          .Expect([](const ui::WindowState& s) { return s.Find(kPort)->text == "5"; },
                                  "the port field to show the reset value")
                          .Type(kName, "ab")
                          .Click(IDOK));
    CConnectDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.Resets, 1);
    // The handler set 5 and wrote it to the field, and OK read the same 5 back.
    EXPECT_EQ(dlg.Port, 5);
    EXPECT_EQ(dlg.Name, CString("localab"));
    // One change when the members were first written (the reset wrote the same text, which sends
    // nothing), then one per typed character, typed where a click into the field left the caret.
    EXPECT_EQ(dlg.NameChanges, 3);
}

TEST_F(DialogDdxTest, TheCloseBoxAndEscapeCancelAndReturnPressesTheDefaultButton) {
    struct Case {
        const char* how;
        testui::Script script;
        INT_PTR result;
    };
    std::vector<Case> cases = {
        {"close box", testui::Script().Close(), IDCANCEL},
        {"escape", testui::Script().Key(VK_ESCAPE), IDCANCEL},
        {"return", testui::Script().SetText(kPort, "9").Key(VK_RETURN), IDOK},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.how);
        Driver().OnDialog(kConnectDialog, c.script);
        CConnectDlg dlg;
        EXPECT_EQ(dlg.DoModal(), c.result);
        // Only the return case edits the port, and only its OK reads the field, so the other two
        // keep the 7 from the constructor.
        EXPECT_EQ(dlg.Port, c.result == IDOK ? 9 : 7);
    }
}

TEST_F(DialogDdxTest, EndDialogInsideOnInitDialogEndsItBeforeItShows) {
    CConnectDlg dlg;
    dlg.EndAtStart = true;
    // The value given to EndDialog comes out of DoModal unchanged, although IDRETRY is no button
    // of this dialog.
    EXPECT_EQ(dlg.DoModal(), IDRETRY);
    ui::DialogRecord record = Driver().LastDialog(kConnectDialog);
    EXPECT_FALSE(record.shown);
    EXPECT_TRUE(record.ended);
    EXPECT_EQ(record.result, IDRETRY);
    EXPECT_TRUE(Driver().Failures().empty()) << "a dialog that never showed needs no script";
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

// A dialog that runs its OK at once, unseen, as the difference dialog does when it is told to
// compare without asking.
class CUnseenDlg : public CConnectDlg {
protected:
    BOOL OnInitDialog() override {
        CConnectDlg::OnInitDialog();
        ShowWindow(SW_HIDE);
        // Posted and not sent, so OK is handled by the modal loop after OnInitDialog has returned.
        // The loop shows the dialog only once its queue is empty, and by then it has ended. IDOK
        // with a zero high word reads as a click on the button.
        PostMessage(WM_COMMAND, IDOK);
        return TRUE;
    }
};

TEST_F(DialogDdxTest, ADialogThatPostsItselfOkBeforeItShowsIsNeverSeen) {
    CUnseenDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ui::DialogRecord record = Driver().LastDialog(kConnectDialog);
    EXPECT_FALSE(record.shown);
    EXPECT_EQ(record.result, IDOK);
    EXPECT_TRUE(Driver().Failures().empty());
}

// A framework window that stands for the environment's main window.
class CFrame : public CWnd {
public:
    // WS_VISIBLE makes the new window the active one, which the test below needs before it opens a
    // dialog without a parent.
    BOOL Make() {
        return CreateEx(0, nullptr, "Environment", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300,
                        nullptr, nullptr);
    }
};

TEST_F(DialogDdxTest, ADialogWithNoParentIsOwnedByTheActiveWindowWhichItDisables) {
    CFrame frame;
    ASSERT_TRUE(frame.Make());
    ASSERT_EQ(win::GetActiveWindow(), frame.m_hWnd);

    // These checks have to run inside the script, because the owner is enabled again by the time
    // DoModal returns.
    Driver().OnDialog(kConnectDialog, testui::Script()
                                          .Do([&](HWND dialog) {
                                              EXPECT_EQ(win::GetWindow(dialog, GW_OWNER), frame.m_hWnd);
                                              EXPECT_FALSE(win::IsWindowEnabled(frame.m_hWnd));
                                              EXPECT_EQ(win::GetActiveWindow(), dialog);
                                          })
                                          .Click(IDCANCEL));
    CConnectDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(win::IsWindowEnabled(frame.m_hWnd));
    EXPECT_EQ(win::GetActiveWindow(), frame.m_hWnd);

    // A parent that is a control of another window makes its top-level window the owner.
    ui::DialogRecord record = Driver().LastDialog(kConnectDialog);
    EXPECT_EQ(record.opened.owner, frame.m_hWnd);
    frame.DestroyWindow();
}

TEST_F(DialogDdxTest, AModelessDialogIsDrivenWhereItLives) {
    ui::DialogTemplate t;
    ASSERT_TRUE(ui::FindTemplate(kConnectDialog, t));
    // Changes only the local copy. No modal loop shows a modeless dialog, so without this style it
    // would stay hidden.
    t.style |= WS_VISIBLE;
    CConnectDlg dlg;
    ASSERT_TRUE(dlg.CreateIndirect(t));
    EXPECT_TRUE(dlg.IsWindowVisible());

    // Drive plays the script at once on a window that exists, whereas OnDialog queues one for a
    // dialog still to come.
    ASSERT_TRUE(Driver().Drive(dlg.m_hWnd, testui::Script().SetText(kPort, "77").Click(kReset)));
    // The 77 never reached the member: reset set Port to 5 and wrote that over the field.
    EXPECT_EQ(dlg.Port, 5);
    // OK hides a modeless dialog; the window stays until destroyed.
    ASSERT_TRUE(Driver().Drive(dlg.m_hWnd, testui::Script().SetText(kPort, "8").Click(IDOK)));
    EXPECT_EQ(dlg.Port, 8);
    EXPECT_FALSE(dlg.IsWindowVisible());
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

// OK is enabled two seconds after the dialog opened, by a timer on the driver's clock.
class CDelayedDlg : public CConnectDlg {
protected:
    BOOL OnInitDialog() override {
        CConnectDlg::OnInitDialog();
        GetDlgItem(IDOK)->EnableWindow(FALSE);
        // Must come with the button already disabled; the handler enables it when the 2000
        // milliseconds are over.
        SetTimer(7, 2000);
        return TRUE;
    }
    void OnTimer(UINT_PTR id) {
        // A window timer repeats until it is killed, so this makes it fire once.
        KillTimer(id);
        GetDlgItem(IDOK)->EnableWindow(TRUE);
    }
    // The map names CConnectDlg as its base, so the reset, name and slider entries keep working
    // beside the timer.
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CDelayedDlg, CConnectDlg)
    ON_WM_TIMER()
END_MESSAGE_MAP()
// clang-format on

TEST_F(DialogDdxTest, TimersRunOnTheDriversClock) {
    // The script stops at 1999 and then adds 1, testing both sides of the 2000 limit without real
    // waiting.
    auto okEnabled = [](const ui::WindowState& s) { return s.Find(IDOK)->enabled; };
    Driver().OnDialog(kConnectDialog, testui::Script()
                                          .Advance(1999)
                                          .Expect([&](const ui::WindowState& s) { return !okEnabled(s); },
                                                  "OK still disabled")
                                          .Advance(1)
                                          .Expect(okEnabled, "OK enabled after two seconds")
                                          .Click(IDOK));
    CDelayedDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(DialogDdxTest, ComboTextExchangeSelectsByPrefixOrKeepsTheTextInTheEditField) {
    struct Case {
        const char* member;
        int selected;
        const char* shown;
    };
    // Indices count in sorted order, so "b" gives 1 for beta. "ALPHA" finds alpha because case is
    // ignored, and "delta" matches nothing and stays as edit text with no selection.
    const Case cases[] = {
        {"b", 1, "beta"},
        {"", 0, "alpha"}, // an empty text selects the first item
        {"delta", -1, "delta"},
        {"ALPHA", 0, "alpha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        Driver().OnDialog(kConnectDialog, testui::Script().Click(IDCANCEL));
        CConnectDlg dlg;
        dlg.Kind = std::string(c.member);
        dlg.DoModal();
        ui::DialogRecord record = Driver().LastDialog(kConnectDialog);
        const ui::ControlState& kind = Shown(record.opened, kKind);
        EXPECT_EQ(kind.text, c.shown);
        // The -1 in the table stands for an empty selection list, since the record holds the
        // selected indices.
        EXPECT_EQ(kind.selection, c.selected < 0 ? std::vector<int>{} : std::vector<int>{c.selected});
    }
}

} // namespace
