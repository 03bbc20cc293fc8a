// A property sheet with two pages: pages in order, the start page, validation when leaving a
// page, Apply enabled by SetModified, OnApply only for the pages that were shown, and a wizard.
#include "tests/platform/ui/ui_fixture.h"

#include "platform/win/geometry.h"

namespace {

using uitest::UiTest;

// Drives modal property sheets with scripts and checks what their pages did. Each test registers a
// script under a sheet's id, then calls DoModal, which plays the script and returns the id of the
// button that closed the sheet. The order matters: the templates come first, in SetUp, and the
// script must be in place before DoModal blocks. The pages count their own OnApply, OnReset and
// OnInitDialog calls, so a test can read afterwards which pages the sheet touched.
constexpr UINT kSheet = 5100, kGeneralPage = 5101, kAdvancedPage = 5102;
constexpr int kCount = 1101, kVerbose = 1201;

// A page's template, registered.
void RegisterPage(UINT id, const char* caption, int cx, int cy, std::vector<ui::ControlTemplate> controls) {
    ui::DialogTemplate page;
    page.id = id;
    page.caption = caption;
    // A page sits inside the sheet's window, so its template is a child window; the layout test
    // below relies on this when it takes a control's parent as the page.
    page.style = WS_CHILD | DS_SETFONT;
    page.cx = cx;
    page.cy = cy;
    page.controls = std::move(controls);
    ui::RegisterTemplate(page);
}

void RegisterPageTemplates() {
    using namespace ui::rc;
    // The caption "General" differs on purpose from the title CGeneralPage passes to its base, so
    // a test can tell which of the two the tab shows. The Advanced page passes no title and falls
    // back on its caption here.
    RegisterPage(kGeneralPage, "General", 180, 90,
                 {LText("Count:", -1, 7, 9, 40, 8), EditText(kCount, 50, 7, 40, 12)});
    RegisterPage(kAdvancedPage, "Advanced", 200, 70,
                 {AutoCheckBox("Verbose output", kVerbose, 7, 7, 100, 10)});
}

// The page with a validated field. Its counters are public so that a test can read them once the
// sheet has closed.
class CGeneralPage : public CPropertyPage {
public:
    CGeneralPage() : CPropertyPage(kGeneralPage, "General settings") {}
    int Count = 3;
    int Applied = 0;
    int Resets = 0;
    int Inits = 0;

protected:
    BOOL OnInitDialog() override {
        ++Inits;
        // The base call fills the edit box from Count, which can send EN_CHANGE to OnCountChanged.
        // ready_ is still false at that point, so Apply stays disabled; raising the flag before
        // this call would break the first check of the Apply test.
        BOOL result = CPropertyPage::OnInitDialog();
        // Writing the members into the controls is no change by the user.
        ready_ = true;
        return result;
    }
    // Runs in both directions: Count goes into the box when the page opens and comes back when it
    // is left or applied. The range check has to follow its own DDX line, because it reports on
    // the control exchanged last. Both 1 and 9 are accepted; 99 brings up the message box and
    // fails the exchange.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, kCount, Count);
        DDV_MinMaxInt(dx, Count, 1, 9);
    }
    // Counts the call before the base class decides the result, so an apply that the base turned
    // down would be counted too.
    BOOL OnApply() override {
        ++Applied;
        return CPropertyPage::OnApply();
    }
    // Called when the sheet is cancelled; it just counts, and Count is not put back.
    void OnReset() override { ++Resets; }
    // Reached through the message map at every EN_CHANGE of the count box, whether the user or the
    // program caused it, hence the test of ready_.
    void OnCountChanged() {
        if (ready_)
            SetModified(TRUE);
    }
    DECLARE_MESSAGE_MAP()

private:
    // False until the first data exchange is over; nothing sets it back, as the page's window is
    // made once.
    bool ready_ = false;
};

// clang-format off
BEGIN_MESSAGE_MAP(CGeneralPage, CPropertyPage)
    ON_EN_CHANGE(kCount, &CGeneralPage::OnCountChanged)
END_MESSAGE_MAP()
// clang-format on

class CAdvancedPage : public CPropertyPage {
public:
    CAdvancedPage() : CPropertyPage(kAdvancedPage) {}
    int Verbose = 0;
    int Applied = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Check(dx, kVerbose, Verbose); }
    // Returns TRUE without asking the base class, so this page never keeps the sheet from closing.
    BOOL OnApply() override {
        ++Applied;
        return TRUE;
    }
};

// The pages are members: they are constructed before the constructor's body hands out their
// addresses, and they live as long as the sheet does. The order of the AddPage calls gives the
// indexes, so startPage 0 is General and 1 is Advanced.
class COptionsSheet : public CPropertySheet {
public:
    explicit COptionsSheet(UINT startPage) : CPropertySheet("Options", nullptr, startPage) {
        // The id under which the driver finds the script for this sheet; it has to equal the one a
        // test gives to OnDialog.
        m_nSheetId = kSheet;
        AddPage(&General);
        AddPage(&Advanced);
    }
    CGeneralPage General;
    CAdvancedPage Advanced;
};

class PropertySheetTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RegisterPageTemplates();
    }
};

// A sheet with no Apply button counts as not enabled, so the function can be used as a check
// without a null test by the caller.
bool ApplyEnabled(const ui::WindowState& s) {
    const ui::ControlState* apply = s.Find(ID_APPLY_NOW);
    return apply != nullptr && apply->enabled;
}

TEST_F(PropertySheetTest, ApplyAndOkApplyOnlyThePagesThatWereShown) {
    // Count starts at 3. Typing 4 sends EN_CHANGE, SetModified enables Apply, and applying clears
    // the mark again. OK then follows with nothing changed since.
    Driver().OnDialog(kSheet, testui::Script()
                                  .Expect([](const ui::WindowState& s) { return !ApplyEnabled(s); },
                                          "Apply disabled before anything changed")
                                  .SetText(kCount, "4")
                                  .Expect(ApplyEnabled, "Apply enabled after a change")
                                  .Click(ID_APPLY_NOW)
                                  .Expect([](const ui::WindowState& s) { return !ApplyEnabled(s); },
                                          "Apply disabled again after applying")
                                  .Click(IDOK));
    COptionsSheet sheet(0);
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(sheet.General.Count, 4);
    // OK applies a shown page even when it is unmodified, so the count is 1 + 1 = 2.
    EXPECT_EQ(sheet.General.Applied, 2) << "once by Apply, once by OK";
    EXPECT_EQ(sheet.Advanced.Applied, 0) << "a page never shown applies nothing";

    // The record holds the sheet's state as it was on opening, so it can be examined after DoModal
    // has returned.
    ui::DialogRecord record = Driver().LastDialog(kSheet);
    EXPECT_EQ(record.opened.caption, "Options");
    const ui::ControlState* tabs = record.opened.Find(AFX_IDC_TAB_CONTROL);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->items, (std::vector<std::string>{"General settings", "Advanced"}))
        << "pages in the order added; a title given at construction, else the template's caption";
    EXPECT_EQ(tabs->selection, std::vector<int>{0});
    EXPECT_TRUE(record.opened.Find(kCount)->focused) << "the start page's first field has the focus";
}

TEST_F(PropertySheetTest, APageShownOnceIsAppliedToo) {
    // Opens on General and moves to Advanced, so both pages have been shown by the time OK is
    // pressed. General is applied although it is no longer the visible page.
    Driver().OnDialog(kSheet,
                      testui::Script().Select(AFX_IDC_TAB_CONTROL, "Advanced").Check(kVerbose).Click(IDOK));
    COptionsSheet sheet(0);
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(sheet.General.Applied, 1);
    EXPECT_EQ(sheet.Advanced.Applied, 1);
    EXPECT_EQ(sheet.Advanced.Verbose, BST_CHECKED);
}

TEST_F(PropertySheetTest, AnInvalidPageIsNotLeftAndCancelResetsTheShownPages) {
    // 99 lies outside 1 to 9, so selecting tab 1 makes the sheet validate General, and the failed
    // check cancels the move.
    Driver().OnDialog(kSheet, testui::Script()
                                  .SetText(kCount, "99")
                                  .Select(AFX_IDC_TAB_CONTROL, 1)
                                  .Expect(
                                      [](const ui::WindowState& s) {
                                          // Three signs that the page was kept: the tab's
                                          // selection went back to 0, the count box is visible,
                                          // and its text was not wiped.
                                          return s.Find(AFX_IDC_TAB_CONTROL)->selection ==
                                                     std::vector<int>{0} &&
                                                 s.Find(kCount)->visible && !s.Find(kCount)->text.empty();
                                      },
                                      "the General page still shown")
                                  .Click(IDCANCEL));
    // The box appears in the middle of the Select step, while DoModal is running, so its answer
    // has to be lined up beforehand.
    Driver().AnswerBox(testui::BoxAnswer::Press(IDOK).Containing("between 1 and 9"));
    COptionsSheet sheet(0);
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(sheet.General.Applied, 0);
    EXPECT_EQ(sheet.General.Resets, 1);
    // The refused move also means that the second page's window was never created.
    EXPECT_EQ(sheet.Advanced.m_hWnd, nullptr);
}

TEST_F(PropertySheetTest, TheStartPageIsTheFirstShownAndTheOthersWaitUntilVisited) {
    // Made before the script, because the Do step captures the sheet by reference and looks into
    // it while it is open.
    COptionsSheet sheet(1);
    Driver().OnDialog(kSheet, testui::Script()
                                  .Do([&](HWND) {
                                      // The window handles have to be checked from inside the
                                      // script, while the sheet is on screen.
                                      EXPECT_EQ(sheet.GetActivePage(), &sheet.Advanced);
                                      EXPECT_EQ(sheet.General.m_hWnd, nullptr) << "made only when shown";
                                      EXPECT_NE(sheet.Advanced.m_hWnd, nullptr);
                                  })
                                  .Select(AFX_IDC_TAB_CONTROL, 0)
                                  .Select(AFX_IDC_TAB_CONTROL, 1)
                                  .Select(AFX_IDC_TAB_CONTROL, 0)
                                  .Key(VK_RETURN));
    // Return presses the default button, OK. By then the visits were Advanced, General, Advanced,
    // General, so both pages get applied.
    EXPECT_EQ(sheet.DoModal(), IDOK);
    // General was visited twice but initialised once: coming back shows the existing window again.
    EXPECT_EQ(sheet.General.Inits, 1) << "a page's window is made once";
    EXPECT_EQ(sheet.General.Applied, 1);
    EXPECT_EQ(sheet.Advanced.Applied, 1);
}

// A wizard whose sheet runs Next itself, as a cleanup wizard does.
class CWizard : public CPropertySheet {
public:
    CWizard() : CPropertySheet("Wizard") {
        m_nSheetId = kSheet + 1;
        AddPage(&First);
        AddPage(&Second);
        SetWizardMode();
    }
    CGeneralPage First;
    CAdvancedPage Second;
    int NextPresses = 0;

protected:
    // Replaces the sheet's own handling of Next. UpdateData(TRUE) reads and validates the first
    // page; if that fails the wizard stays where it is. With "5" it succeeds, stores 5 in
    // First.Count and moves on to index 1.
    void OnWizNext() {
        ++NextPresses;
        if (!First.UpdateData(TRUE))
            return;
        SetActivePage(1);
        // Index 1 is the last page, so Finish takes the place of Next. Set after the page change,
        // so that these buttons are the ones that remain.
        SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    }
    BOOL OnInitDialog() override {
        // The base call comes first because SetWizardButtons works on buttons that have to exist
        // by then.
        BOOL result = CPropertySheet::OnInitDialog();
        SetWizardButtons(PSWIZB_NEXT);
        return result;
    }
    DECLARE_MESSAGE_MAP()
};

// clang-format off
BEGIN_MESSAGE_MAP(CWizard, CPropertySheet)
    ON_COMMAND(ID_WIZNEXT, &CWizard::OnWizNext)
END_MESSAGE_MAP()
// clang-format on

TEST_F(PropertySheetTest, AWizardSheetTakesOverNextAndShowsBackAndFinishAfterwards) {
    Driver().OnDialog(kSheet + 1,
                      testui::Script()
                          .Expect(
                              [](const ui::WindowState& s) {
                                  // A wizard has no tab control. Back is present but disabled,
                                  // whereas Finish is hidden, so the two are checked in different
                                  // ways.
                                  return s.Find(AFX_IDC_TAB_CONTROL) == nullptr &&
                                         !s.Find(ID_WIZBACK)->enabled && s.Find(ID_WIZNEXT)->visible &&
                                         !s.Find(ID_WIZFINISH)->visible;
                              },
                              "only Next on the first page")
                          .SetText(kCount, "5")
                          .Click(ID_WIZNEXT)
                          .Expect(
                              [](const ui::WindowState& s) {
                                  return s.Find(ID_WIZBACK)->enabled && !s.Find(ID_WIZNEXT)->visible &&
                                         s.Find(ID_WIZFINISH)->visible && s.Find(kVerbose)->visible;
                              },
                              "Back and Finish on the second page")
                          .Click(ID_WIZFINISH));
    CWizard wizard;
    // A wizard ends with the id of the Finish button, not with IDOK.
    EXPECT_EQ(wizard.DoModal(), ID_WIZFINISH);
    EXPECT_EQ(wizard.NextPresses, 1);
    EXPECT_EQ(wizard.First.Count, 5);
}

// A wizard made without a caption, as a program whose only window is the wizard makes it.
class CUntitledWizard : public CPropertySheet {
public:
    // Has no handler for Next, so the sheet's built-in page change is what gets tested here,
    // unlike in CWizard.
    CUntitledWizard() {
        m_nSheetId = kSheet + 2;
        AddPage(&First);
        AddPage(&Second);
        SetWizardMode();
    }
    CGeneralPage First;
    CAdvancedPage Second;
};

TEST_F(PropertySheetTest, AWizardWithoutACaptionShowsTheCaptionOfThePageShown) {
    CUntitledWizard wizard;
    // Builds a check for one caption. The inner lambda keeps the bare pointer, which is fine for
    // the string literals passed here, as they last for the whole program.
    auto caption = [](const char* expected) {
        return [expected](const ui::WindowState& s) { return s.caption == expected; };
    };
    // The captions go from "General settings" to "Advanced" and back. The Do step switches Back on
    // before the script clicks it.
    Driver().OnDialog(kSheet + 2,
                      testui::Script()
                          .Expect(caption("General settings"), "the first page's title")
                          .Click(ID_WIZNEXT)
                          .Expect(caption("Advanced"), "the second page's template caption")
                          .Do([&](HWND) { wizard.SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT); })
                          .Click(ID_WIZBACK)
                          .Expect(caption("General settings"), "the first page's title after Back")
                          .Click(IDCANCEL));
    EXPECT_EQ(wizard.DoModal(), IDCANCEL);
}

// In template units the group box ends at 2 + 142 = 144 of 300, and the check box on the short
// page at 100 + 10 = 110 of 200. The sheet should be sized for 144, not for 300 and not for the
// 260 that the open list would reach.
TEST_F(PropertySheetTest, TheSheetEndsJustBelowTheLowestControlOfItsPagesWhateverRoomTheirTemplatesLeave) {
    using namespace ui::rc;
    constexpr UINT kTallSheet = 5105, kTallPage = 5103, kShortPage = 5104;
    constexpr int kGroup = 1301, kChoice = 1302, kFlag = 1303;
    // The tall page's template leaves half of it empty at its bottom; the list of its drop-down box
    // reaches far into that room, over what lies below when it opens.
    RegisterPage(kTallPage, "Tall", 310, 300,
                 {GroupBox("Misc", kGroup, 4, 2, 302, 142),
                  ComboBox(kChoice, 12, 120, 100, 140, CBS_DROPDOWNLIST | WS_VSCROLL)});
    RegisterPage(kShortPage, "Short", 310, 200, {AutoCheckBox("Flag", kFlag, 7, 100, 100, 10)});

    // Screen coordinates make rectangles comparable although the controls, the page and the OK
    // button have different parents.
    auto screenRect = [](HWND w) {
        RECT r{};
        win::GetWindowRect(w, &r);
        return r;
    };
    // Between the lowest control and the buttons: the margins of the page, the tab and the
    // buttons, and no room besides.
    auto closeBelow = [&](const ui::WindowState& s, int lowest) {
        SIZE base{};
        win::GetWindowDialogBaseUnits(s.hwnd, &base);
        const RECT control = screenRect(s.Find(lowest)->hwnd);
        const RECT page = screenRect(win::GetParent(s.Find(lowest)->hwnd));
        const RECT ok = screenRect(s.Find(IDOK)->hwnd);
        // The control must lie within its page, the buttons must start below the page, and the gap
        // may be at most 16 vertical dialog units. One such unit is an eighth of base.cy, so a
        // base.cy of 16 allows 32 pixels.
        return control.bottom <= page.bottom && ok.top >= page.bottom &&
               ok.top - control.bottom <= win::MulDiv(16, base.cy, 8);
    };
    Driver().OnDialog(kTallSheet, testui::Script()
                                      .Expect([&](const ui::WindowState& s) { return closeBelow(s, kGroup); },
                                              "the buttons right below the tall page's lowest control")
                                      .Select(AFX_IDC_TAB_CONTROL, 1)
                                      .Expect(
                                          [&](const ui::WindowState& s) {
                                              // The short page needs less height than the sheet
                                              // offers, so here it is enough that its control is
                                              // not cut off.
                                              const RECT flag = screenRect(s.Find(kFlag)->hwnd);
                                              return flag.bottom <=
                                                     screenRect(win::GetParent(s.Find(kFlag)->hwnd)).bottom;
                                          },
                                          "the short page whole")
                                      .Click(IDCANCEL));
    CPropertySheet sheet("Tall");
    sheet.m_nSheetId = kTallSheet;
    CPropertyPage first(kTallPage), second(kShortPage);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
}

} // namespace
