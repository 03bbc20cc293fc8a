// Controls keep their state in the control and tell their dialog what a person did: rich edit
// effects and links, list views, combo boxes, edits made read-only at run time, controls made at
// run time in pixels, overlapping controls shown and hidden, tabs, and the busy cursor.
#include "tests/platform/ui/ui_fixture.h"

#include "platform/ui/controls/combobox.h"
#include "platform/ui/controls/listview.h"
#include "platform/ui/controls/richedit.h"

#include <algorithm>
#include <functional>

namespace {

using uitest::UiTest;

// Drives one panel dialog, holding many kinds of control, through scripts and checks what its
// handlers saw and what state the controls were left in. The fixture registers the template before
// each test. OnDialog queues a script that runs inside DoModal, so checks after DoModal read the
// dialog's public members, which outlive its window, and the driver's opened and closed snapshots.
// The last test walks a table of changes and compares each control's revision before and after.
constexpr UINT kPanel = 5501;
constexpr int kRich = 1121, kList = 1026, kCombo = 1260, kEdit = 1179, kTabs = 1135, kHideA = 1192,
              kHideB = 1232;
constexpr int kPick = 1186, kPickOther = 1150, kChecks = 1300, kMade = 3001, kMadeLabel = 3000;
// These two must stay adjacent, because one ON_CONTROL_RANGE entry covers kSorted to kQuiet.
// kChecks, at 1300, lies just below the range and has its own entry.
constexpr int kSorted = 1301, kQuiet = 1302;

// Positions here are in dialog units, unlike the pixel rectangles used for the controls made in
// OnInitDialog.
void RegisterPanelTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = kPanel;
    t.caption = "Panel";
    t.fontFace = "MS Sans Serif";
    t.cx = 287;
    t.cy = 200;
    // The order is the tab order, and the focus test expects rich edit, list, combo box. WS_GROUP
    // on kPick starts the radio group that kPickOther continues. kHideA and kHideB share the
    // corner 200, 112, so kHideB starts without WS_VISIBLE. kQuiet loses LBS_NOTIFY so that
    // picking in it sends nothing.
    t.controls = {
        Control("", kRich, RICHEDIT_CLASS10A,
                ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 4, 4, 278, 40),
        Control("List2", kList, WC_LISTVIEWA, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 4, 48,
                200, 60),
        ComboBox(kCombo, 210, 48, 70, 60, CBS_DROPDOWN | CBS_SORT),
        EditText(kEdit, 210, 66, 70, 12),
        Control("Tab2", kTabs, WC_TABCONTROLA, WS_TABSTOP, 4, 112, 120, 14),
        AutoRadioButton("Update", kPick, 130, 112, 60, 10, WS_GROUP | WS_TABSTOP),
        AutoRadioButton("Remove", kPickOther, 130, 124, 60, 10),
        LText("Revision", kHideA, 200, 112, 40, 8, 0),
        LText("There's no additional options for this action", kHideB, 200, 112, 80, 8).NotStyle(WS_VISIBLE),
        ListBox(kChecks, 4, 130, 120, 40),
        ListBox(kSorted, 130, 136, 40, 40, LBS_SORT).Items({"b", "A", "c"}),
        ListBox(kQuiet, 175, 136, 40, 40).NotStyle(LBS_NOTIFY).Items({"one", "two"}),
        DefPushButton("OK", IDOK, 176, 180, 50, 14),
        PushButton("Cancel", IDCANCEL, 232, 180, 50, 14),
    };
    ui::RegisterTemplate(t);
}

class CPanelDlg : public CDialog {
public:
    CPanelDlg() : CDialog(kPanel) {}

    // Each id is followed by a semicolon: "Fixes 12 and 345" gives "12;345;".
    std::string Ids;                  // issue ids "found" in the message: runs of digits
    std::vector<std::string> Changed; // "+row" selected, "-row" no longer selected
    std::vector<std::string> Links;
    // One entry for each handled event, in order of arrival. Tests compare the whole vector, so an
    // extra or missing notification fails them.
    std::vector<std::string> Notes;
    // Zero-based position in the radio group: 0 for kPick, 1 for kPickOther. It is current only
    // after UpdateData(TRUE).
    int Action = 0;
    // Set by a script while the dialog runs and read by OnSetCursor.
    bool Busy = false;

protected:
    // Ties the control members to their windows as well as moving Action, so it must have run
    // before m_rich, m_list, m_combo or m_checks is used.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, kRich, m_rich);
        DDX_Control(dx, kList, m_list);
        DDX_Control(dx, kCombo, m_combo);
        DDX_Control(dx, kChecks, m_checks);
        DDX_Radio(dx, kPick, Action);
    }

    BOOL OnInitDialog() override {
        // Comes first because the base call runs DoDataExchange, which attaches the members used
        // from here on.
        CDialog::OnInitDialog();
        // A rich edit sends EN_CHANGE and EN_LINK only when its event mask asks for them. Without
        // this line neither OnMessageChanged nor the link branch of OnNotify would run.
        m_rich.SetEventMask(ENM_CHANGE | ENM_LINK);
        m_rich.SetAutoURLDetect(TRUE);
        m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
        m_list.InsertColumn(0, "Revision", LVCFMT_LEFT, 75);
        m_list.InsertColumn(1, "Author", LVCFMT_LEFT, 150);
        for (const char* rev : {"10", "11", "12"}) {
            // Inserting at row 0 pushes earlier rows down, and the returned index is where the
            // author's cell must go.
            int row = m_list.InsertItem(0, rev);
            m_list.SetItemText(row, 1, "ann");
        }
        // A selection made by the program notifies too, so Changed already holds "+0" before any
        // script step runs.
        m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        // CBS_SORT reorders these without regard to letter case: branches 0, tag-1 1, Tags 2,
        // trunk 3. The combo tests rely on those indexes.
        for (const char* name : {"trunk", "Tags", "branches", "tag-1"})
            m_combo.AddString(name);
        m_checks.AddString("first");
        m_checks.AddString("second");
        // Marking an item from the program leaves no entry in Notes, while marking it through the
        // script does.
        m_checks.SetCheck(1, BST_CHECKED);
        CTabCtrl* tabs = static_cast<CTabCtrl*>(GetDlgItem(kTabs));
        tabs->InsertItem(0, "File log");
        tabs->InsertItem(1, "Project history");

        // Controls made at run time, in pixels, with the message control's font.
        m_label.Create("Bug-ID / Issue-Number :", WS_CHILD | WS_VISIBLE | SS_RIGHT, CRect(5, 10, 315, 30),
                       this, kMadeLabel);
        // The font is set explicitly because these controls are not in the template; taking it
        // from m_rich gives them the template's font.
        m_label.SetFont(m_rich.GetFont());
        m_made.CreateEx(WS_EX_CLIENTEDGE, WC_EDITA, "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                        CRect(320, 5, 420, 25), this, kMade);
        m_made.SetFont(m_rich.GetFont());
        // MoveWindow takes a width and a height, where CRect above takes right and bottom edges.
        // The rich edit thus spans 30 to 140 vertically, starting where the label ends.
        m_rich.MoveWindow(10, 30, 410, 110);
        // TRUE leaves the initial focus to the dialog, which gives it to the first tab stop, the
        // rich edit.
        return TRUE;
    }

    // Marks runs of digits after each change of the text. Character formats are applied through
    // the selection, so the method borrows the selection: it saves it, clears old underlines,
    // selects and underlines each run, then puts it back.
    void OnMessageChanged() {
        CString text;
        m_rich.GetWindowText(text);
        // The rich edit counts a line break as one character, but the text read from it has two.
        // Dropping the carriage returns makes string indexes equal control positions: in "Line
        // one\r\nbug 7" the 7 moves from index 14 to 13.
        text.Replace("\r", "");
        long first = 0, end = 0;
        // Saved before the selection is used as a tool, or a person typing would lose the caret at
        // each key.
        m_rich.GetSel(first, end);
        // Hidden so that the moving selection does not show; it is shown again at the end of the
        // method.
        m_rich.HideSelection(TRUE, FALSE);
        CHARFORMAT cf{};
        // The mask limits each format call to underlining, so other character attributes stay as
        // they are.
        cf.dwMask = CFM_UNDERLINE;
        // From 0 to -1 selects the whole text. Clearing everything first removes underlines from
        // characters that no longer belong to a number.
        m_rich.SetSel(0, -1);
        cf.dwEffects = 0;
        m_rich.SetSelectionCharFormat(cf);
        // Rebuilt from nothing on each change, so it describes the current text and not the typing
        // history.
        Ids.clear();
        // The step is left out of the header because the body advances i by one for a non-digit
        // and past the whole run for a digit.
        for (size_t i = 0; i < text.size();) {
            // The cast matters because std::isdigit is undefined for negative values, which a
            // plain char above 127 can give.
            if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j])))
                ++j;
            // The end is exclusive: in "Fixes 12 and 345" the runs are 6 to 8 and 13 to 16.
            m_rich.SetSel(static_cast<long>(i), static_cast<long>(j));
            cf.dwEffects = CFE_UNDERLINE;
            m_rich.SetSelectionCharFormat(cf);
            Ids += text.substr(i, j - i) + ";";
            // The character at i was a digit, so j is at least i + 1 and the loop moves on.
            i = j;
        }
        m_rich.SetSel(first, end);
        m_rich.HideSelection(FALSE, FALSE);
    }

    // Picks out link notifications and passes everything on to the base class, which dispatches
    // the ON_NOTIFY entries of the message map. Without that call the list view and tab handlers
    // would stay silent.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header->idFrom == kRich && header->code == EN_LINK) {
            // ENLINK begins with an NMHDR, so the same lParam can be read as either once the code
            // is known to be EN_LINK.
            auto* link = reinterpret_cast<ENLINK*>(lParam);
            // EN_LINK is sent for several mouse messages; taking just the button release gives one
            // entry per click.
            if (link->msg == WM_LBUTTONUP) {
                // The notification carries a range and no text, so the range is selected and read
                // back. This leaves the link selected.
                m_rich.SetSel(link->chrg.cpMin, link->chrg.cpMax);
                Links.push_back(m_rich.GetSelText());
            }
        }
        return CDialog::OnNotify(wParam, lParam, result);
    }

    void OnItemChanged(NMHDR* header, LRESULT* result) {
        auto* note = reinterpret_cast<NMLISTVIEW*>(header);
        // The exclusive or keeps the bits that differ, so a change of focus alone is skipped.
        // Moving the selection from row 0 to row 1 gives two calls, recorded as "-0" and "+1".
        if ((note->uNewState ^ note->uOldState) & LVIS_SELECTED)
            Changed.push_back(((note->uNewState & LVIS_SELECTED) != 0 ? "+" : "-") +
                              std::to_string(note->iItem));
        *result = 0;
    }

    // Runs once per typed character, but not when picking an item fills the edit field.
    void OnNameEditChange() {
        CString text;
        m_combo.GetWindowText(text);
        Notes.push_back("edit:" + text);
    }

    void OnNameSelChange() {
        CString shown, picked;
        m_combo.GetWindowText(shown);
        // The pick is read from the list through GetCurSel, which is already up to date, while the
        // window text can still be what was typed.
        m_combo.GetLBText(m_combo.GetCurSel(), picked);
        Notes.push_back("select:" + picked + " shown:" + shown);
    }

    void OnActionClicked() {
        // Must come first: until the exchange runs, Action holds the previous choice and the wrong
        // text would be shown.
        UpdateData(TRUE);
        GetDlgItem(kHideA)->ShowWindow(Action == 0 ? SW_SHOW : SW_HIDE);
        GetDlgItem(kHideB)->ShowWindow(Action == 1 ? SW_SHOW : SW_HIDE);
    }

    void OnTabClick(NMHDR*, LRESULT* result) {
        // By the time NM_CLICK arrives the control has switched tabs, so this is the index of the
        // tab clicked.
        Notes.push_back("tab:" + std::to_string(static_cast<CTabCtrl*>(GetDlgItem(kTabs))->GetCurSel()));
        *result = 0;
    }

    // The state recorded is that of item 0, the one the script marks.
    void OnCheckChange() { Notes.push_back("check:" + std::to_string(m_checks.GetCheck(0))); }

    // Serves both plain list boxes; the id passed by the range entry tells which one changed, as
    // in "list 1301:c".
    void OnListChange(UINT id) {
        CString text;
        CListBox* list = static_cast<CListBox*>(GetDlgItem(static_cast<int>(id)));
        list->GetText(list->GetCurSel(), text);
        Notes.push_back("list " + std::to_string(id) + ":" + text);
    }

    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) {
        if (Busy) {
            ui::SetCursor(ui::LoadStandardCursor(IDC_WAIT));
            // TRUE says the cursor has been dealt with. Falling through to the base class would
            // put the arrow back.
            return TRUE;
        }
        return CDialog::OnSetCursor(window, hitTest, message);
    }

    DECLARE_MESSAGE_MAP()

private:
    // Attached to template controls by DoDataExchange; the last two members below are created in
    // OnInitDialog instead.
    CRichEditCtrl m_rich;
    CListCtrl m_list;
    CComboBox m_combo;
    CCheckListBox m_checks;
    CStatic m_label;
    CEdit m_made;
};

// clang-format off
BEGIN_MESSAGE_MAP(CPanelDlg, CDialog)
    ON_EN_CHANGE(kRich, &CPanelDlg::OnMessageChanged)
    ON_NOTIFY(LVN_ITEMCHANGED, kList, &CPanelDlg::OnItemChanged)
    ON_CBN_EDITCHANGE(kCombo, &CPanelDlg::OnNameEditChange)
    ON_CBN_SELCHANGE(kCombo, &CPanelDlg::OnNameSelChange)
    ON_BN_CLICKED(kPick, &CPanelDlg::OnActionClicked)
    ON_BN_CLICKED(kPickOther, &CPanelDlg::OnActionClicked)
    ON_NOTIFY(NM_CLICK, kTabs, &CPanelDlg::OnTabClick)
    ON_CLBN_CHKCHANGE(kChecks, &CPanelDlg::OnCheckChange)
    ON_CONTROL_RANGE(LBN_SELCHANGE, kSorted, kQuiet, &CPanelDlg::OnListChange)
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()
// clang-format on

class ControlsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RegisterPanelTemplate();
    }
};

TEST_F(ControlsTest, TypedIssueIdsAreUnderlinedAndMoveWithTheText) {
    // Type sends the characters as a person would, while SetText replaces the whole text at once.
    // Both lead to OnMessageChanged.
    Driver().OnDialog(
        kPanel,
        testui::Script()
            .Type(kRich, "Fixes 12 and 345")
            .Expect(
                [](const ui::WindowState& s) {
                    return s.Find(kRich)->underlines == std::vector<std::pair<int, int>>{{6, 8}, {13, 16}};
                },
                "12 and 345 underlined")
            .SetText(kRich, "Line one\nbug 7")
            .Click(IDOK));
    CPanelDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.Ids, "7;") << "a line break counts one character";
    ui::DialogRecord record = Driver().LastDialog(kPanel);
    const ui::ControlState* rich = record.closed.Find(kRich);
    EXPECT_EQ(rich->text, "Line one\r\nbug 7");
    EXPECT_EQ(rich->underlines, (std::vector<std::pair<int, int>>{{13, 14}}));
    // Position 14 is the end of the text with the break counted once: 8 for "Line one", 1 for the
    // break, 5 for "bug 7".
    EXPECT_NE(rich->detail.find("selection 14-14"), std::string::npos)
        << "the caret is restored: " << rich->detail;
}

TEST_F(ControlsTest, AddressesBecomeLinksAndAClickReportsTheLinksRange) {
    // The links lie at 4 to 25 and 30 to 45, so 10 and 33 fall inside them. The full stop after
    // the first address is not part of the link.
    Driver().OnDialog(kPanel, testui::Script()
                                  .SetText(kRich, "See https://example.org/x. or www.example.com now")
                                  .ClickLink(kRich, 10)
                                  .ClickLink(kRich, 33)
                                  .Click(IDOK));
    CPanelDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.Links, (std::vector<std::string>{"https://example.org/x", "www.example.com"}));

    ExpectFailures();
    // There is no closing click: the step that finds no link fails the script, and the dialog then
    // ends with IDCANCEL.
    Driver().OnDialog(kPanel, testui::Script().SetText(kRich, "plain words").ClickLink(kRich, 2));
    CPanelDlg plain;
    EXPECT_EQ(plain.DoModal(), IDCANCEL);
    ASSERT_EQ(CollectedFailures().size(), 1u);
    EXPECT_NE(CollectedFailures()[0].find("no link at position 2"), std::string::npos);
}

TEST_F(ControlsTest, ListViewStateChangesAreReportedWhoeverMakesThem) {
    Driver().OnDialog(kPanel, testui::Script().Select(kList, "11").Click(IDOK));
    CPanelDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Rows were inserted at the top: 12, 11, 10. The program selected row 0; the click moved it.
    EXPECT_EQ(dlg.Changed, (std::vector<std::string>{"+0", "-0", "+1"}));
    ui::DialogRecord record = Driver().LastDialog(kPanel);
    const ui::ControlState* list = record.closed.Find(kList);
    EXPECT_EQ(list->columns, (std::vector<std::string>{"Revision", "Author"}));
    EXPECT_EQ(list->rows[1], (std::vector<std::string>{"11", "ann"}));
    EXPECT_EQ(list->selection, std::vector<int>{1});
}

TEST_F(ControlsTest, ComboEditingAndSelectionNotifyInOrder) {
    // Typing gives one notification per letter. The pick changes the edit text to "Tags" but adds
    // no edit entry.
    Driver().OnDialog(kPanel, testui::Script().Type(kCombo, "ta").Select(kCombo, "Tags").Click(IDOK));
    CPanelDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The edit field does not show the picked item yet when the selection change arrives.
    EXPECT_EQ(dlg.Notes, (std::vector<std::string>{"edit:t", "edit:ta", "select:Tags shown:ta"}));
    ui::DialogRecord record = Driver().LastDialog(kPanel);
    const ui::ControlState* combo = record.closed.Find(kCombo);
    EXPECT_EQ(combo->items, (std::vector<std::string>{"branches", "tag-1", "Tags", "trunk"}));
    EXPECT_EQ(combo->text, "Tags");
}

TEST_F(ControlsTest, ComboFindsByPrefixAndExactlyIgnoringLetterCase) {
    Driver().OnDialog(kPanel, testui::Script()
                                  .Do([](HWND dialog) {
                                      CComboBox* combo = static_cast<CComboBox*>(
                                          CWnd::FromHandle(win::GetDlgItem(dialog, kCombo)));
                                      // A start of -1 searches from the top, so the prefix meets
                                      // tag-1 before Tags.
                                      EXPECT_EQ(combo->FindString(-1, "TA"), 1);
                                      EXPECT_EQ(combo->FindString(1, "ta"), 2)
                                          << "searching after the start, wrapping";
                                      // The search begins at trunk, finds nothing, wraps round and
                                      // stops at tag-1.
                                      EXPECT_EQ(combo->FindString(2, "ta"), 1);
                                      EXPECT_EQ(combo->FindStringExact(-1, "TAGS"), 2);
                                      // An exact search compares whole items, so a prefix of two
                                      // of them matches neither.
                                      EXPECT_EQ(combo->FindStringExact(-1, "tag"), CB_ERR);
                                      // Selects the match as well as returning its index, which is
                                      // why the edit field reads "trunk" afterwards.
                                      EXPECT_EQ(combo->SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(-1),
                                                                   reinterpret_cast<LPARAM>("tr")),
                                                3);
                                      CString text;
                                      combo->GetWindowText(text);
                                      EXPECT_EQ(text, CString("trunk"));
                                  })
                                  .Click(IDCANCEL));
    CPanelDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(ControlsTest, AnEditMadeReadOnlyAtRunTimeRefusesTypingButTakesTheProgramsText) {
    ExpectFailures();
    Driver().OnDialog(kPanel, testui::Script()
                                  .Do([](HWND dialog) {
                                      CEdit* edit = static_cast<CEdit*>(
                                          CWnd::FromHandle(win::GetDlgItem(dialog, kEdit)));
                                      // The style is changed on a live control, so the later
                                      // refusal cannot come from the template.
                                      edit->SetReadOnly(TRUE);
                                      edit->SetWindowText("HEAD");
                                  })
                                  .Type(kEdit, "42"));
    CPanelDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(CollectedFailures().size(), 1u);
    EXPECT_NE(CollectedFailures()[0].find("read-only"), std::string::npos) << CollectedFailures()[0];
    // The closing state is recorded even though the script failed, which lets the test show that
    // the typing left no trace.
    ui::DialogRecord record = Driver().LastDialog(kPanel);
    EXPECT_EQ(record.closed.Find(kEdit)->text, "HEAD");
    EXPECT_TRUE(record.closed.Find(kEdit)->readOnly);
}

TEST_F(ControlsTest, ControlsMadeAtRunTimeAreInPixelsWithTheFontGiven) {
    Driver().OnDialog(kPanel, testui::Script().Type(kMade, "12,34").Click(IDOK));
    CPanelDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ui::DialogRecord record = Driver().LastDialog(kPanel);
    // Positions come from the opened snapshot, which already reflects OnInitDialog; the typed text
    // has to come from the closed one.
    const ui::ControlState* label = record.opened.Find(kMadeLabel);
    const ui::ControlState* made = record.opened.Find(kMade);
    // Asserted, not expected, because the pointers are dereferenced below.
    ASSERT_NE(label, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(label->rect.left, 5);
    EXPECT_EQ(label->rect.right, 315);
    EXPECT_NE(label->detail.find("align right"), std::string::npos);
    EXPECT_EQ(made->rect.top, 5);
    EXPECT_EQ(made->rect.bottom, 25);
    EXPECT_EQ(record.opened.Find(kRich)->rect.top, 30) << "the message control moved below them";
    EXPECT_EQ(record.closed.Find(kMade)->text, "12,34");
    EXPECT_EQ(label->font, "MS Sans Serif 8") << "the message control's font, which the template gave it";
    EXPECT_EQ(made->font, "MS Sans Serif 8");
}

TEST_F(ControlsTest, OverlappingControlsAreShownAndHiddenByTheRadioGroup) {
    // Each helper returns a test that is applied to the snapshot taken at its own step. The id is
    // captured by value because the returned lambda outlives the call.
    auto visible = [](int id) { return [id](const ui::WindowState& s) { return s.Find(id)->visible; }; };
    auto hidden = [](int id) { return [id](const ui::WindowState& s) { return !s.Find(id)->visible; }; };
    Driver().OnDialog(
        kPanel, testui::Script()
                    .Expect(visible(kHideA), "Revision shown")
                    .Expect(hidden(kHideB), "the other text hidden")
                    .Click(kPickOther)
                    .Expect(hidden(kHideA), "Revision hidden")
                    .Expect(visible(kHideB), "the other text shown")
                    .Expect([](const ui::WindowState& s) { return s.Find(kPick)->checked == BST_UNCHECKED; },
                            "the first radio button cleared")
                    .Click(IDOK));
    CPanelDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.Action, 1);
}

TEST_F(ControlsTest, TabsCheckListAndBusyCursor) {
    Driver().OnDialog(kPanel, testui::Script()
                                  .Select(kTabs, "Project history")
                                  .CheckItem(kChecks, 0)
                                  .Hover(kEdit)
                                  .Do([](HWND dialog) {
                                      // FromHandlePermanent yields the dialog object the test
                                      // created, so the cast can reach its Busy member.
                                      static_cast<CPanelDlg*>(CWnd::FromHandlePermanent(dialog))->Busy = true;
                                      win::EnableWindow(dialog, FALSE);
                                  })
                                  .Hover(kEdit)
                                  .Do([](HWND dialog) {
                                      static_cast<CPanelDlg*>(CWnd::FromHandlePermanent(dialog))->Busy =
                                          false;
                                      // Enabled again before the script goes on to click OK.
                                      win::EnableWindow(dialog, TRUE);
                                  })
                                  .Click(IDOK));
    CPanelDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.Notes, (std::vector<std::string>{"tab:1", "check:1"}));
    std::vector<ui::CursorRecord> cursors = Driver().Cursors();
    // One record for each Hover step, the first with Busy false and the second with it true.
    ASSERT_EQ(cursors.size(), 2u);
    EXPECT_EQ(cursors[0].cursorId, 32512) << "the arrow while the dialog is not busy";
    EXPECT_EQ(cursors[1].cursorId, 32514) << "the wait cursor while it is busy";
    ui::DialogRecord record = Driver().LastDialog(kPanel);
    // Item 0 was marked by the script and item 1 by OnInitDialog.
    EXPECT_EQ(record.closed.Find(kChecks)->checks, (std::vector<int>{1, 1}));
    EXPECT_EQ(record.closed.Find(kTabs)->selection, std::vector<int>{1});
}

TEST_F(ControlsTest, SortedListsAndListsThatDoNotNotify) {
    Driver().OnDialog(kPanel, testui::Script().Select(kSorted, "c").Select(kQuiet, "two").Click(IDOK));
    CPanelDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.Notes, std::vector<std::string>{"list 1301:c"})
        << "the list without LBS_NOTIFY says nothing";
    ui::DialogRecord record = Driver().LastDialog(kPanel);
    EXPECT_EQ(record.closed.Find(kSorted)->items, (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_EQ(record.closed.Find(kSorted)->selection, std::vector<int>{2});
    // The selection does change in the quiet list; what is absent is the notification.
    EXPECT_EQ(record.closed.Find(kQuiet)->selection, std::vector<int>{1});
}

TEST_F(ControlsTest, TheDefaultButtonMovesAndReturnPressesIt) {
    // Tab comes before Return because the rich edit has the focus at first and, with
    // ES_WANTRETURN, would take Return as a new line. From the list view, Return reaches the
    // default button.
    Driver().OnDialog(kPanel,
                      testui::Script()
                          .Do([](HWND dialog) {
                              auto* self = static_cast<CDialog*>(CWnd::FromHandlePermanent(dialog));
                              win::SendMessageA(dialog, DM_SETDEFID, IDCANCEL, 0);
                              static_cast<CButton*>(self->GetDlgItem(IDOK))->SetIcon(ui::LoadIconResource(5));
                          })
                          .Expect(
                              [](const ui::WindowState& s) {
                                  return s.Find(IDCANCEL)->isDefault && !s.Find(IDOK)->isDefault &&
                                         s.Find(IDOK)->detail == "icon 5";
                              },
                              "Cancel the default button, OK with its icon")
                          .Key(VK_TAB)
                          .Key(VK_RETURN));
    CPanelDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(ControlsTest, TabMovesTheFocusThroughTheTabStopsAndShiftTabBack) {
    auto focused = [](int id) { return [id](const ui::WindowState& s) { return s.Find(id)->focused; }; };
    // Shift stays down from HoldKey until the call that passes false, so the second Tab goes
    // backwards.
    Driver().OnDialog(kPanel, testui::Script()
                                  .Expect(focused(kRich), "the first tab stop has the focus")
                                  .Key(VK_TAB)
                                  .Expect(focused(kList), "the list next")
                                  .Key(VK_TAB)
                                  .Expect(focused(kCombo), "the combo box next")
                                  .HoldKey(VK_SHIFT)
                                  .Key(VK_TAB)
                                  .HoldKey(VK_SHIFT, false)
                                  .Expect(focused(kList), "back to the list")
                                  .Click(IDCANCEL));
    CPanelDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

} // namespace

// A log edit counts its lines as the program appends, replaces and sets text, and a person types.
TEST_F(ControlsTest, AMultiLineEditCountsItsLinesThroughAppendsReplacementsAndNewText) {
    Driver().OnDialog(
        kPanel, testui::Script()
                    .Do([](HWND dialog) {
                        // A local object, so its window is destroyed explicitly before the lambda
                        // returns.
                        CEdit log;
                        ASSERT_TRUE(log.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN,
                                               CRect(5, 200, 300, 260), CWnd::FromHandle(dialog), kMade + 1));
                        const auto lines = [&log] {
                            return static_cast<int>(log.SendMessage(EM_GETLINECOUNT));
                        };
                        // An empty edit still has one line, so the count is the number of breaks
                        // plus one.
                        EXPECT_EQ(lines(), 1);
                        for (int i = 0; i < 50; ++i) {
                            // A start beyond the end of the text puts the caret at the end, which
                            // turns ReplaceSel into an append.
                            log.SetSel(0x7FFFFFFF, -1);
                            log.ReplaceSel("line\r\n");
                        }
                        EXPECT_EQ(lines(), 51);
                        log.LineScroll(32000);
                        // The scroll is limited to the last line, whose zero-based index is 50 out
                        // of 51 lines.
                        EXPECT_EQ(log.SendMessage(EM_GETFIRSTVISIBLELINE), 50);
                        // Two whole lines replaced by a piece without a break.
                        log.SetSel(0, 12);
                        log.ReplaceSel("joined");
                        EXPECT_EQ(lines(), 49);
                        log.SetSel(0, 0);
                        // A bare line feed counts as a break as well: 49 + 3 = 52.
                        log.ReplaceSel("a\nb\nc\n");
                        EXPECT_EQ(lines(), 52);
                        log.SetWindowText("one\r\ntwo");
                        EXPECT_EQ(lines(), 2);
                        log.SetSel(0x7FFFFFFF, -1);
                        log.ReplaceSel("\r\nthree");
                        EXPECT_EQ(lines(), 3);
                        // Goes through the key handling that a person's Return would use;
                        // ES_WANTRETURN makes it a new line.
                        log.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
                        EXPECT_EQ(lines(), 4);
                        log.DestroyWindow();
                    })
                    .Click(IDCANCEL));
    CPanelDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// A change of one of the panel's controls, made by the program or a person.
struct Change {
    // Printed with each failed check, since one loop runs the whole table.
    const char* name;
    int control;
    std::function<void(HWND control)> make;
};

// The entries run in this order on one open dialog, so each meets the state left by those before
// it and must still change something. The rows 12, 11, 10 become 12, 13, 11, 10 after the first
// entry, which makes row 2 the one for revision 11. Likewise, the check list's first item is
// marked before it is deleted.
const Change kChanges[] = {
    {"ListViewRowInserted", kList,
     [](HWND c) { static_cast<CListCtrl*>(CWnd::FromHandle(c))->InsertItem(1, "13"); }},
    {"ListViewCellText", kList,
     [](HWND c) { static_cast<CListCtrl*>(CWnd::FromHandle(c))->SetItemText(2, 1, "bob"); }},
    {"ListViewSelection", kList,
     [](HWND c) {
         static_cast<CListCtrl*>(CWnd::FromHandle(c))->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
     }},
    {"ListViewCheck", kList,
     [](HWND c) {
         ui::WithControl<ui::ListViewControl>(c, [](ui::ListViewControl& v) {
             // Check boxes are switched on before row 0 is checked.
             v.SetExtendedStyle(LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
             v.SetCheck(0, true);
         });
     }},
    {"ListViewRowDeleted", kList,
     [](HWND c) {
         ui::WithControl<ui::ListViewControl>(c, [](ui::ListViewControl& v) { v.DeleteItem(0); });
     }},
    {"ListViewClickedByAPerson", kList,
     [](HWND c) {
         std::string why;
         // The string filled by the call is not read here; the snapshots in the test show whether
         // the click had an effect.
         ui::WithControl<ui::ListViewControl>(c, [&](ui::ListViewControl& v) { v.UserClick(0, false, why); });
     }},
    {"ComboItemAdded", kCombo,
     [](HWND c) { win::SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x")); }},
    {"ComboSelection", kCombo, [](HWND c) { win::SendMessageA(c, CB_SETCURSEL, 2, 0); }},
    {"ComboTypedByAPerson", kCombo,
     [](HWND c) {
         std::string why;
         ui::WithControl<ui::ComboControl>(c, [&](ui::ComboControl& b) { b.UserType("tr", why); });
     }},
    {"CheckListMark", kChecks,
     [](HWND c) { static_cast<CCheckListBox*>(CWnd::FromHandle(c))->SetCheck(0, 1); }},
    {"ListBoxItemDeleted", kChecks, [](HWND c) { win::SendMessageA(c, LB_DELETESTRING, 0, 0); }},
    {"ListBoxSelection", kSorted, [](HWND c) { win::SendMessageA(c, LB_SETCURSEL, 1, 0); }},
    {"RichEditText", kRich, [](HWND c) { win::SetWindowTextA(c, "Fixes 12"); }},
    {"RichEditSelection", kRich, [](HWND c) { win::SendMessageA(c, EM_SETSEL, 0, 3); }},
    {"RichEditTypedByAPerson", kRich,
     [](HWND c) {
         std::string why;
         ui::WithControl<ui::RichEditControl>(c, [&](ui::RichEditControl& r) { r.UserType("x", why); });
     }},
};

TEST_F(ControlsTest, EveryChangeOfAListOrRichEditMovesItsRevisionAndReadingItDoesNot) {
    Driver().OnDialog(
        kPanel, testui::Script()
                    .Do([](HWND dialog) {
                        for (const Change& c : kChanges) {
                            const HWND control = win::GetDlgItem(dialog, c.control);
                            ui::Control* object = ui::Control::From(control);
                            // A failed assertion leaves just this lambda, skipping the rest of the
                            // table; the script is a separate chain of steps.
                            ASSERT_TRUE(object->Counted()) << c.name;
                            const uint64_t before = object->Revision();
                            // Taken after the revision is read. The later check that a snapshot
                            // does not move the revision is what lets a difference be put down to
                            // the change itself.
                            const ui::ControlState was = ui::SnapshotControl(control);
                            c.make(control);
                            const ui::ControlState is = ui::SnapshotControl(control);
                            // Guards the table: an entry with no visible effect would make the
                            // revision check meaningless. A difference in one of these fields is
                            // enough.
                            EXPECT_FALSE(is.items == was.items && is.rows == was.rows &&
                                         is.selection == was.selection && is.checks == was.checks &&
                                         is.text == was.text && is.detail == was.detail)
                                << c.name << " changed nothing";
                            // Asks that the number moved, not by how much, so a change may count
                            // as several steps.
                            EXPECT_NE(object->Revision(), before) << c.name;
                            // Reading, by message or wrapper, changes nothing.
                            const uint64_t after = object->Revision();
                            char text[64] = {};
                            win::GetWindowTextA(control, text, sizeof text);
                            // The queries go to each control whatever its kind, so a list view
                            // also gets list box, combo box and edit messages, and those must not
                            // move the revision either.
                            win::SendMessageA(control, LB_GETCOUNT, 0, 0);
                            win::SendMessageA(control, CB_GETCURSEL, 0, 0);
                            win::SendMessageA(control, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                              LVNI_SELECTED);
                            win::SendMessageA(control, EM_GETSEL, 0, 0);
                            ui::SnapshotControl(control);
                            EXPECT_EQ(object->Revision(), after) << c.name << ": a read moved the revision";
                        }
                    })
                    .Click(IDCANCEL));
    CPanelDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}
