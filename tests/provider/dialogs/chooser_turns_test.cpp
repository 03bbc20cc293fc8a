// The questions about renamed files beside the environment's own calls: a question's work and a
// check-in of the same working copy take turns, whichever comes first, and both land; and a question
// that left an entry does not keep a new rename from being asked about.
#include "tests/provider/dialogs/chooser_fixture.h"
#include "tests/support/held_commit.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

namespace providertest {
namespace {

// How long a side that should wait for the held commit is given to show the old fault (finding the
// working copy locked and failing at once) before the commit goes on. Whether the test passes does
// not depend on it.
constexpr auto kChanceToFail = std::chrono::milliseconds(1500);
constexpr int kManyFiles = 40;
constexpr int kFewFiles = 3;

class ChooserTurnsTest : public ChooserTest {
protected:
    // a.txt and `count` files to check in, the renamed files question on, the project open.
    void SetUpFiles(int count) {
        testsupport::Tree tree{{"a.txt", "a\n"}};
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof(name), "f%03d.txt", i);
            tree[name] = "start\n";
            names_.push_back(name);
        }
        MakeWorkingCopy(tree);
        WriteSetting("SVN", "RENAMEMONITOR", "1");
        Open();
        Know({"a.txt"});
        for (const std::string& name : names_) {
            wc().Write(name, "changed " + name + "\n");
            files_.push_back(P(name));
        }
    }
    std::future<SCCRTN> CheckInFiles() {
        return std::async(std::launch::async,
                          [this] { return env().Checkin(files_, host::Comment::Of("files checked in"), 0); });
    }
    // The rename's showing: the work with OK (beforeOk just before it), its log kept, then closed
    // with the second OK.
    testui::Script Answered(
        std::string& log, std::function<void(HWND)> beforeOk = [](HWND) {}) {
        return testui::Script()
            .SetText(kComment, "renamed meanwhile")
            .Do(std::move(beforeOk))
            .Click(IDOK)
            .Expect(
                [&log](const ui::WindowState& shown) {
                    log = shown.Find(kLog)->text;
                    return true;
                },
                "the log after the work")
            .Click(IDOK);
    }
    // Both commits are in the repository, in the order given, and the working copy holds no change.
    void ExpectBothLanded(const std::string& first, const std::string& second, const std::string& log) {
        const std::string history = svn().Log(repo().Url(), {"-v", "-l", "2"});
        EXPECT_LT(history.find(second), history.find(first)) << history;
        EXPECT_NE(history.find("A /project/z.txt (from /project/a.txt:"), std::string::npos) << history;
        EXPECT_NE(history.find("M /project/" + names_.back()), std::string::npos) << history;
        for (const std::string& name : names_)
            EXPECT_EQ(svn().Cat(repo().Url("project/" + name)), "changed " + name + "\n");
        EXPECT_EQ(svn().Cat(repo().Url("project/z.txt")), "a\n");
        EXPECT_EQ(log.find("locked"), std::string::npos) << log;
        EXPECT_EQ(wc().Status(), "");
    }

    std::vector<std::string> names_;
    std::vector<std::string> files_;
};

TEST_F(ChooserTurnsTest, AQuestionAnsweredWhileACheckinOfItsWorkingCopyCommitsWaitsForItAndBothLand) {
    SetUpFiles(kManyFiles);
    testsupport::HeldCommit held(repo().Path(), Path("held"), "files checked in");
    std::string log;
    std::atomic<bool> pressed{false};
    ui().driver().OnDialog(kRenamedDialog, Answered(log, [&pressed](HWND) { pressed = true; }));

    std::future<SCCRTN> checkin = CheckInFiles();
    EXPECT_TRUE(WaitPumping([&] { return held.Held(); }));
    std::filesystem::rename(P("a.txt"), P("z.txt"));
    EXPECT_TRUE(WaitPumping([&] { return pressed.load(); }));
    EXPECT_FALSE(WaitPumping([&] { return TimesShown(kRenamedDialog) != 0; }, kChanceToFail))
        << "the question's work did not wait for the check-in";
    held.Release();

    ASSERT_TRUE(WaitPumping([&] { return Ended(checkin); }));
    EXPECT_EQ(checkin.get(), SCC_OK);
    ASSERT_TRUE(WaitForDialogs(kRenamedDialog, 1));
    ExpectBothLanded("files checked in", "renamed meanwhile", log);
}

TEST_F(ChooserTurnsTest, ACheckinWhileAQuestionCommitsInItsWorkingCopyWaitsForItAndBothLand) {
    SetUpFiles(kFewFiles);
    testsupport::HeldCommit held(repo().Path(), Path("held"), "renamed meanwhile");
    std::string log;
    ui().driver().OnDialog(kRenamedDialog, Answered(log));

    std::filesystem::rename(P("a.txt"), P("z.txt"));
    EXPECT_TRUE(WaitPumping([&] { return held.Held(); }));
    std::future<SCCRTN> checkin = CheckInFiles();
    EXPECT_FALSE(WaitPumping([&] { return Ended(checkin); }, kChanceToFail))
        << "the check-in did not wait for the question's commit";
    held.Release();

    ASSERT_TRUE(WaitPumping([&] { return Ended(checkin); }));
    EXPECT_EQ(checkin.get(), SCC_OK);
    ASSERT_TRUE(WaitForDialogs(kRenamedDialog, 1));
    ExpectBothLanded("renamed meanwhile", "files checked in", log);
}

TEST_F(ChooserTurnsTest, ANewRenameIsAskedAboutAtOnceBesideARenameLeftFromTheLastShowing) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"b.txt", "b\n"}});
    WriteSetting("SVN", "RENAMEMONITOR", "1");
    Open();
    Know({"a.txt", "b.txt"});

    // The old name is taken again: the rename cannot be carried out and stays queued.
    ui().driver().OnDialog(kRenamedDialog, testui::Script().Click(IDOK).Click(IDOK));
    ui().driver().OnDialog(kRenamedDialog, testui::Script()
                                               .Expect(
                                                   [this](const ui::WindowState& shown) {
                                                       return TreeTexts(shown) == std::vector<std::string>{
                                                                                      Pair("a.txt", "x.txt"),
                                                                                      Pair("b.txt", "y.txt")};
                                                   },
                                                   "the rename left and the new one")
                                               .Click(IDCANCEL));
    std::filesystem::rename(P("a.txt"), P("x.txt"));
    testsupport::WriteFile(P("a.txt"), "new\n");
    ASSERT_TRUE(WaitForDialogs(kRenamedDialog, 1));

    // No call of the environment is running: nothing tells the worker the project is on-line.
    std::filesystem::rename(P("b.txt"), P("y.txt"));
    EXPECT_TRUE(WaitForDialogs(kRenamedDialog, 2)) << "the new rename was not asked about";
}

} // namespace
} // namespace providertest
