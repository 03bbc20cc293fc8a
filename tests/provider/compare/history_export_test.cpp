// SccHistory end to end: a fresh liborbel.so through the host, as an environment loads it, on a
// project that is a branch of a repository with a tag, with the headless driver working the
// history dialog and a stand-in xdg-open recording what the dialog asks to open.
#include "tests/provider/compare/history_dlg_fixture.h"
#include "tests/support/host/host_server_fixture.h"

#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;
using historydlgtest::ExpectedRows;
using historydlgtest::HistoryRepository;
using historydlgtest::Keep;
using historydlgtest::kHistoryDialog;

// The dialog's control ids as plain numbers, because this test does not include the dialog's
// header. They must stay equal to the ids the dialog uses, or Find and the script steps will miss
// their controls.
constexpr int kTabs = 1135;
constexpr int kRevisions = 1026;
constexpr int kPaths = 1032;
constexpr int kLogText = 1008;
constexpr int kType = 1021;
constexpr int kUpdateLog = 1127;

class HistoryExportTest : public providertest::HostProjectTest {
protected:
    void SetUp() override {
        HostProjectTest::SetUp();
        driver_.emplace();
        history_.emplace(sandbox(), svn(), true, "history");
        // A stand-in xdg-open that adds each argument vector it is given as one line.
        const fs::path bin = sandbox().MakeDir("bin");
        opened_ = Path("opened");
        // The shell's printf repeats its format for each argument, so one argument gives one line
        // ending in "|" and an address split in two would give two lines. Appending keeps every
        // opening, so an unwanted one cannot be overwritten by a later one.
        testsupport::WriteFile(bin / "xdg-open",
                               "#!/bin/sh\nprintf '%s|\\n' \"$@\" >> '" + opened_.string() + "'\n");
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        sandbox().Env().Set("PATH", bin.string() + ":/usr/bin:/bin");
    }
    void TearDown() override {
        HostProjectTest::TearDown();
        driver_.reset();
    }

    // Both tests set their working copy properties before calling this. A failed ASSERT here ends
    // this helper only, not the test.
    void OpenBranchProject() {
        ASSERT_EQ(env().Initialize("Zarnik Test Host").result, SCC_OK);
        host::OpenProjectResult opened = env().OpenProject(
            {"tester", "project", history().wc().Root().string(), history().repo().Url("branches/rel")},
            host::Comment::None(), 0);
        ASSERT_EQ(opened.result, SCC_OK);
    }

    // Gives an empty string while nothing has been opened, so it can be polled before the file
    // exists.
    std::string Opened() { return fs::exists(opened_) ? testsupport::ReadFile(opened_) : std::string(); }

    testui::HeadlessDriver& driver() { return driver_->driver(); }
    const HistoryRepository& history() const { return *history_; }

private:
    std::optional<providertest::DriverScope> driver_;
    std::optional<HistoryRepository> history_;
    fs::path opened_;
};

TEST_F(HistoryExportTest, SccHistoryShowsTheFileAndProjectLogsAndStoresAnEditedLogMessageWhole) {
    history().wc().PropSet("svn:mime-type", "image/png", "src/main.c");
    OpenBranchProject();
    // Both logs are read before the dialog changes r3's message, so they hold the old text.
    const std::vector<historydlgtest::LogRow> fileLog = history().Log(history().File());
    const std::vector<historydlgtest::LogRow> projectLog =
        history().Log(history().repo().Url("branches/rel"));
    // 17000 characters, a line feed and "the end". A message cut short anywhere would lose the
    // last line.
    std::string message(17000, 'x');
    message += "\nthe end";

    ui::WindowState file;
    ui::WindowState copyRow;
    ui::WindowState project;
    testui::Script script;
    Keep(script, file).Select(kRevisions, 1);
    // The copy's row is captured first; then r3, at index 2, is selected and its message replaced.
    // The project page is opened only after that, so its list has to show the new text.
    Keep(script, copyRow).Select(kRevisions, 2).SetText(kLogText, message).Click(kUpdateLog);
    script.Select(kTabs, "Project history");
    Keep(script, project).Click(IDCANCEL);
    driver().OnDialog(kHistoryDialog, std::move(script));

    EXPECT_EQ(env().History({history().File()}, 0), SCC_OK);
    // A script that is still pending would mean that the dialog never opened, and that the
    // captured states below are empty.
    EXPECT_EQ(driver().PendingScripts(kHistoryDialog), 0u);
    EXPECT_EQ(file.Find(kRevisions)->rows, ExpectedRows(fileLog, {"M", "A", "A", "A"}));
    EXPECT_EQ(file.Find(kPaths)->rows, fileLog[0].changedPaths);
    EXPECT_EQ(file.Find(kType)->text, "image/png                          png");
    EXPECT_EQ(copyRow.Find(kPaths)->rows,
              (std::vector<std::vector<std::string>>{{"A", "/branches/rel", "/trunk", "3"}}));
    EXPECT_EQ(history().RevProp("svn:log", "3"), message);
    std::vector<std::string> actions;
    for (const auto& row : projectLog)
        actions.push_back(row.revision == "6" ? "M" : "A");
    std::vector<std::vector<std::string>> expected = ExpectedRows(projectLog, actions);
    // The project log was read before the edit, so r3's expected message is replaced by the new
    // one on a single line, its line feed turned into a blank.
    for (auto& row : expected)
        if (row[0] == "3")
            row[4] = historydlgtest::OneLine(message);
    EXPECT_EQ(project.Find(kRevisions)->rows, expected);
    EXPECT_TRUE(driver().Boxes().empty());
}

TEST_F(HistoryExportTest, AnIssueLinkToALocalProgramIsNotOpenedWhileAWebAddressIs) {
    history().wc().PropSet("bugtraq:message", "Issue: %BUGID%");
    // A path followed by the id placeholder, which is a command line and not a web address. The
    // file need not exist, since the test expects that nothing is started.
    history().wc().PropSet("bugtraq:url", Path("evil.sh").string() + " %BUGID%");
    history().wc().PropSet("bugtraq:logregex", "issue #(\\d+)");
    OpenBranchProject();
    const std::string message = "Fix the crash, see issue #12 and http://example.com/bug";
    const int id = static_cast<int>(message.find("12"));
    const int web = static_cast<int>(message.find("http"));

    ui::WindowState shown;
    testui::Script script;
    script.Select(kRevisions, 2);
    // The id is clicked before the web address. Had the first click been passed to xdg-open, its
    // argument would be recorded too and the exact comparison at the end would fail.
    Keep(script, shown).ClickLink(kLogText, id).ClickLink(kLogText, web);
    script.WaitUntil([&](HWND) { return !Opened().empty(); }, "the web address is opened").Click(IDCANCEL);
    driver().OnDialog(kHistoryDialog, std::move(script));
    EXPECT_EQ(env().History({history().File()}, 0), SCC_OK);

    // The id is still marked as a link at {26, 28}, next to the address at {33, 55}; what differs
    // is that clicking it opens nothing.
    EXPECT_EQ(shown.Find(kLogText)->links,
              (std::vector<std::pair<int, int>>{{id, id + 2}, {web, static_cast<int>(message.size())}}));
    EXPECT_EQ(Opened(), "http://example.com/bug|\n");
}

} // namespace
