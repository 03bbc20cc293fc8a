// On a desktop with a window manager, the provider in-process with the monitor worker's own
// questions: files deleted while the "Remove file(s)" window asks about others are asked about in the
// next window, and each window the person answers with a comment and OK removes what it listed, in a
// revision of its own. A file the "Rename file(s)" window lists, renamed on or deleted while it shows,
// is asked about as it now is in the next window and committed so.
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/platform/ui/qt/wm_display.h"

#include "tests/platform/ui/qt/box_press.h"

#include "provider/core/settings.h"
#include "provider/dialogs/chooser_dlg.h"
#include "provider/session/change_queues.h"
#include "provider/session/monitor_worker.h"
#include "tests/support/provider/project_fixture.h"

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Template ids, by which the tests tell the two questions apart among the windows that show.
constexpr UINT kRemovedDialog = 1035;
constexpr UINT kRenamedDialog = 1033;
// Files in each of the two batches, so 40 are added in the removal test.
constexpr int kFiles = 20;

// Joins a real project and its monitor worker to the Qt driver. The tests play two parts: the
// outside program that changes files, and the person who answers the windows.
class RemovedWhileAskedTest : public sessiontest::ProjectTest {
protected:
    // The project comes first because the desktop is started in its sandbox's environment. The
    // monitors and choosers are set only once the desktop stands, so a skipped or failed start
    // leaves them alone.
    void SetUp() override {
        ProjectTest::SetUp();
        qttest::StartDesktop(sandbox().Env(), 1280, 800, qt_);
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(WriteSetting("/SVN/REMOVEMONITOR", "1"));
        ASSERT_TRUE(WriteSetting("/SVN/RENAMEMONITOR", "1"));
        SetMonitorChoosers({&ShowRenamedChooser, &ShowRemovedChooser});
    }
    // The order matters: open windows are closed while the driver still lives, then the project
    // ends, then the queues it may have left are emptied so that they don't reach the next test.
    // The driver goes last. After a skip there may be no driver, hence the check.
    void TearDown() override {
        if (qt_) {
            // A test that failed midway leaves a question open: the person closes it.
            qttest::CloseEveryWindow();
        }
        ProjectTest::TearDown();
        ClearChangeQueues();
        qt_.reset();
    }

    // The full path with forward slashes, the form in which the tests compare queue entries and
    // listed rows.
    std::string Item(const std::string& rel) { return wc().Path(rel).generic_string(); }
    // True once every path waits in the removal queue. The lock is held for the whole look,
    // because the monitor worker changes the set from its own thread.
    static bool Queued(const std::vector<std::string>& paths) {
        CLockHolder hold(ProviderLock);
        return std::all_of(paths.begin(), paths.end(),
                           [](const std::string& path) { return RemovedSet.count(path) != 0; });
    }
    static bool QueueEmpty() {
        CLockHolder hold(ProviderLock);
        return RemovedSet.empty();
    }
    // Looks at both queues under one hold of the lock, so a file moving from one to the other
    // can't be missed between two looks.
    static bool QueuesEmpty() {
        CLockHolder hold(ProviderLock);
        return RemovedSet.empty() && RenamedMap.empty();
    }

    // A window of the question (the dialog `id`) other than `before`, once it shows; null after the
    // deadline.
    static HWND WaitForQuestion(HWND before, UINT id = kRemovedDialog) {
        // The driver's own wait would accept the question already answered, if it is still among
        // the shown windows; leaving out `before` prevents that. Unlike the scope's wait this one
        // doesn't settle the window, so callers do so before they read it.
        ui::qt::ShownWindows& s = ui::qt::Shown();
        std::unique_lock<std::mutex> hold(s.lock);
        HWND found = nullptr;
        s.changed.wait_for(hold, std::chrono::milliseconds(qttest::kDeadlineMs), [&] {
            for (const auto& [hwnd, shown] : s.windows)
                if (shown == id && hwnd != before)
                    found = hwnd;
            return found != nullptr;
        });
        return found;
    }
    // The items the window lists.
    static std::vector<std::string> Listed(HWND question) {
        // A failed assertion inside the lambda leaves only the lambda. The list is then empty, and
        // the caller's comparison fails as well.
        std::vector<std::string> items;
        qttest::OnWindow(question, [&](ui::qt::DialogWindow& window) {
            auto* tree = qobject_cast<QTreeWidget*>(qttest::ControlWidget(window, IDC_CHOOSER_TREE));
            ASSERT_NE(tree, nullptr);
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                items.push_back(tree->topLevelItem(i)->text(0).toStdString());
        });
        return items;
    }
    // The person types a comment, clicks OK, waits for the work to end (only OK is left, enabled)
    // and clicks OK again.
    static void Answer(HWND question, const char* comment) {
        // Fatal failures in here end only this function, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        qttest::OnWindow(question, [comment](ui::qt::DialogWindow& window) {
            QWidget* edit = qttest::ControlWidget(window, IDC_CHOOSER_COMMENT);
            ASSERT_NE(edit, nullptr);
            QTest::mouseClick(edit, Qt::LeftButton);
            QTest::keyClicks(edit, QString::fromLatin1(comment));
        });
        ASSERT_NO_FATAL_FAILURE(qttest::ClickIn(question, IDOK));
        bool done = false;
        ASSERT_TRUE(sessiontest::WaitUntil([&] {
            qttest::OnWindow(question, [&](ui::qt::DialogWindow& window) {
                QWidget* ok = qttest::ControlWidget(window, IDOK);
                QWidget* cancel = qttest::ControlWidget(window, IDCANCEL);
                // OK could be clicked before the work too, so its being enabled proves nothing
                // alone; Cancel being hidden marks the end of the work.
                done = ok != nullptr && cancel != nullptr && ok->isEnabled() && !cancel->isVisible();
            });
            return done;
        })) << "the work of the question never ended";
        ASSERT_NO_FATAL_FAILURE(qttest::ClickIn(question, IDOK));
    }

    // Empty until the desktop has started, and emptied again at the end of TearDown.
    std::optional<qttest::QtDriverScope> qt_;
};

// Two batches, a01 to a20 and b01 to b20: the second is deleted while the window for the first is
// open. It has to get a window and a revision of its own.
TEST_F(RemovedWhileAskedTest, FilesDeletedWhileTheQuestionShowsAreAskedAboutNextAndRemovedAsWell) {
    if (IsSkipped())
        return;
    std::vector<std::string> first;
    std::vector<std::string> later;
    for (int i = 1; i <= kFiles; ++i) {
        char a[16];
        char b[16];
        // Two digits keep the order of creation the same as the sorted order (a02 before a10),
        // which the exact comparisons of the lists rely on.
        std::snprintf(a, sizeof a, "a%02d.txt", i);
        std::snprintf(b, sizeof b, "b%02d.txt", i);
        wc().AddFile(a, "a\n");
        wc().AddFile(b, "b\n");
        first.push_back(Item(a));
        later.push_back(Item(b));
    }
    wc().Commit("files");
    // Taken after the files are committed, so the two answers are to make revisions before + 1 and
    // before + 2.
    const long before = repo().Head();
    OpenProject(repo().Url());
    {
        // Known to the environment, so that the watcher asks about them.
        CLockHolder hold(ProviderLock);
        for (const std::vector<std::string>* files : {&first, &later})
            for (const std::string& path : *files)
                KnownPaths.insert(path);
    }
    for (const std::string& path : first)
        std::filesystem::remove(path);

    const HWND question = qt_->WaitForWindow(kRemovedDialog);
    ASSERT_NE(question, nullptr) << "no question about the deleted files showed";
    ASSERT_EQ(Listed(question), first);
    for (const std::string& path : later)
        std::filesystem::remove(path);
    // Waiting here, with the first window still unanswered, makes sure the second batch was
    // noticed during the question and not after it closed.
    ASSERT_TRUE(sessiontest::WaitUntil([&] { return Queued(later); }))
        << "the watcher never queued the files deleted while the question showed";
    ASSERT_NO_FATAL_FAILURE(Answer(question, "first"));

    const HWND next = WaitForQuestion(question);
    ASSERT_NE(next, nullptr) << "the files deleted while the question showed were never asked about";
    qt_->Driver().Settle(next);
    EXPECT_EQ(Listed(next), later);
    ASSERT_NO_FATAL_FAILURE(Answer(next, "later"));
    // The new revision can be seen before the worker has emptied its queue, so both are awaited.
    ASSERT_TRUE(sessiontest::WaitUntil([&] { return repo().Head() == before + 2 && QueueEmpty(); }));

    // What remains is what the project held before the test added its files; a.txt and b.txt are
    // not part of the batches.
    EXPECT_EQ(svn().Run({"ls", repo().Url()}), "a.txt\nb.txt\nsub/\n");
    std::istringstream status(wc().Status());
    // Subversion marks a missing item with "!" in the first column. Searching backwards from
    // position 0 matches at the line's start alone, so a "!" within a file name does no harm.
    for (std::string line; std::getline(status, line);)
        EXPECT_NE(line.rfind('!', 0), 0u) << line;
    // The first answer's revision, with its changed paths. It has to hold the whole first batch,
    // and b01.txt stands for the second, which must not be in it.
    const std::string own = svn().Run({"log", "-v", "-q", "-r", std::to_string(before + 1), repo().Url()});
    for (const std::string& path : first)
        EXPECT_NE(own.find("D /" + std::filesystem::path(path).filename().string() + "\n"), std::string::npos)
            << own;
    EXPECT_EQ(own.find("b01.txt"), std::string::npos) << own;
}

// What happens to the file's new name while the rename question shows.
struct ChangedCase {
    const char* name;
    bool deleted; // else renamed on
};

void PrintTo(const ChangedCase& row, std::ostream* out) {
    *out << row.name;
}

// Takes over the desktop and the helpers of the removal tests and adds the case to run.
class RenamedWhileAskedTest : public RemovedWhileAskedTest,
                              public ::testing::WithParamInterface<ChangedCase> {};

// The file goes from r01 to s01, which opens the question, and then on to t01 or away. The name
// s01 is out of date by the time of the answer, so the next window must start from r01, the name
// the repository knows.
TEST_P(RenamedWhileAskedTest,
       AListedFileRenamedOnOrDeletedWhileTheQuestionShowsIsAskedAboutAsItNowIsAndCommitted) {
    if (IsSkipped())
        return;
    const bool deleted = GetParam().deleted;
    wc().AddFile("r01.txt", "r\n");
    wc().Commit("r01");
    const long before = repo().Head();
    const std::string r01 = Item("r01.txt");
    const std::string s01 = Item("s01.txt");
    const std::string t01 = Item("t01.txt");
    OpenProject(repo().Url());
    {
        // Known to the environment, so that the watcher asks about it.
        CLockHolder hold(ProviderLock);
        KnownPaths.insert(r01);
    }
    std::filesystem::rename(r01, s01);

    const HWND question = qt_->WaitForWindow(kRenamedDialog);
    ASSERT_NE(question, nullptr) << "no question about the renamed file showed";
    ASSERT_EQ(Listed(question), std::vector<std::string>{r01 + "  -->>  " + s01});
    if (deleted)
        std::filesystem::remove(s01);
    else
        std::filesystem::rename(s01, t01);
    // The queues are keyed by the committed name. Renamed on, r01 now maps to t01, not s01;
    // deleted, r01 leaves the renames and counts as removed.
    ASSERT_TRUE(sessiontest::WaitUntil([&] {
        CLockHolder hold(ProviderLock);
        return deleted ? RemovedSet.count(r01) != 0 && RenamedMap.empty()
                       : RenamedMap.count(r01) != 0 && RenamedMap.at(r01) == t01;
    })) << "the watcher never followed the listed file";
    ASSERT_NO_FATAL_FAILURE(Answer(question, "first"));

    // The kind of the next question depends on the case: a deleted file is asked about as a
    // removal, not as a rename.
    const HWND next = WaitForQuestion(question, deleted ? kRemovedDialog : kRenamedDialog);
    ASSERT_NE(next, nullptr) << "the file as it now is was never asked about";
    qt_->Driver().Settle(next);
    EXPECT_EQ(Listed(next), std::vector<std::string>{deleted ? r01 : r01 + "  -->>  " + t01});
    ASSERT_NO_FATAL_FAILURE(Answer(next, "as it now is"));
    // One revision for two answers: the first, about a name that no longer exists, commits
    // nothing.
    ASSERT_TRUE(sessiontest::WaitUntil([&] { return repo().Head() == before + 1 && QueuesEmpty(); }));

    const std::string own = svn().Run({"log", "-v", "-q", "-r", "HEAD", repo().Url()});
    EXPECT_NE(own.find("D /r01.txt\n"), std::string::npos) << own;
    // A rename is committed as a deletion plus an addition that names its source, so the file's
    // history goes on. The text stops at the colon because the source's revision number follows.
    if (deleted)
        EXPECT_EQ(own.find("t01.txt"), std::string::npos) << own;
    else
        EXPECT_NE(own.find("A /t01.txt (from /r01.txt:"), std::string::npos) << own;
    EXPECT_EQ(svn().Run({"ls", repo().Url()}),
              deleted ? "a.txt\nb.txt\nsub/\n" : "a.txt\nb.txt\nsub/\nt01.txt\n");
    // An empty status means the working copy agrees with the repository: nothing missing,
    // unversioned or still waiting to be committed.
    EXPECT_EQ(wc().Status(), "");
}

// The names become part of the test names, so they have to be unique and without spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Changes, RenamedWhileAskedTest,
                         ::testing::Values(ChangedCase{"RenamedOn", false}, ChangedCase{"Deleted", true}),
                         [](const ::testing::TestParamInfo<ChangedCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
