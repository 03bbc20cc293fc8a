// The settings window and the scan progress window through the headless driver, on the test's
// thread as the program's main thread.
#include "monitor/app_state.h"
#include "monitor/autostart.h"
#include "monitor/main_dlg.h"
#include "monitor/monitors.h"
#include "monitor/progress_dlg.h"
#include "monitor/resource.h"
#include "monitor/root_cache.h"
#include "monitor/settings_store.h"
#include "tests/support/ui/test_driver.h"
#include "platform/ui/mfc.h"
#include "tests/monitor/monitor_fixture.h"

namespace {

// Gives each test a headless driver in place of the installed one, and runs the windows on the
// test's own thread. Whatever a window posts therefore stays queued until the test drains it,
// while watchers started by Apply run beside the test and have to be waited for.
class TilletWindowsTest : public MonitorTest {
protected:
    // The base part comes first because the sandbox paths used below belong to it. The templates
    // are registered before a test creates a window, and the program path set here is the text the
    // start-with-session tests expect to read back.
    void SetUp() override {
        MonitorTest::SetUp();
        std::filesystem::create_directories(sandbox().Home());
        tillet::RegisterTemplates();
        tillet::ExePath() = "/opt/zarnik/tillet";
        driver_ = std::make_shared<testui::HeadlessDriver>();
        // A failure the driver reports, from inside a script too, counts against the running test.
        driver_->SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
        previous_ = ui::SetDriver(driver_);
    }
    // Undone in reverse: the watchers stop first, while the driver and the base part they were
    // started under are still in place.
    void TearDown() override {
        tillet::StopMonitor("ALL");
        ui::SetDriver(previous_);
        MonitorTest::TearDown();
    }

    // With the trailing slash, as the tree rows, the stored list and the keys of the running
    // watchers spell a location.
    std::string Home() { return sandbox().Home().string() + "/"; }
    // The value starts with a marker text, so a setting that the reading does not fill in fails
    // the comparison visibly instead of passing for an empty one.
    static std::string Setting(const char* name) {
        std::string value = "(missing)";
        tillet::RegReadString(HKEY_CURRENT_USER, tillet::SettingPath(name), value);
        return value;
    }
    // Gives a default state when the snapshot has no location tree, so a size check on the result
    // fails instead of reading another control.
    static ui::ControlState TreeOf(const ui::WindowState& shown) {
        for (const auto& control : shown.controls)
            if (control.id == IDC_TREE_LOCATIONS)
                return control;
        return {};
    }
    // The quit code posted to this thread, if any.
    static std::optional<int> PostedQuit() {
        MSG msg{};
        // Messages ahead of the quit are dispatched on the way. The quit is taken off the queue,
        // so asking twice gives a code once, unless another quit was posted.
        while (win::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return static_cast<int>(msg.wParam);
            win::DispatchMessageA(&msg);
        }
        return std::nullopt;
    }

    std::shared_ptr<testui::HeadlessDriver> driver_;
    std::shared_ptr<ui::Driver> previous_;
};

TEST_F(TilletWindowsTest, SplittingLocationsKeepsCheckedOnesInsideNoOtherCheckedOneAsRoots) {
    std::vector<std::string> roots, others;
    // "/home/u/work/" lies in the checked "/home/u/" and needs no watcher of its own. "/srv/x/"
    // stays a root because "/srv/" around it is unchecked. "/home/u2/" shares the letters of
    // "/home/u" but not its closing slash, so it is not taken to lie inside.
    tillet::SplitLocationMarks({{"/home/u/", true},
                                {"/home/u/work/", true},
                                {"/HOME/U/Other/", true},
                                {"/home/u2/", true},
                                {"/srv/", false},
                                {"/srv/x/", true}},
                               roots, others);
    // "/HOME/U/" is another folder than "/home/u/": what lies in it is a root of its own.
    EXPECT_EQ(roots, (std::vector<std::string>{"/HOME/U/Other/", "/home/u/", "/home/u2/", "/srv/x/"}));
    // The second list mixes both reasons for not being a root: covered by a checked location, or
    // unchecked. Both lists are expected in byte order, not in the order given.
    EXPECT_EQ(others, (std::vector<std::string>{"/home/u/work/", "/srv/"}));
}

TEST_F(TilletWindowsTest, TheSettingsWindowListsTheHomeAndTheStoredLocationsUpToABrokenPair) {
    std::string kept = sandbox().MakeDir("kept").string() + "/";
    std::string off = sandbox().MakeDir("off").string() + "/";
    std::string cut = sandbox().MakeDir("cut").string() + "/";
    // The list is stored as location;mark; pairs. The last location has no mark after it, so
    // reading ends there and three rows remain: the home, kept and off.
    tillet::RegWriteString(HKEY_CURRENT_USER, tillet::SettingPath("CheckDrivers"),
                           Home() + ";0;" + kept + ";1;" + off + ";0;" + cut + ";");
    CZarnikTilletMainDlg main;
    ASSERT_NE(main.Create(nullptr), nullptr);
    main.ShowWindow(SW_SHOW);
    ui::ControlState tree = TreeOf(ui::Snapshot(main.m_hWnd));
    ASSERT_EQ(tree.tree.size(), 3u);
    EXPECT_EQ(tree.tree[0].text, Home());
    EXPECT_EQ(tree.tree[0].checked, 0);
    EXPECT_EQ(tree.tree[1].text, kept);
    EXPECT_EQ(tree.tree[1].checked, 1);
    EXPECT_EQ(tree.tree[2].text, off);
    EXPECT_EQ(tree.tree[2].checked, 0);
    main.DestroyWindow();
}

TEST_F(TilletWindowsTest, TheSettingsWindowsOptionsAreWrittenOnApplyAndReadBack) {
    {
        // This window lives in a block of its own, so it is gone before the second one is created
        // from the stored settings.
        CZarnikTilletMainDlg main;
        ASSERT_NE(main.Create(nullptr), nullptr);
        main.ShowWindow(SW_SHOW);
        // Queued before the script runs, because the box comes up inside the click on IDOK and is
        // answered there.
        driver_->AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("Information"));
        ASSERT_TRUE(driver_->Drive(main.m_hWnd, testui::Script()
                                                    .Check(IDC_CHECK_SVN, false)
                                                    .Click(IDC_RADIO_NOT_MONITORED)
                                                    .Check(IDC_START_WITH_SESSION)
                                                    .CheckItem(IDC_TREE_LOCATIONS, {Home()}, false)
                                                    .Click(IDOK)));
        // Nothing left in the queue proves that the box was really shown.
        EXPECT_EQ(driver_->PendingBoxAnswers(), 0u);
        main.DestroyWindow();
    }
    EXPECT_EQ(Setting("CheckSVN"), "0");
    EXPECT_EQ(Setting("CheckCVS"), "1");
    EXPECT_EQ(Setting("InversLogic"), "1");
    EXPECT_EQ(Setting("CheckDrivers"), Home() + ";0;");
    std::string startup;
    ASSERT_TRUE(tillet::ReadStartupValue(startup));
    EXPECT_EQ(startup, "/opt/zarnik/tillet");
    // The home is the one location listed and it was unchecked, so there is no root to watch.
    EXPECT_TRUE(tillet::RunningMonitors().empty());

    // Loads the flags from the store again, so the second window is tested against what Apply
    // wrote.
    tillet::LoadSettingsFlags();
    CZarnikTilletMainDlg again;
    ASSERT_NE(again.Create(nullptr), nullptr);
    again.ShowWindow(SW_SHOW);
    EXPECT_EQ(again.IsDlgButtonChecked(IDC_CHECK_SVN), BST_UNCHECKED);
    EXPECT_EQ(again.IsDlgButtonChecked(IDC_CHECK_CVS), BST_CHECKED);
    EXPECT_EQ(again.IsDlgButtonChecked(IDC_RADIO_NOT_MONITORED), BST_CHECKED);
    EXPECT_EQ(again.IsDlgButtonChecked(IDC_START_WITH_SESSION), BST_CHECKED);
    EXPECT_EQ(TreeOf(ui::Snapshot(again.m_hWnd)).tree.at(0).checked, 0);

    // Unchecking the start with the session keeps a disabled entry.
    ASSERT_TRUE(
        driver_->Drive(again.m_hWnd, testui::Script().Check(IDC_START_WITH_SESSION, false).Click(IDOK)));
    ASSERT_TRUE(tillet::ReadStartupValue(startup));
    // The reading succeeds and gives an empty text: a disabled entry differs in this from one that
    // does not exist.
    EXPECT_EQ(startup, "");
    again.DestroyWindow();
}

TEST_F(TilletWindowsTest, ApplyStartsAWatcherPerRootAndStopsTheOnesNoLongerRoots) {
    std::string work = sandbox().MakeDir("home/work").string() + "/";
    // The home is not in the stored list, yet it is listed, and checked. It contains the work
    // folder, so the first Apply makes one watcher, for the home, although two locations are
    // checked.
    tillet::RegWriteString(HKEY_CURRENT_USER, tillet::SettingPath("CheckDrivers"), work + ";1;");
    CZarnikTilletMainDlg main;
    ASSERT_NE(main.Create(nullptr), nullptr);
    main.ShowWindow(SW_SHOW);
    ASSERT_TRUE(driver_->Drive(main.m_hWnd, testui::Script().Click(IDOK)));
    EXPECT_EQ(tillet::RunningMonitors().size(), 1u);
    EXPECT_EQ(tillet::RunningMonitors().count(Home()), 1u);

    // Without the home's mark nothing covers the work folder any more: its watcher starts and the
    // home's stops. The count stays 1, so the key is what shows the exchange.
    ASSERT_TRUE(driver_->Drive(main.m_hWnd,
                               testui::Script().CheckItem(IDC_TREE_LOCATIONS, {Home()}, false).Click(IDOK)));
    EXPECT_EQ(tillet::RunningMonitors().size(), 1u);
    EXPECT_EQ(tillet::RunningMonitors().count(work), 1u);
    main.DestroyWindow();
}

TEST_F(TilletWindowsTest, OkWithNothingCheckedStoresTheSettingsAndEndsWithThree) {
    CZarnikTilletMainDlg main;
    ASSERT_NE(main.Create(nullptr), nullptr);
    main.ShowWindow(SW_SHOW);
    ASSERT_TRUE(driver_->Drive(
        main.m_hWnd,
        testui::Script().CheckItem(IDC_TREE_LOCATIONS, {Home()}, false).Click(IDC_OK_APPLY_HIDE)));
    // With no root left to watch, the button ends the program instead of hiding the window; the
    // window has destroyed itself, hence no DestroyWindow here.
    EXPECT_FALSE(main.IsWindow());
    EXPECT_EQ(PostedQuit(), 3);
    EXPECT_EQ(Setting("CheckDrivers"), Home() + ";0;");
}

TEST_F(TilletWindowsTest, ClosingWhileAWatcherRunsOnlyHidesTheWindow) {
    CZarnikTilletMainDlg main;
    ASSERT_NE(main.Create(nullptr), nullptr);
    main.ShowWindow(SW_SHOW);
    // IDOK starts the home's watcher. The window is then shown explicitly, so that its being
    // hidden afterwards can be put down to the last click.
    ASSERT_TRUE(driver_->Drive(main.m_hWnd, testui::Script()
                                                .Click(IDOK)
                                                .Do([](HWND w) { win::ShowWindow(w, SW_SHOW); })
                                                .Click(IDC_OK_APPLY_HIDE)));
    EXPECT_TRUE(main.IsWindow());
    EXPECT_FALSE(win::IsWindowVisible(main.m_hWnd));
    EXPECT_EQ(PostedQuit(), std::nullopt);
    main.DestroyWindow();
}

TEST_F(TilletWindowsTest, StopAndExitEndsWith1005AndTheExitStopsEveryWatcherAfterItSavedItsCache) {
    CZarnikTilletMainDlg main;
    ASSERT_NE(main.Create(nullptr), nullptr);
    main.ShowWindow(SW_SHOW);
    // Atomic because the sink is called from the watcher's thread while the test's thread polls
    // the count.
    std::atomic<int> scansEnded{0};
    tillet::SetScanProgressSink([&](bool show) { scansEnded += show ? 0 : 1; });
    ASSERT_TRUE(driver_->Drive(main.m_hWnd, testui::Script().Click(IDOK)));
    // A scan stopped half-way keeps no cache: stop once it is over.
    ASSERT_TRUE(WaitFor([&] { return scansEnded == 1; }));
    ASSERT_TRUE(driver_->Drive(main.m_hWnd, testui::Script().Click(IDC_STOP_AND_EXIT)));
    EXPECT_FALSE(main.IsWindow());
    // The quit code is the button's own control id.
    EXPECT_EQ(PostedQuit(), IDC_STOP_AND_EXIT);
    // The click closes the window and posts the quit; stopping the watchers is a separate step,
    // made here as the program's exit makes it. Once it returns, the cache file can be looked for.
    tillet::StopMonitor("ALL");
    EXPECT_TRUE(tillet::RunningMonitors().empty());
    EXPECT_FALSE(tillet::FindRootCacheFile(Home()).empty());
}

TEST_F(TilletWindowsTest, TheStopRequestEndsWith666AndOtherMovesAreLeftAlone) {
    CZarnikTilletMainDlg main;
    ASSERT_NE(main.Create(nullptr), nullptr);
    main.ShowWindow(SW_SHOW);
    // Both messages carry 666 in lParam, so wParam decides. An ordinary WM_MOVE does not use
    // wParam, which is why a window moved to such a position must not be mistaken for the request.
    main.SendMessage(WM_MOVE, 0, 666);
    EXPECT_TRUE(main.IsWindow());
    main.SendMessage(WM_MOVE, 666, 666);
    EXPECT_FALSE(main.IsWindow());
    EXPECT_EQ(PostedQuit(), 666);
}

// The stop request arrives while the clean-up's box shows, as when `tillet stop` runs then.
class StopWhileBoxDriver : public testui::HeadlessDriver {
public:
    // Has to be set before a box can come up; the window does not exist yet when the driver is
    // installed.
    HWND Main = nullptr;
    ui::BoxResponse ShowBox(const ui::BoxRequest&) override {
        win::SendMessageA(Main, WM_MOVE, 666, 666);
        return {IDOK, false};
    }
};

TEST_F(TilletWindowsTest, TheStopRequestDuringApplysBoxStoresWhatTheWindowShowedAndCleansUpWithoutRestart) {
    auto driver = std::make_shared<StopWhileBoxDriver>();
    driver->SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
    ui::SetDriver(driver);
    CZarnikTilletMainDlg main;
    ASSERT_NE(main.Create(nullptr), nullptr);
    main.ShowWindow(SW_SHOW);
    driver->Main = main.m_hWnd;
    std::atomic<int> scansEnded{0};
    tillet::SetScanProgressSink([&](bool show) { scansEnded += show ? 0 : 1; });
    ASSERT_TRUE(driver->Drive(main.m_hWnd, testui::Script().Click(IDOK)));
    // The end of the scan is announced before the cache is saved, so waiting for the count alone
    // could go on too early.
    ASSERT_TRUE(WaitFor([&] { return scansEnded == 1 && !tillet::FindRootCacheFile(Home()).empty(); }));

    ASSERT_TRUE(driver->Drive(main.m_hWnd,
                              testui::Script().Check(IDC_CHECK_SVN, false).Check(IDC_START_WITH_SESSION)));
    // Sent, not posted: when the call returns, the box, the nested stop request and the rest of
    // Apply are over, and the results can be checked at once.
    main.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    EXPECT_FALSE(main.IsWindow());
    // The stop request's code, although it was Apply that was running.
    EXPECT_EQ(PostedQuit(), 666);
    EXPECT_EQ(Setting("CheckSVN"), "0");
    // The home was left checked, so its mark is stored as 1 even though its watcher is stopped for
    // good.
    EXPECT_EQ(Setting("CheckDrivers"), Home() + ";1;");
    std::string startup;
    ASSERT_TRUE(tillet::ReadStartupValue(startup));
    EXPECT_EQ(startup, "/opt/zarnik/tillet");
    // The caches were made with the switches before: they go, and nothing scans again.
    EXPECT_TRUE(tillet::RunningMonitors().empty());
    EXPECT_TRUE(tillet::FindRootCacheFile(Home()).empty());
    ui::SetDriver(driver_);
}

TEST_F(TilletWindowsTest, DeleteLeavesDrivesAndAddIgnoresAFolderListedInAnotherCase) {
    std::string work = sandbox().MakeDir("Work").string() + "/";
    std::filesystem::path lower = Path("work");
    CZarnikTilletMainDlg main;
    ASSERT_NE(main.Create(nullptr), nullptr);
    main.ShowWindow(SW_SHOW);
    driver_->AnswerFolder(work);
    // The same name in lower case and with a doubled slash. It must be recognised as the row added
    // just before, so the tree ends with two rows: the home, which the deletion left in place, and
    // Work.
    driver_->AnswerFolder(sandbox().Root().string() + "/work//");
    ASSERT_TRUE(driver_->Drive(main.m_hWnd, testui::Script()
                                                .SelectItem(IDC_TREE_LOCATIONS, {Home()})
                                                .Click(IDC_DELETE_LOCATION)
                                                .Click(IDC_ADD_LOCATION)
                                                .Click(IDC_ADD_LOCATION)));
    ui::ControlState tree = TreeOf(ui::Snapshot(main.m_hWnd));
    ASSERT_EQ(tree.tree.size(), 2u);
    EXPECT_EQ(tree.tree[1].text, work);
    EXPECT_EQ(tree.tree[1].checked, 1);

    // The command that left the home alone does remove a location the user added.
    ASSERT_TRUE(driver_->Drive(
        main.m_hWnd, testui::Script().SelectItem(IDC_TREE_LOCATIONS, {work}).Click(IDC_DELETE_LOCATION)));
    EXPECT_EQ(TreeOf(ui::Snapshot(main.m_hWnd)).tree.size(), 1u);
    main.DestroyWindow();
}

TEST_F(TilletWindowsTest, TheAboutBoxOpensFromTheSettingsWindowAndCloses) {
    CZarnikTilletMainDlg main;
    ASSERT_NE(main.Create(nullptr), nullptr);
    main.ShowWindow(SW_SHOW);
    // Prepared beforehand, since the about box is modal and has to be answered while the click
    // that opens it is still being handled.
    driver_->OnDialog(IDD_ABOUTBOX, testui::Script().Click(IDOK));
    ASSERT_TRUE(driver_->Drive(main.m_hWnd, testui::Script().Click(ID_APP_ABOUT)));
    EXPECT_EQ(driver_->LastDialog(IDD_ABOUTBOX).result, IDOK);
    EXPECT_EQ(driver_->LastDialog(IDD_ABOUTBOX).opened.caption, "About monitoring service");
    main.DestroyWindow();
}

// Adds the progress window, created hidden. Scans report through a sink that posts to this thread,
// so a test sees their effect after it has handled the queue.
class ScanProgressWindowTest : public TilletWindowsTest {
protected:
    void SetUp() override {
        TilletWindowsTest::SetUp();
        // The count of open show requests is shared by the whole process, so it is cleared of what
        // an earlier test may have left.
        tillet::ShowCounter() = 0;
        driver_->Clock();
        ASSERT_NE(progress_.Create(nullptr), nullptr);
        progress_.ShowWindow(SW_HIDE);
    }
    void TearDown() override {
        // The sink goes first, so that watchers still ending have no window to report to; then
        // they are stopped, and the window is destroyed while the driver is still installed.
        tillet::SetScanProgressSink({});
        tillet::StopMonitor("ALL");
        if (progress_.IsWindow())
            progress_.DestroyWindow();
        TilletWindowsTest::TearDown();
    }
    std::string CounterText() {
        return win::GetWindowTextString(progress_.GetDlgItem(IDC_PROGRESS_TEXT).m_hWnd);
    }
    // Handles the requests posted to this thread, the window's.
    static void HandleQueued() {
        MSG msg{};
        while (win::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            win::DispatchMessageA(&msg);
    }
    CProgressDlg progress_;
};

TEST_F(ScanProgressWindowTest, TwoScansShowTheWindowOnceAndItHidesWhenTheLastEnds) {
    progress_.InstallSink();
    // A leftover from an earlier scan: the first show request must start the count from 0, not
    // from 17.
    tillet::FolderCounter() = 17;
    tillet::ShowScanProgress(true);
    HandleQueued();
    EXPECT_TRUE(win::IsWindowVisible(progress_.m_hWnd));
    EXPECT_NE(CounterText().find("Directories processing: 0"), std::string::npos) << CounterText();
    // The second scan joins a window already shown, so its request must not reset the count: the 5
    // has to survive it.
    tillet::FolderCounter() += 5;
    tillet::ShowScanProgress(true);
    HandleQueued();
    // The text follows the counter with time, so a second passes on the driver's clock before the
    // 5 is expected.
    ASSERT_TRUE(driver_->Drive(progress_.m_hWnd, testui::Script().Advance(1000)));
    EXPECT_NE(CounterText().find("Directories processing: 5"), std::string::npos) << CounterText();
    // Requests are counted: two shows and one hide leave one open, and the window stays. The
    // second hide brings the count to 0.
    tillet::ShowScanProgress(false);
    HandleQueued();
    EXPECT_TRUE(win::IsWindowVisible(progress_.m_hWnd));
    tillet::ShowScanProgress(false);
    HandleQueued();
    EXPECT_FALSE(win::IsWindowVisible(progress_.m_hWnd));

    // After the last hide a show is a first one again, so the 9 is dropped and the text starts
    // from 0.
    tillet::FolderCounter() = 9;
    tillet::ShowScanProgress(true);
    HandleQueued();
    EXPECT_NE(CounterText().find("Directories processing: 0"), std::string::npos) << CounterText();
    tillet::ShowScanProgress(false);
    HandleQueued();
}

// The window hears of the scan only after the scan is over, as after a quick scan: it still
// shows every folder the scan met.
TEST_F(ScanProgressWindowTest, AFullScanShowsTheWindowAndCountsTheFoldersItMeets) {
    // A root of its own: nothing else makes folders in it while it is scanned.
    std::filesystem::path root = sandbox().MakeDir("tree");
    OldWorkingFolder(root / "wc", {{"a.txt", "3"}});
    OldWorkingFolder(root / "wc" / "sub", {{"b.txt", "3"}});
    progress_.InstallSink();
    tillet::FolderCounter() = 17;
    tillet::StartMonitor(Folder(root));
    // The cache is saved after the scan asked to hide the window.
    ASSERT_TRUE(WaitFor([&] { return !tillet::FindRootCacheFile(Folder(root)).empty(); }));
    // wc, its .svn, sub and its .svn.
    EXPECT_EQ(tillet::FolderCounter(), 4);

    std::vector<std::string> shown;
    MSG msg{};
    // Handles one message at a time and notes the text after each that leaves the window visible.
    // The show request adds one entry; the hide request behind it adds none.
    while (win::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        win::DispatchMessageA(&msg);
        if (win::IsWindowVisible(progress_.m_hWnd))
            shown.push_back(CounterText());
    }
    ASSERT_EQ(shown.size(), 1u) << "shown once, hidden by the next request";
    EXPECT_NE(shown[0].find("Directories processing: 4"), std::string::npos) << shown[0];
    EXPECT_FALSE(win::IsWindowVisible(progress_.m_hWnd));
    // Each show was matched by a hide, so the next scan counts as a first one.
    EXPECT_EQ(tillet::ShowCounter(), 0);
}

} // namespace
