// The progress window on its own thread, driven from other threads: shown and hidden by its delays
// on the driver's manual clock, its log and progress bar, Cancel reaching the attached sessions,
// transparency, the settings it reads, and keeping out of sight while a dialog waits for the person.
#include "tests/support/ui/test_driver.h"
#include "platform/win/geometry.h"
#include "platform/win/registry.h"
#include "platform/ui/filedlg.h"
#include "platform/ui/invoke.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/propsheet.h"
#include "platform/win/window.h"
#include "provider/compare/history_dlg.h"
#include "provider/compare/scc_diff_dialog.h"
#include "provider/core/settings.h"
#include "provider/dialogs/ask_message_dlg.h"
#include "provider/dialogs/chooser_dlg.h"
#include "provider/dialogs/dialogs.h"
#include "provider/dialogs/file_prop_page.h"
#include "provider/dialogs/module_tree_dlg.h"
#include "provider/dialogs/prop_add_dlg.h"
#include "provider/dialogs/properties_sheet.h"
#include "provider/dialogs/progress_thread.h"
#include "tests/support/host/host_server_fixture.h"
#include "tests/support/provider/session_fixture.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using providertest::DriverScope;

// The window is not made in SetUp but at the first call of Window, Hwnd, Dialog or Shown, so a
// test can write settings first and have the window read them. Time moves by Advance on the manual
// clock, which lets a test stop one millisecond short of a delay.
class ProgressWindowTest : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        InstallDialogsPart();
        driver_.emplace();
        clock_ = driver().Clock();
    }
    void TearDown() override {
        // The window goes first, while the driver whose clock its timers run on is still in place.
        window_.reset();
        driver_.reset();
        SessionTest::TearDown();
    }

    // A window of the test's own (the process's reads its settings once), made from another thread
    // by its first call, as an operation's output line makes it.
    CProgressWindow& Window() {
        // The thread is joined, so the window exists when this returns and its log already holds
        // one line. That is why the logs expected in the tests begin with "first line" until the
        // window has been emptied.
        if (!window_) {
            window_.emplace();
            std::thread([this] { window_->AddLog("first line"); }).join();
        }
        return *window_;
    }
    // Makes the window if no call has done so yet.
    HWND Hwnd() { return Window().WindowHandle(); }
    // The window's dialog object, as the window layer knows it.
    CCSVSProgressDlg* Dialog() { return dynamic_cast<CCSVSProgressDlg*>(CWnd::FromHandlePermanent(Hwnd())); }
    // A snapshot is a picture of one moment. Take a new one after each call or clock step; one
    // kept in a variable does not follow the window.
    ui::WindowState Shown() { return ui::Snapshot(Hwnd()); }
    // A failed ASSERT leaves this helper alone, not the test that called it, so the test goes on
    // with the failure recorded.
    void Advance(ULONGLONG ms) { ASSERT_TRUE(driver().Drive(Hwnd(), testui::Script().Advance(ms))); }
    // Runs on another thread, as the operation's thread would call.
    template <class F> void FromOtherThread(F call) { std::thread(call).join(); }

    testui::HeadlessDriver& driver() { return driver_->driver(); }

    // A value under the older key "...\\Halvyn\\<section>".
    static bool WriteLegacy(const char* section, const char* name, const char* value) {
        // Failures are returned and not asserted here, so that a caller can wrap the call in
        // ASSERT_TRUE and stop its own test.
        win::UniqueKey key;
        const std::string path = std::string(LegacySettingsRoot) + "\\" + section;
        if (win::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, key.Out(), nullptr) != ERROR_SUCCESS)
            return false;
        // The length of a REG_SZ value includes the terminating null.
        return win::RegSetValueExA(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                   static_cast<DWORD>(std::strlen(value) + 1)) == ERROR_SUCCESS;
    }

private:
    std::optional<DriverScope> driver_;
    std::shared_ptr<testsupport::ManualTimerClock> clock_;
    // Declared last, so that even without TearDown it would be destroyed before the clock and the
    // driver.
    std::optional<CProgressWindow> window_;
};

// With the default settings both delays are 2000 ms. On the manual clock the session attaches at
// 0, the window shows at 2000, the session detaches at that same moment and the window hides at
// 4000; the checks at 1999 and 3999 pin both edges.
TEST_F(ProgressWindowTest, AnOperationLongerThanTheShowDelayShowsTheWindowAndItsEndHidesAndEmptiesIt) {
    COrbelCvs& session = NewSession();
    CProgressWindow& window = Window();
    EXPECT_FALSE(Shown().visible) << "made hidden";
    FromOtherThread([&] { window.Attach(&session, nullptr); });
    Advance(1999);
    EXPECT_FALSE(Shown().visible);
    Advance(1);
    EXPECT_TRUE(Shown().visible);
    FromOtherThread([&] { window.AddLog("Updated : a.txt"); });
    // Detaching starts the close delay but touches nothing yet: the window and its log stay
    // readable until the delay has run out.
    FromOtherThread([&] { window.Detach(&session); });
    Advance(1999);
    EXPECT_TRUE(Shown().visible);
    EXPECT_EQ(Shown().Find(1018)->text, "first line\r\nUpdated : a.txt\r\n");
    // The last millisecond of the close delay hides the window and also clears the log and the
    // text in 1310, so the next operation starts with an empty window.
    Advance(1);
    ui::WindowState after = Shown();
    EXPECT_FALSE(after.visible);
    EXPECT_EQ(after.Find(1018)->text, "");
    EXPECT_EQ(after.Find(1310)->text, "");
    // It is enough that a value exists; where the window stood is not compared.
    CStr x;
    EXPECT_TRUE(PeekSetting("/PROGRESS/X", x)) << "the position is kept when it hides";
}

TEST_F(ProgressWindowTest, AShortOperationNeverShowsTheWindowAndOneStartedInTheGraceShowsAtOnce) {
    COrbelCvs& session = NewSession();
    CProgressWindow& window = Window();
    // No clock step separates the two calls, so on the manual clock the operation takes no time at
    // all.
    FromOtherThread([&] {
        window.Attach(&session, nullptr);
        window.Detach(&session);
    });
    Advance(2000);
    EXPECT_FALSE(Shown().visible) << "the show timer fired but the window was no longer wanted";
    // The clock is not moved after this attach, so a visible window here means that it did not
    // wait for a new show delay.
    FromOtherThread([&] { window.Attach(&session, nullptr); });
    EXPECT_TRUE(Shown().visible) << "within the grace period";
    FromOtherThread([&] { window.Detach(&session); });
}

TEST_F(ProgressWindowTest, TheWindowStaysWhileAnotherSessionIsAttachedAndDoubleAttachesGoWithOneDetach) {
    COrbelCvs& first = NewSession();
    COrbelCvs& second = NewSession();
    CProgressWindow& window = Window();
    // AddRef returns the new count, so subtracting 1 gives the count before the call, and the
    // Release below takes back the reference this reading added. With 1 reference held, AddRef
    // returns 2 and the variable becomes 1.
    const int32_t before = first.AddRef() - 1;
    first.Release();
    // The first session is attached twice on purpose. The single Detach later must remove both
    // entries and both references; a leftover entry would keep the window up, and a leftover
    // reference would keep the session alive.
    FromOtherThread([&] {
        window.Attach(&first, nullptr);
        window.Attach(&first, nullptr);
        window.Attach(&second, nullptr);
    });
    Advance(2000);
    FromOtherThread([&] { window.Detach(&first); });
    // Reads the count the same way as before, with the matching Release on the next line.
    EXPECT_EQ(first.AddRef() - 1, before) << "both references given back";
    first.Release();
    // Well past the close delay of 2000 ms, which would have hidden the window had the first
    // Detach started it.
    Advance(5000);
    EXPECT_TRUE(Shown().visible) << "the second session is still attached";
    // With the last session gone the close delay begins, and 2000 ms later the window is hidden.
    FromOtherThread([&] { window.Detach(&second); });
    Advance(2000);
    EXPECT_FALSE(Shown().visible);
}

TEST_F(ProgressWindowTest, LogLinesLoseCarriageReturnsAndLineFeedsBecomeLineEnds) {
    CProgressWindow& window = Window();
    // The carriage return vanishes, joining a and b; the line feed becomes a full line end; and
    // the call adds one more at the end. The text sent therefore becomes "ab" and "c" on lines of
    // their own.
    FromOtherThread([&] { window.AddLog("a\rb\nc"); });
    const ui::WindowState shown = Shown();
    const ui::ControlState* log = shown.Find(1018);
    EXPECT_EQ(log->text, "first line\r\nab\r\nc\r\n");
    // Three line ends make four lines, numbered 0 to 3, the last one empty; a position of 3 means
    // the log has scrolled to its end.
    EXPECT_EQ(log->position, 3) << "the last line in view";
}

TEST_F(ProgressWindowTest, TheBarIsEnabledOnlyBetweenOneAndNinetyNinePercent) {
    CProgressWindow& window = Window();
    // The rows sit on both sides of each limit: 0 and 1, then 99 and 100.
    const struct {
        int percent;
        bool enabled;
    } rows[] = {{0, false}, {1, true}, {50, true}, {99, true}, {100, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.percent);
        // The text carries the percentage, so a label left over from the row before would not
        // match. The string outlives the call, because FromOtherThread joins its thread before it
        // returns.
        const std::string text = "1 / " + std::to_string(row.percent) + " kb / 3 kbps";
        FromOtherThread([&] { window.SetProgress(row.percent, text.c_str()); });
        ui::WindowState shown = Shown();
        // The position follows the percentage even where the bar is disabled, so 0 and 100 are
        // still set.
        EXPECT_EQ(shown.Find(1125)->position, row.percent);
        EXPECT_EQ(shown.Find(1125)->enabled, row.enabled);
        EXPECT_EQ(shown.Find(1310)->text, text);
    }
}

TEST_F(ProgressWindowTest, CancelReachesEveryAttachedSessionAndChangesNothingElse) {
    COrbelCvs& first = NewSession();
    COrbelCvs& second = NewSession();
    CProgressWindow& window = Window();
    // Shows the window directly, without an operation or its delay, and presses Cancel while no
    // session is attached. The step must pass with nothing to cancel.
    ASSERT_TRUE(driver().Drive(
        Hwnd(),
        testui::Script().Do([](HWND hwnd) { win::ShowWindow(hwnd, SW_SHOWNOACTIVATE); }).Click(IDCANCEL)))
        << "nothing attached: nothing happens";
    FromOtherThread([&] {
        window.Attach(&first, nullptr);
        window.Attach(&second, nullptr);
    });
    ASSERT_TRUE(driver().Drive(Hwnd(), testui::Script().Click(IDCANCEL)));
    // Starts as false, so a true below has been written by the session's answer.
    bool cancelled = false;
    first.PollCancel(&cancelled);
    EXPECT_TRUE(cancelled);
    second.PollCancel(&cancelled);
    EXPECT_TRUE(cancelled);
    // Cancel asks the sessions to stop but does not close the window, which has to remain for the
    // output still to come.
    EXPECT_TRUE(win::IsWindow(Hwnd()));
    // Attached sessions are held by reference, so both are given back before the fixture goes
    // away.
    FromOtherThread([&] {
        window.Detach(&first);
        window.Detach(&second);
    });
}

TEST_F(ProgressWindowTest, TheWindowIsTransparentUntilTheMouseIsOverIt) {
    CProgressWindow& window = Window();
    // The call fails for a window without layered attributes, so the assertion also shows that
    // transparency was set up at all.
    BYTE alpha = 0;
    ASSERT_TRUE(win::GetLayeredWindowAttributes(Hwnd(), nullptr, &alpha, nullptr));
    // 191 is what (100 - 25) * 255 / 100 gives in whole numbers: 19125 / 100, with the rest
    // dropped.
    EXPECT_EQ(alpha, 191);
    EXPECT_NE(win::GetWindowLongA(Hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0u);
    FromOtherThread([&] { window.AddLog("shown"); });
    // The opaque value has to be read inside the script, between Hover and MouseAway, because it
    // is gone once the script has ended. The 250 ms at the end give the window time to notice that
    // the mouse has left.
    ASSERT_TRUE(driver().Drive(Hwnd(), testui::Script()
                                           .Do([](HWND hwnd) { win::ShowWindow(hwnd, SW_SHOWNOACTIVATE); })
                                           .Hover()
                                           .Do([](HWND hwnd) {
                                               BYTE now = 0;
                                               win::GetLayeredWindowAttributes(hwnd, nullptr, &now, nullptr);
                                               EXPECT_EQ(now, 255);
                                           })
                                           .MouseAway()
                                           .Advance(250)));
    win::GetLayeredWindowAttributes(Hwnd(), nullptr, &alpha, nullptr);
    EXPECT_EQ(alpha, 191);
}

TEST_F(ProgressWindowTest, ASavedPlaceOffTodaysScreenIsBroughtInsideTheWorkArea) {
    // The expected places are taken from the work area at run time, so the test does not depend on
    // one screen size except that 40, 60 must leave room for the window.
    RECT work{};
    ASSERT_TRUE(win::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    // An empty string stands for a value not saved, and one missing coordinate makes the whole
    // place count as missing. Without a place the window goes to the bottom-right corner, which is
    // also where a place too far right and down ends up; one too far left and up ends at the
    // top-left corner.
    const struct {
        const char* name;
        std::string x, y;
        bool atCorner; // else at the saved place itself
    } cases[] = {
        {"a place inside", "40", "60", false},
        {"no place saved", "", "", true},
        {"X without Y", "40", "", true},
        {"past the bottom-right corner", "5000", "4000", true},
        {"above and left of the screen", "-300", "-200", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values are written for each row, empty ones included, so nothing from the row
        // before remains.
        ASSERT_TRUE(WriteSetting("/PROGRESS/X", c.x.c_str()));
        ASSERT_TRUE(WriteSetting("/PROGRESS/Y", c.y.c_str()));
        // A window of its own for each row, apart from the fixture's, because the saved place
        // matters when the window is made.
        CProgressWindow window;
        std::thread([&] { window.AddLog("first line"); }).join();
        RECT at{};
        ASSERT_TRUE(win::GetWindowRect(window.WindowHandle(), &at));
        // Holds for each row, whatever the place saved: no edge of the window may lie outside the
        // work area.
        EXPECT_GE(at.left, work.left);
        EXPECT_GE(at.top, work.top);
        EXPECT_LE(at.right, work.right);
        EXPECT_LE(at.bottom, work.bottom);
        if (c.atCorner) {
            EXPECT_EQ(at.right, work.right);
            EXPECT_EQ(at.bottom, work.bottom);
        } else if (c.x == "40") {
            EXPECT_EQ(at.left, 40);
            EXPECT_EQ(at.top, 60);
        } else {
            // Both coordinates were negative, so each is raised to the edge of the work area: -300
            // becomes its left, -200 its top.
            EXPECT_EQ(at.left, work.left);
            EXPECT_EQ(at.top, work.top);
        }
        // This row's window is stopped before the next row writes its own place.
        window.Stop();
    }
}

TEST_F(ProgressWindowTest, TheSettingsComeFromWhatTheOptionsWroteElseFromTheOlderKey) {
    // The older key alone, as an earlier version left it.
    ASSERT_TRUE(WriteLegacy("PROGRESS", "SHOWDELAY", "7000"));
    // No transparency means full alpha: (100 - 0) * 255 / 100 = 255.
    ASSERT_TRUE(WriteLegacy("PROGRESS", "TRANSPARENCY", "0"));
    // The options' values win where both are set.
    ASSERT_TRUE(WriteLegacy("PROGRESS", "CLOSEDELAY", "9000"));
    // The delay also stands under the older key as 9000, so the 3000 read below shows which of the
    // two wins.
    ASSERT_TRUE(WriteSetting("/PROGRESS/CLOSEDELAY", "3000"));
    ASSERT_TRUE(WriteSetting("/PROGRESS/CLOSE", "0"));
    // Makes the window, so the settings must all be written above this line.
    CCSVSProgressDlg* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ShowDelay, 7000);
    EXPECT_EQ(dialog->Alpha, 255);
    EXPECT_EQ(dialog->CloseDelay, 3000);
    EXPECT_FALSE(dialog->CloseEnabled);
}

TEST_F(ProgressWindowTest, InOldStyleTheWindowIsNeverTransparentAndKeepsNoPosition) {
    // The other two settings ask for the opposite of what old style allows, so the checks show
    // that old style overrides them and not merely that the defaults apply.
    ASSERT_TRUE(WriteSetting("/PROGRESS/OLDSTYLE", "1"));
    ASSERT_TRUE(WriteSetting("/PROGRESS/CLOSE", "0"));
    ASSERT_TRUE(WriteSetting("/PROGRESS/TRANSPARENT", "1"));
    COrbelCvs& session = NewSession();
    CProgressWindow& window = Window();
    EXPECT_FALSE(Dialog()->Transparent);
    EXPECT_TRUE(Dialog()->CloseEnabled);
    BYTE alpha = 0;
    // Here the failure is the expected result: the window was never given layered attributes.
    EXPECT_FALSE(win::GetLayeredWindowAttributes(Hwnd(), nullptr, &alpha, nullptr));
    FromOtherThread([&] {
        window.Attach(&session, nullptr);
        window.Detach(&session);
    });
    // Longer than the show delay and the close delay together, 2000 ms each, so the operation is
    // over and the window done with it when the setting is looked up.
    Advance(4000);
    CStr x;
    EXPECT_FALSE(PeekSetting("/PROGRESS/X", x));
}

TEST_F(ProgressWindowTest, TheProcessWindowTakesTheOutputOfASessionsOperation) {
    // The core's four calls reach the process's window once the part is installed.
    COrbelCvs& session = NewSession();
    FromOtherThread([&] { ProgressDlgAddLog("through the core"); });
    // This is the one window shared by the whole process, not the fixture's, so its log may
    // already hold other lines. The test therefore searches for its line and does not compare the
    // whole text.
    HWND hwnd = TheProgressWindow().WindowHandle();
    ASSERT_NE(hwnd, nullptr);
    const std::string log = ui::Snapshot(hwnd).Find(1018)->text;
    EXPECT_NE(log.find("through the core\r\n"), std::string::npos);
    (void)session;
}

TEST_F(ProgressWindowTest, QueuedLinesKeepTheirPlaceAmongTheOtherCallsAndShowInEveryLookAtTheWindow) {
    COrbelCvs& session = NewSession();
    CProgressWindow& window = Window();
    // Grows with each step. Comparing the whole log and not just its end catches a line that is
    // lost, repeated or out of place at the step that caused it.
    std::string expected = "first line\r\n";
    // The steps build on one another: the session attached in the fourth is detached in the
    // seventh. The clock stands still throughout, so no close delay runs out and empties the log.
    const struct Step {
        const char* what;
        std::function<void()> call;
        const char* adds;
    } steps[] = {
        {"a queued line", [&] { window.QueueLog("one"); }, "one\r\n"},
        {"a line sent after it", [&] { window.AddLog("two"); }, "two\r\n"},
        {"a queued line of two lines", [&] { window.QueueLog("three\r\nthree and a half"); },
         "three\r\nthree and a half\r\n"},
        {"the attach after it", [&] { window.Attach(&session, nullptr); }, ""},
        {"a queued line and the progress after it",
         [&] {
             // The progress call must not overtake the queued line: a look at the window
             // afterwards has to show "four".
             window.QueueLog("four");
             window.SetProgress(50, "half");
         },
         "four\r\n"},
        {"a queued line and the detach after it",
         [&] {
             // The line queued just before the end of an operation must still reach the log,
             // though the Detach follows at once.
             window.QueueLog("five");
             window.Detach(&session);
         },
         "five\r\n"},
        {"a line queued and one sent on the window's own thread, where the wake-up waits behind the send",
         [&] {
             // Both calls run inside one call on the window's thread, which handles no posted
             // message in between. So "six" cannot have been taken by its wake-up when "seven"
             // arrives, and AddLog has to bring in the waiting lines before its own.
             ui::RunOnWindowThread(Hwnd(), [&] {
                 window.QueueLog("six");
                 window.AddLog("seven");
             });
         },
         "six\r\nseven\r\n"},
    };
    for (const Step& step : steps) {
        // The thread is joined here, so the step's calls have returned before the log is read.
        FromOtherThread(step.call);
        expected += step.adds;
        EXPECT_EQ(Shown().Find(1018)->text, expected) << "after " << step.what;
    }
}

TEST_F(ProgressWindowTest, AQueuedLineShowsInTheLogWithNothingElseSentToTheWindow) {
    CProgressWindow& window = Window();
    // The log control's own look: nothing reaches the window itself.
    const HWND log = win::GetDlgItem(Hwnd(), 1018);
    // A missing control would make the waiting below run to its limit, so the test stops here
    // instead.
    ASSERT_NE(log, nullptr);
    // Waits in real time, up to 20 seconds, because the window wakes on its own thread and the
    // manual clock does not drive that. Shown is avoided on purpose: it looks at the whole window,
    // and such a look may itself bring in the waiting lines.
    const auto showsWithin = [&](const std::string& text) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (ui::SnapshotControl(log).text != text) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            // A short pause keeps the loop from taking a whole processor while the window's thread
            // has work to do.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    };
    FromOtherThread([&] { window.QueueLog("alone"); });
    EXPECT_TRUE(showsWithin("first line\r\nalone\r\n"));
    // Queued after the first line was taken, so the window has to be woken again. A window woken
    // once and never more would pass the first check and fail this one.
    FromOtherThread([&] { window.QueueLog("and again"); });
    EXPECT_TRUE(showsWithin("first line\r\nalone\r\nand again\r\n"))
        << "a line after the window took the last";
}

TEST_F(ProgressWindowTest, ManyLinesQueuedFromSeveralThreadsAtOnceAllShowEachThreadsInItsOrder) {
    CProgressWindow& window = Window();
    // The check below takes the thread number from a single digit, so this must stay at 10 or
    // less.
    constexpr int kThreads = 3;
    constexpr int kLines = 2000;
    // Lines of different threads may mix in any way; what has to hold is that each thread's own
    // lines keep their order.
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&window, t] {
            for (int i = 0; i < kLines; ++i)
                window.QueueLog(("t" + std::to_string(t) + " " + std::to_string(i)).c_str());
        });
    for (std::thread& writer : writers)
        writer.join();
    const std::string log = Shown().Find(1018)->text;
    // Holds, for each thread, the number its next line must carry.
    int next[kThreads] = {};
    // Skips the fixture's first line: the search finds its line end, and the + 2 steps over the
    // two characters of it.
    size_t at = log.find("\r\n") + 2;
    // Walks from one line end to the next, so the empty rest after the last one is not taken for a
    // line.
    for (size_t end = log.find("\r\n", at); end != std::string::npos;
         at = end + 2, end = log.find("\r\n", at)) {
        const std::string line = log.substr(at, end - at);
        // The digit after the t names the writer: "t2 17" belongs to thread 2 and is right only if
        // 17 lines of that thread, 0 to 16, came before it.
        const int t = line[1] - '0';
        // A lost, repeated or swapped line breaks the count at once, and the assertion stops the
        // test there, so one mistake does not bring thousands of failures.
        ASSERT_EQ(line, "t" + std::to_string(t) + " " + std::to_string(next[t])) << "out of order";
        ++next[t];
    }
    // The walk above cannot notice lines missing from the end of a thread's output; the totals do.
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(next[t], kLines) << "thread " << t;
}

// The tests' driver that lets the test look around while each modal dialog, box or file chooser
// waits for the person (before the dialog's script, the box's answer, the chooser's answer).
class WaitingDriver : public testui::HeadlessDriver {
public:
    // Starts as a function that does nothing, because calling an empty std::function throws and
    // the overrides below call it without a check.
    std::function<void()> whileWaiting = [] {};

    // The hook runs on the thread that opened the window, before the script has a chance to close
    // it.
    void RunModal(ui::ModalRun& run) override {
        whileWaiting();
        testui::HeadlessDriver::RunModal(run);
    }
    ui::BoxResponse ShowBox(const ui::BoxRequest& request) override {
        whileWaiting();
        return testui::HeadlessDriver::ShowBox(request);
    }
    std::vector<std::string> ChooseFiles(const ui::FileRequest& request) override {
        whileWaiting();
        return testui::HeadlessDriver::ChooseFiles(request);
    }
};

// A modal window that a call with progress opens, and the thread it waits on.
struct WaitingModal {
    const char* name;
    enum Kind { Dialog, PropertiesSheet, Box, SaveFileChooser } kind;
    // Zero for the box and the file chooser, whose branches in Open do not read it.
    UINT templateId;
    int press;          // the button that ends a dialog
    bool monitorThread; // shown by the monitor worker, not on the call's thread
};

// GoogleTest finds this by its argument type and prints the name in failure messages instead of
// the bytes of the struct.
void PrintTo(const WaitingModal& c, std::ostream* os) {
    *os << c.name;
}

const WaitingModal kWaitingModals[] = {
    {"TheFilesPropertiesSheet", WaitingModal::PropertiesSheet, IDD_PROPERTIES_SHEET, IDCANCEL, false},
    {"TheCommitMessageDialog", WaitingModal::Dialog, IDD_ASK_MESSAGE, IDOK, false},
    {"TheHistoryDialog", WaitingModal::Dialog, IDD_HISTORY, IDCANCEL, false},
    {"TheRenamedFilesQuestionOnTheMonitorsThread", WaitingModal::Dialog, IDD_RENAMED_CHOOSER, IDCANCEL, true},
    {"TheRemovedFilesQuestionOnTheMonitorsThread", WaitingModal::Dialog, IDD_REMOVED_CHOOSER, IDCANCEL, true},
    {"TheOfflineQuestionBox", WaitingModal::Box, 0, IDYES, false},
    {"TheSaveFileChooserOfAProperty", WaitingModal::SaveFileChooser, 0, IDCANCEL, false},
};

// The progress window with the waiting driver in force.
class ModalDriverTest : public ProgressWindowTest {
protected:
    // The base set-up puts its own driver in force first; SetDriver then replaces it and hands it
    // back for TearDown to restore. Afterwards there are two: scripts and answers for the modal
    // windows go to waiting_, while Advance and clicks on the progress window still go through
    // driver().
    void SetUp() override {
        ProgressWindowTest::SetUp();
        // The tests open these dialogs by template number through a plain CDialog, so the
        // templates are registered here.
        CHistoryDlg::RegisterTemplate();
        CSccDiffDialog::RegisterTemplate();
        waiting_ = std::make_shared<WaitingDriver>();
        // A complaint of this driver, such as a script step that did not hold, becomes a failure
        // of the running test.
        waiting_->SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
        previous_ = ui::SetDriver(waiting_);
    }
    void TearDown() override {
        // The earlier driver must be back before the base tears it down.
        ui::SetDriver(previous_);
        ProgressWindowTest::TearDown();
    }

    std::shared_ptr<WaitingDriver> waiting_;

private:
    std::shared_ptr<ui::Driver> previous_;
};

class WaitingModalTest : public ModalDriverTest, public ::testing::WithParamInterface<WaitingModal> {
protected:
    // The window of a call with progress, after its show delay.
    CProgressWindow& AttachedForItsDelay(COrbelCvs& session) {
        // Leaves the window visible and its session attached, so a caller starts with a window
        // that a question has to hide. The caller also has to detach the session.
        CProgressWindow& window = Window();
        FromOtherThread([&] { window.Attach(&session, nullptr); });
        Advance(2000);
        return window;
    }

    // Opens the modal window as the call (or the monitor) does; the person answers it.
    void Open(const WaitingModal& c) {
        // In each branch the script or answer is registered first, because the call that opens the
        // window does not return until it has been answered. The result is then compared, so an
        // answer that did not arrive shows up here.
        switch (c.kind) {
        case WaitingModal::Dialog: {
            waiting_->OnDialog(c.templateId, testui::Script().Click(c.press));
            CDialog dialog(c.templateId, nullptr);
            EXPECT_EQ(dialog.DoModal(), c.press);
            break;
        }
        case WaitingModal::PropertiesSheet: {
            waiting_->OnDialog(c.templateId, testui::Script().Click(c.press));
            CPropertySheet sheet("Options");
            // Gives the plain sheet the number under which its script is registered.
            sheet.m_nSheetId = c.templateId;
            CPropertyPage fileInfo(IDD_FILE_INFO_PAGE);
            sheet.AddPage(&fileInfo);
            EXPECT_EQ(sheet.DoModal(), c.press);
            break;
        }
        case WaitingModal::Box:
            waiting_->AnswerBox(c.press);
            EXPECT_EQ(ui::MessageBox(nullptr, "Requested operation not available offline.", "Offline mode",
                                     MB_YESNO | MB_ICONEXCLAMATION),
                      c.press);
            break;
        case WaitingModal::SaveFileChooser: {
            // An empty list of files stands for a chooser that was cancelled, so the result below
            // is IDCANCEL.
            waiting_->AnswerFiles({});
            CFileDialog chooser(FALSE, "*.psk", nullptr, OFN_OVERWRITEPROMPT, "Any file (*.psk)|*.psk||");
            EXPECT_EQ(chooser.DoModal(), IDCANCEL);
            break;
        }
        }
    }
};

TEST_P(WaitingModalTest, TheProgressWindowStaysHiddenWhileTheWindowWaitsAndShowsForTheWorkAfterItsDelay) {
    const WaitingModal& c = GetParam();
    COrbelCvs& session = NewSession();
    CProgressWindow& window = Window();
    FromOtherThread([&] { window.Attach(&session, nullptr); });
    // Counts the runs of the hook. If the window never opened, the checks inside would be skipped
    // without a word; the comparison after Open turns that into a failure.
    int looks = 0;
    waiting_->whileWaiting = [&] {
        // The person reads, long past the show delay.
        for (ULONGLONG at : {2000, 6000, 12000}) {
            Advance(at == 2000 ? 2000 : at / 2);
            EXPECT_FALSE(Shown().visible) << "shown over the waiting window at " << at << " ms";
        }
        ++looks;
    };
    // A question of the monitor opens on another thread, the others on the test's own. Either way
    // Open has returned, and the window is closed, before the test goes on.
    if (c.monitorThread)
        FromOtherThread([&] { Open(c); });
    else
        Open(c);
    EXPECT_EQ(looks, 1);
    // The call's work goes on after the window ended.
    Advance(1999);
    // The session has been attached for far longer than 2000 ms by now, so a delay counted from
    // the attach would already have run out. It has to start again when the waiting window ends.
    EXPECT_FALSE(Shown().visible) << "the work after the window has its own show delay";
    Advance(1);
    EXPECT_TRUE(Shown().visible) << "work that runs for the delay shows the window";
    // The session is still attached at this point and is given back before the fixture ends.
    FromOtherThread([&] { window.Detach(&session); });
}

// The name of each row becomes part of the test's name, so it must be unique and made of letters,
// digits and underscores alone.
INSTANTIATE_TEST_SUITE_P(ModalWindowsOfACall, WaitingModalTest, ::testing::ValuesIn(kWaitingModals),
                         [](const ::testing::TestParamInfo<WaitingModal>& info) { return info.param.name; });

TEST_F(WaitingModalTest, AShowingWindowHidesWhileAQuestionWaitsAndTheLogGoesOnForTheWorkAfter) {
    COrbelCvs& session = NewSession();
    CProgressWindow& window = AttachedForItsDelay(session);
    ASSERT_TRUE(Shown().visible);
    // The first look comes before any clock step, so hiding may not wait for a timer. The second
    // comes after 5000 ms, long past the show delay.
    waiting_->whileWaiting = [&] {
        EXPECT_FALSE(Shown().visible) << "hidden as the question opens";
        Advance(5000);
        EXPECT_FALSE(Shown().visible);
    };
    // A plain TEST_F has no parameter to ask for, so the row is written out here; its name is not
    // used.
    Open(WaitingModal{"", WaitingModal::Box, 0, IDYES, false});
    FromOtherThread([&] { window.AddLog("Updated : a.txt"); });
    // The window was visible before the question, yet it does not come straight back: the work
    // after the question waits for a full show delay, 1999 ms and then 1 more.
    Advance(1999);
    EXPECT_FALSE(Shown().visible);
    Advance(1);
    ASSERT_TRUE(Shown().visible);
    // Hiding for a question keeps the text, unlike hiding at the end of an operation, which
    // empties the log.
    EXPECT_EQ(Shown().Find(1018)->text, "first line\r\nUpdated : a.txt\r\n") << "the log was kept";
    FromOtherThread([&] { window.Detach(&session); });
}

TEST_F(WaitingModalTest, AShowingWindowOfACallThatEndsWhileTheMonitorsQuestionWaitsShowsNothingAfterIt) {
    COrbelCvs& session = NewSession();
    CProgressWindow& window = AttachedForItsDelay(session);
    ASSERT_TRUE(Shown().visible);
    waiting_->whileWaiting = [&] {
        EXPECT_FALSE(Shown().visible) << "hidden as the question opens";
        // The operation ends while the question is still open, so its close delay of 2000 ms runs
        // out inside the hook.
        FromOtherThread([&] { window.Detach(&session); });
        Advance(2000);
    };
    // Opened on a second thread, as the monitor would. The hook runs there too, and its Detach
    // comes from a third.
    FromOtherThread([&] {
        Open(WaitingModal{"", WaitingModal::Dialog, IDD_RENAMED_CHOOSER, IDCANCEL, true});
    });
    // Far beyond either delay, so a show timer started by the end of the question would have fired
    // by now.
    Advance(10000);
    EXPECT_FALSE(Shown().visible) << "no work goes on";
    EXPECT_EQ(Shown().Find(1018)->text, "") << "emptied by its close delay";
}

// Work that a button of a waiting dialog starts: the dialog itself, a property sheet, or a dialog a
// page's button opens over the sheet.
struct BusyModal {
    // Used in failure messages and as part of the test's name.
    const char* name;
    enum Kind { Dialog, PropertiesSheet, DialogOverTheSheet } kind;
    UINT templateId;
};

// Makes GoogleTest print the row's name when a case fails.
void PrintTo(const BusyModal& c, std::ostream* os) {
    *os << c.name;
}

const BusyModal kBusyModals[] = {
    {"TheHistoryDialog", BusyModal::Dialog, IDD_HISTORY},
    {"TheDifferenceDialog", BusyModal::Dialog, IDD_SCC_DIFF},
    {"TheRepositoryBrowser", BusyModal::Dialog, IDD_MODULE_TREE},
    {"TheFilesPropertiesSheet", BusyModal::PropertiesSheet, IDD_PROPERTIES_SHEET},
    {"ThePropertyDialogOverTheSheet", BusyModal::DialogOverTheSheet, IDD_PROP_ADD},
};

class BusyModalTest : public ModalDriverTest, public ::testing::WithParamInterface<BusyModal> {
protected:
    // Opens the window of the case; the person presses a button whose handler runs `work` (a
    // step of the dialog's loop), then, once it has returned, looks on with `after`.
    void Open(const BusyModal& c, const testui::Script::StepFunction& work,
              const testui::Script::StepFunction& after) {
        // Kept as a constant and copied for each use, since the closing click is added to the
        // copy. Both steps run inside the dialog's loop, and the dialog waits between them and
        // after them.
        const testui::Script busy =
            testui::Script().Step("the button's work", work).Step("looking on", after);
        if (c.kind == BusyModal::Dialog) {
            waiting_->OnDialog(c.templateId, testui::Script(busy).Click(IDCANCEL));
            // The result is not checked here; the test counts its steps instead to see that the
            // script ran.
            CDialog dialog(c.templateId, nullptr);
            dialog.DoModal();
            return;
        }
        if (c.kind == BusyModal::PropertiesSheet) {
            waiting_->OnDialog(IDD_PROPERTIES_SHEET, testui::Script(busy).Click(IDCANCEL));
        } else {
            waiting_->OnDialog(c.templateId, testui::Script(busy).Click(IDCANCEL));
            // Two scripts are needed for the nested case. The sheet's step opens the second dialog
            // and stays inside it until that dialog's own script, with the work and the look
            // afterwards, has pressed Cancel; the sheet's Cancel follows. The captured references
            // hold, as Open does not return before the sheet has closed.
            waiting_->OnDialog(IDD_PROPERTIES_SHEET, testui::Script()
                                                         .Step("Add",
                                                               [&](ui::ScriptContext&, std::string&) {
                                                                   CDialog dialog(c.templateId, nullptr);
                                                                   dialog.DoModal();
                                                                   return true;
                                                               })
                                                         .Click(IDCANCEL));
        }
        // Shared by both sheet cases, which differ in the scripts registered above.
        CPropertySheet sheet("Options");
        sheet.m_nSheetId = IDD_PROPERTIES_SHEET;
        CPropertyPage fileInfo(IDD_FILE_INFO_PAGE);
        sheet.AddPage(&fileInfo);
        sheet.DoModal();
    }
};

TEST_P(BusyModalTest, WorkOfTheDialogsButtonShowsTheProgressWindowAfterItsDelayWithACancelForThatWorkAlone) {
    const BusyModal& c = GetParam();
    COrbelCvs& session = NewSession();
    CProgressWindow& window = Window();
    // Attached before the dialog opens, so the dialog waits in the middle of an operation that
    // already has a progress window.
    FromOtherThread([&] { window.Attach(&session, nullptr); });
    int steps = 0;
    Open(
        c,
        [&](ui::ScriptContext&, std::string&) {
            // The repository call of the button's handler asks whether to go on.
            session.Idle(nullptr);
            // Counted from the button's work and not from the attach: 1999 ms into it the window
            // is still hidden, and 1 more shows it, although the dialog around it is open.
            Advance(1999);
            EXPECT_FALSE(Shown().visible) << "shown before its delay";
            Advance(1);
            EXPECT_TRUE(Shown().visible) << "work of the dialog's button shows the window";
            // Pressed on the progress window through the fixture's driver, while the waiting
            // driver is still running the dialog's script.
            EXPECT_TRUE(driver().Drive(Hwnd(), testui::Script().Click(IDCANCEL)));
            bool cancelled = false;
            session.PollCancel(&cancelled);
            EXPECT_TRUE(cancelled) << "the Cancel reaches the call";
            ++steps;
            return true;
        },
        [&](ui::ScriptContext&, std::string&) {
            // No clock step comes before this look, so the window must hide as the button's work
            // returns and not after the close delay.
            EXPECT_FALSE(Shown().visible) << "the work is over and the dialog waits again";
            Advance(6000);
            EXPECT_FALSE(Shown().visible) << "shown over the waiting dialog";
            // Starts as true, so the false expected below has to be written by PollCancel. A
            // Cancel that lingered would stop the work of the next button before it began.
            bool cancelled = true;
            session.PollCancel(&cancelled);
            EXPECT_FALSE(cancelled) << "the Cancel ended the work of the earlier button alone";
            ++steps;
            return true;
        });
    // Both steps must have run to their ends; otherwise the checks inside them would have been
    // skipped unseen.
    EXPECT_EQ(steps, 2);
    FromOtherThread([&] { window.Detach(&session); });
}

INSTANTIATE_TEST_SUITE_P(ModalWindowsOfACall, BusyModalTest, ::testing::ValuesIn(kBusyModals),
                         [](const ::testing::TestParamInfo<BusyModal>& info) { return info.param.name; });

} // namespace
