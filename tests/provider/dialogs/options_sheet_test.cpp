// The options sheet and its pages through the headless driver, on a real session whose settings
// live in the sandbox's registry: the pages and their order, Apply only for the pages shown, each
// page's settings read and written, and options that change the behaviour they name.
#include "platform/win/registry.h"
#include "provider/core/dialog_seams.h"
#include "provider/core/orbel_app.h"
#include "provider/core/settings.h"
#include "provider/dialogs/dialogs.h"
#include "provider/dialogs/progress_settings_dlg.h"
#include "provider/dialogs/progress_thread.h"
#include "provider/dialogs/properties_sheet.h"
#include "tests/support/host/host_server_fixture.h"
#include "tests/support/provider/session_fixture.h"

#include <optional>
#include <string>

namespace {

using providertest::DriverScope;

// Each test drives the sheet through ShowSheet and then compares what reached the settings. The
// session belongs to the base fixture, so session_ is a plain pointer that is not released here.
class OptionsSheetTest : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        // The base fixture goes first because NewSession is its method. The driver scope is in
        // place before the session is made, and TearDown undoes the steps in the opposite order.
        SessionTest::SetUp();
        InstallDialogsPart();
        driver_.emplace();
        session_ = &NewSession();
    }
    void TearDown() override {
        // The driver goes before the base tears down, the reverse of SetUp.
        driver_.reset();
        SessionTest::TearDown();
    }

    int ShowSheet(testui::Script script) {
        // The script has to be registered before the sheet opens, because the modal call below
        // returns once the script has closed the sheet. Its result is the button that ended the
        // sheet, so a test can tell IDOK from IDCANCEL.
        driver().OnDialog(IDD_PROPERTIES_SHEET, std::move(script));
        return ShowPropertiesSheet(nullptr, session_, nullptr);
    }
    CStr Stored(const char* path) {
        CStr value;
        return PeekSetting(path, value) ? value : CStr("<none>");
    }

    testui::HeadlessDriver& driver() { return driver_->driver(); }
    COrbelCvs& session() { return *session_; }

private:
    std::optional<DriverScope> driver_;
    COrbelCvs* session_ = nullptr;
};

// Takes a window state so that it can be handed to Expect as it stands, or negated inside a
// lambda. The sheet must have an Apply button, as the result of Find is used without a check.
bool ApplyEnabled(const ui::WindowState& shown) {
    return shown.Find(ID_APPLY_NOW)->enabled;
}

// Runs the sheet twice against the same settings. The first run leaves the tab alone, so the
// second shows that selecting the options page is what makes its values appear in the store.
TEST_F(OptionsSheetTest, TheSheetShowsFourPagesFromTheExecutablesAndAppliesOnlyThoseShown) {
    EXPECT_EQ(ShowSheet(testui::Script().Click(IDOK)), IDOK);
    ui::DialogRecord record = driver().LastDialog(IDD_PROPERTIES_SHEET);
    EXPECT_EQ(record.opened.caption, "Zarnik Halvyn x64 properties");
    EXPECT_EQ(
        record.opened.Find(AFX_IDC_TAB_CONTROL)->items,
        (std::vector<std::string>{"SVN executables", "SVN options", "Known lists", "About (copyrights)"}));
    EXPECT_EQ(Stored("/DIFF/DIFFTOOL"), "0") << "the page shown writes all its settings";
    EXPECT_EQ(Stored("/SVN/CHECKEXTREV"), "<none>") << "the options page was never shown";

    session().SetOptionList("/SVN/KNOWNROOTS", {"svn://a"});
    EXPECT_EQ(ShowSheet(testui::Script().Select(AFX_IDC_TAB_CONTROL, "SVN options").Click(IDOK)), IDOK);
    EXPECT_EQ(Stored("/SVN/CHECKEXTREV"), "0");
    EXPECT_EQ(Stored("/SVN/AUTOONLINE"), "1");
    EXPECT_EQ(Stored("/SVN/ASKMESSAGE"), "1") << "when empty";
    EXPECT_EQ(Stored("/LANG"), "en_US");
}

TEST_F(OptionsSheetTest, TheOptionsPageWritesWhatItShowsAndItsSwitchesReachTheirReaders) {
    // The two remove-file settings start at "1" so that the "0" checked at the end can come only
    // from this run of the sheet. The 7 is a choice for which the page has no entry.
    ASSERT_TRUE(WriteSetting("/SVN/ASKMESSAGE", "7"));
    ASSERT_TRUE(WriteSetting("/SVN/REMOVELOCFILEBEFORECHECKOUT", "1"));
    ASSERT_TRUE(WriteSetting("/SVN/REMOVELOCFILEBEFORECHECKOUT_4EVR", "1"));
    // The order of the clicks matters. IDC_OPT_REMOVE_LOCAL is clicked while Apply is still
    // disabled, so the check after it can show that this box leaves Apply alone; after the click
    // on 1053 Apply is enabled and that could no longer be seen.
    ASSERT_EQ(ShowSheet(testui::Script()
                            .Select(AFX_IDC_TAB_CONTROL, "SVN options")
                            .Expect(
                                [](const ui::WindowState& s) {
                                    // No selection may be reported as an empty list or as a
                                    // negative index. The empty test comes first so that element 0
                                    // is not read from an empty list.
                                    return s.Find(1123)->selection.empty() || s.Find(1123)->selection[0] < 0;
                                },
                                "a stored 7 selects nothing")
                            .Click(IDC_OPT_REMOVE_LOCAL)
                            .Expect([](const ui::WindowState& s) { return !ApplyEnabled(s); },
                                    "1316 does not mark the page changed")
                            .Click(1053)
                            .Expect(ApplyEnabled, "a switch marks the page changed")
                            .Click(1037)
                            .Click(IDOK)),
              IDOK);
    // With nothing selected, OK replaces the stored 7 with "0".
    EXPECT_EQ(Stored("/SVN/ASKMESSAGE"), "0");
    // One click on IDC_OPT_REMOVE_LOCAL turned both stored values from "1" to "0".
    EXPECT_EQ(Stored("/SVN/REMOVELOCFILEBEFORECHECKOUT"), "0");
    EXPECT_EQ(Stored("/SVN/REMOVELOCFILEBEFORECHECKOUT_4EVR"), "0");
    EXPECT_EQ(Stored("/SVN/NET_NET"), "1");
    // A run with no clicks stores "1" here, as the test before this one checks, so the "0" comes
    // from a switch clicked in the script.
    EXPECT_EQ(Stored("/SVN/AUTOONLINE"), "0");
    // The next start-up reads the working-copy folder name the page chose.
    EXPECT_STREQ(ChooseAdminDirName(), "_svn");
}

TEST_F(OptionsSheetTest, TheExecutablesPageClampsToolsCutsParametersAndOffersTortoiseSvn) {
    // Both tool numbers lie past the end of a list of two, whose valid indexes are 0 and 1. The
    // page brings 2 and 3 down to the last entry, 1, and OK writes that back.
    ASSERT_TRUE(WriteSetting("/DIFF/DIFFTOOL", "2"));
    ASSERT_TRUE(WriteSetting("/DIFF/VIEWTOOL", "3"));
    // Longer than the page keeps: of the 300 characters, 254 come back after OK.
    ASSERT_TRUE(WriteSetting("/DIFF/CONFPARAM", std::string(300, 'p')));
    ASSERT_EQ(ShowSheet(testui::Script()
                            .Expect(
                                [](const ui::WindowState& s) {
                                    return s.Find(1040)->items.size() == 2 &&
                                           s.Find(1040)->selection[0] == 1 && !s.Find(1039)->readOnly &&
                                           s.Find(1047)->readOnly && s.Find(1045)->text.empty();
                                },
                                "without TortoiseSVN: two tools, the outside one chosen, no GUI program")
                            .Click(IDOK)),
              IDOK);
    EXPECT_EQ(Stored("/DIFF/DIFFTOOL"), "1");
    EXPECT_EQ(Stored("/DIFF/VIEWTOOL"), "1");
    EXPECT_EQ(Stored("/DIFF/CONFPARAM"), std::string(254, 'p'));

    // The TortoiseSVN key is made after the first run, so the same test sees the page both without
    // the program and with it.
    win::UniqueKey tortoise;
    ASSERT_EQ(win::RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\TortoiseSVN", 0, nullptr,
                                   REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, tortoise.Out(), nullptr),
              ERROR_SUCCESS);
    // The first element is spelled as a std::pair because it fixes the type of the list; the
    // second can then be plain braces. The size passed for a REG_SZ value counts the terminating
    // null, hence the + 1.
    for (auto [name, value] :
         {std::pair{"TMergePath", "/opt/tsvn/TortoiseMerge"}, {"ProcPath", "/opt/tsvn/TortoiseProc"}})
        win::RegSetValueExA(tortoise.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                            static_cast<DWORD>(std::string(value).size() + 1));
    // Control 1043 is the one thing the script changes. The launch command stored afterwards
    // starts with the ProcPath value written above, and the conflict program is the TMergePath
    // value.
    ASSERT_EQ(ShowSheet(testui::Script().Select(1043, 2).Click(IDOK)), IDOK);
    EXPECT_EQ(Stored("/LAUNCHEXE"), "/opt/tsvn/TortoiseProc /command:repobrowser /path:%URL");
    EXPECT_EQ(Stored("/DIFF/CONFTOOL"), "1");
    EXPECT_EQ(Stored("/DIFF/CONFEXE"), "/opt/tsvn/TortoiseMerge");
    // Takes the place of the 254 letters that the first run left in this setting.
    EXPECT_EQ(Stored("/DIFF/CONFPARAM"), "/theirs:%theirs /mine:%mine /base:%base /merged:%merged");
}

TEST_F(OptionsSheetTest, TheKnownListsPageEditsBothLists) {
    // The roots go from a, b, c to a, b, c, A after the second Add. Moving row 0 down gives b, a,
    // c, A; deleting row 3 gives b, a, c; replacing row 2 gives b, a, z. Choosing type 1 then
    // turns the same controls to the modules, where m2 follows m1.
    session().SetOptionList("/SVN/KNOWNROOTS", {"svn://a", "svn://b", "svn://c"});
    session().SetOptionList("/SVN/KNOWNMODULES", {"m1"});
    ASSERT_EQ(
        ShowSheet(
            testui::Script()
                .Select(AFX_IDC_TAB_CONTROL, "Known lists")
                .SetText(IDC_LISTS_TEXT, "svn://a")
                .Click(IDC_LISTS_ADD) // a duplicate: nothing
                .SetText(IDC_LISTS_TEXT, "SVN://A")
                .Click(IDC_LISTS_ADD) // other letter case: added
                .Select(IDC_LISTS_ENTRIES, 0)
                .Click(IDC_LISTS_UP) // the first row: nothing
                .Click(IDC_LISTS_DOWN)
                .Select(IDC_LISTS_ENTRIES, 3)
                .Click(IDC_LISTS_DOWN) // the last row: nothing
                .Click(IDC_LISTS_DELETE)
                .Expect([](const ui::WindowState& s) { return s.Find(IDC_LISTS_ENTRIES)->selection.empty(); },
                        "deleting the last row leaves none selected")
                .Select(IDC_LISTS_ENTRIES, 2)
                .SetText(IDC_LISTS_TEXT, "svn://z")
                .Click(IDC_LISTS_REPLACE)
                .Select(IDC_LISTS_TYPE, 1)
                .SetText(IDC_LISTS_TEXT, "m2")
                .Click(IDC_LISTS_ADD)
                .Click(IDOK)),
        IDOK);
    // Read back through the session, the same way the lists were set, so the test does not depend
    // on how a list is stored.
    CStrList roots, modules;
    session().GetOptionList("/SVN/KNOWNROOTS", roots);
    session().GetOptionList("/SVN/KNOWNMODULES", modules);
    EXPECT_EQ(roots, (CStrList{"svn://b", "svn://a", "svn://z"}));
    EXPECT_EQ(modules, (CStrList{"m1", "m2"}));
}

TEST_F(OptionsSheetTest, TheAboutPageShowsBothVersions) {
    ASSERT_EQ(ShowSheet(testui::Script().Select(AFX_IDC_TAB_CONTROL, "About (copyrights)").Click(IDCANCEL)),
              IDCANCEL);
    // The sheet is closed by now, so the texts come from the driver's record of it, from the state
    // after the last recorded step.
    ui::DialogRecord record = driver().LastDialog(IDD_PROPERTIES_SHEET);
    const ui::WindowState& shown = record.afterSteps.back();
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix; whatever follows the version is left open.
    EXPECT_EQ(shown.Find(IDC_ABOUT_VERSION)
                  ->text.rfind(std::string("Zarnik Halvyn plug-in version ") + GetModuleVersionText(), 0),
              0u);
    const std::string client = shown.Find(IDC_ABOUT_CLIENT_VERSION)->text;
    // The page would show this sentence in place of a version if it could not get one.
    EXPECT_NE(client, "Can not retrieve svn version");
    EXPECT_EQ(client.find('\t'), std::string::npos);
}

TEST_F(OptionsSheetTest, TheProgressSettingsRoundToSecondsCheckRangesAndReachTheWindow) {
    // Neither value can be shown as it is: whole seconds turn 2500 into 2, and the track bar
    // stands at 90 for 95.
    ASSERT_TRUE(WriteSetting("/PROGRESS/SHOWDELAY", "2500"));
    ASSERT_TRUE(WriteSetting("/PROGRESS/TRANSPARENCY", "95"));
    // This script is registered before the sheet opens because the dialog runs nested inside the
    // sheet's own script, at the click on IDC_OPT_PROGRESS_SETTINGS. 601 is one past the limit, so
    // the first OK brings up the message box and leaves the dialog open; the script then enters 5
    // and presses OK again.
    driver().OnDialog(
        IDD_PROGRESS_SETTINGS,
        testui::Script()
            .Expect(
                [](const ui::WindowState& s) {
                    return s.Find(IDC_PS_SHOW_SECONDS)->text == "2" &&
                           s.Find(IDC_PS_TRANSPARENCY)->position == 90 &&
                           s.Find(IDC_PS_PERCENT)->text == "90%";
                },
                "2500 ms shows 2 seconds; 95 shows 90")
            .Slide(IDC_PS_TRANSPARENCY, 40)
            .Expect([](const ui::WindowState& s) { return s.Find(IDC_PS_PERCENT)->text == "40%"; },
                    "the label follows the track bar")
            .Check(IDC_PS_OLDSTYLE)
            .Expect(
                [](const ui::WindowState& s) {
                    return !s.Find(IDC_PS_CLOSE)->enabled && !s.Find(IDC_PS_TRANSPARENCY)->enabled &&
                           s.Find(IDC_PS_SHOW_SECONDS)->enabled;
                },
                "old style disables what it ignores")
            .Check(IDC_PS_OLDSTYLE, false)
            .SetText(IDC_PS_SHOW_SECONDS, "601")
            .Click(IDOK)
            .SetText(IDC_PS_SHOW_SECONDS, "5")
            .Click(IDOK));
    // The answer is prepared in advance, since the box appears in the middle of the dialog's
    // script.
    driver().AnswerBox(testui::BoxAnswer::Press(IDOK).Containing("between 0 and 600"));
    ASSERT_EQ(ShowSheet(testui::Script()
                            .Select(AFX_IDC_TAB_CONTROL, "SVN options")
                            .Click(IDC_OPT_PROGRESS_SETTINGS)
                            .Click(IDCANCEL)),
              IDCANCEL);
    // The sheet itself was cancelled, so these values were written by the OK of the progress
    // dialog and do not wait for the sheet's. The 5 seconds are stored as 5000 ms.
    EXPECT_EQ(Stored("/PROGRESS/SHOWDELAY"), "5000");
    EXPECT_EQ(Stored("/PROGRESS/TRANSPARENCY"), "40");

    // A progress window made now shows itself after the five seconds chosen.
    CProgressWindow window;
    // The window has to be made after the dialog has stored its values, because the delay and
    // alpha checked below come from those settings.
    window.EnsureStarted();
    // The cast gives null if the handle has no permanent window object or one of another class,
    // which the assertion catches before the fields are read.
    const auto* dialog = dynamic_cast<CCSVSProgressDlg*>(CWnd::FromHandlePermanent(window.WindowHandle()));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ShowDelay, 5000);
    // In whole numbers this is 60 * 255 / 100 = 153: the setting is a percentage of transparency,
    // while alpha grows with opacity.
    EXPECT_EQ(dialog->Alpha, (100 - 40) * 255 / 100);
}

} // namespace
