// The removed and renamed file questions in-process, with the queues in view: OK asks the server of
// the listed files' own project first, and what a failed check leaves in the queues.
#include "provider/dialogs/chooser_dlg.h"
#include "tests/provider/dialogs/chooser_queues_fixture.h"
#include "tests/support/files.h"
#include "tests/support/svnserve.h"

#include <filesystem>
#include <optional>

namespace {

// Runs the chooser dialogs with DoModal in the test's own process against a second repository
// behind svnserve, and compares the message boxes, the queues and the repository's head with what
// the answers should leave. Serve() has to come first: it fills the two optionals that server()
// and repo2() dereference. The driver gets its script and box answers before DoModal, which
// returns once the dialog has ended. The tests and helpers here touch the provider's queues under
// ProviderLock.
class ChooserGateTest : public providertest::InProcessChooserTest {
protected:
    // The base class tears down first, while server_ still exists; resetting it earlier would
    // leave that teardown without a server.
    void TearDown() override {
        InProcessChooserTest::TearDown();
        server_.reset();
    }

    // A working copy of a second repository's "project" served by svnserve, open as a project.
    testsupport::WorkingCopy Serve() {
        repo2_.emplace(testsupport::Repository::Create(svn(), Path("repo2")));
        // The import is one commit, revision 1, so the tests count from there: a head still at 1
        // means nothing was committed, and 2 means one commit.
        repo2_->Import({{"project/a.txt", "a\n"}, {"project/b.txt", "b\n"}});
        testsupport::SvnServeConfig config;
        config.anonAccess = testsupport::AnonAccess::Write;
        server_.emplace(*repo2_, config);
        svn().Checkout(server_->Url("project"), Path("swc"));
        testsupport::WorkingCopy served(Path("swc"), svn());
        COrbelCvs& session = NewSession();
        EXPECT_TRUE(session.SetUserName("tester"));
        EXPECT_TRUE(session.SetProject(served.Root().c_str(), server_->Url("project").c_str()));
        return served;
    }
    // Puts the path in the queue by hand, so a test need not wait for the watcher. Callers pass
    // generic_string() paths, with forward slashes.
    static void QueueRemoved(const std::string& path) {
        CLockHolder hold(ProviderLock);
        KnownPaths.insert(path);
        RemovedSet.insert(path);
    }
    static size_t RemovedCount() {
        CLockHolder hold(ProviderLock);
        return RemovedSet.size();
    }
    static size_t RenamedCount() {
        CLockHolder hold(ProviderLock);
        return RenamedMap.size();
    }
    // Covers the boxes since the start of the test, not just those of the last dialog, so a test
    // that shows several dialogs has to cut off the earlier ones.
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const ui::BoxRecord& box : driver().Boxes())
            texts.push_back(box.request.caption + ": " + box.request.text);
        return texts;
    }

    testsupport::SvnServe& server() { return *server_; }
    const testsupport::Repository& repo2() { return *repo2_; }

private:
    std::optional<testsupport::Repository> repo2_;
    std::optional<testsupport::SvnServe> server_;
};

const std::string kStillOffline = "Offline mode: Requested operation not available offline.\nAre you still "
                                  "offline?\n\nPress 'NO' to force server status check";
const std::string kUnreachable =
    "Offline mode: Sorry, but SVN repository still cannot be reached.\nOperation unavailable.";

// Both rows work on the same queued file, so the second also shows that the first left the queue
// usable.
TEST_F(ChooserGateTest, WithTheServerAwayOkAsksAndTheQueueKeepsItsFiles) {
    struct Row {
        const char* what;
        std::vector<int> answers;
        std::vector<std::string> boxes;
    } rows[] = {
        {"staying off-line", {IDYES}, {kStillOffline}},
        {"checking again in vain", {IDNO, IDOK}, {kStillOffline, kUnreachable}},
    };
    testsupport::WorkingCopy served = Serve();
    const std::string gone = served.Path("a.txt").generic_string();
    std::filesystem::remove(gone);
    QueueRemoved(gone);
    server().Stop();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The driver keeps earlier boxes: in the second row before is 1, three texts come back,
        // and dropping the first leaves the two this row expects.
        const size_t before = driver().Boxes().size();
        for (int answer : row.answers)
            driver().AnswerBox(answer);
        driver().OnDialog(IDD_REMOVED_CHOOSER,
                          testui::Script().SetText(IDC_CHOOSER_COMMENT, "gone").Click(IDOK));
        CRemovedChooserDlg dialog;
        // IDCANCEL comes back after successful work too, as the tests below show, so the queue and
        // the repository have to tell the outcomes apart.
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        std::vector<std::string> shown = BoxTexts();
        shown.erase(shown.begin(), shown.begin() + static_cast<long>(before));
        EXPECT_EQ(shown, row.boxes);
        EXPECT_EQ(RemovedCount(), 1u);
    }
    server().Start();
    EXPECT_EQ(repo2().Head(), 1);
    // '!' is a missing file that is still versioned; a scheduled deletion would show 'D'.
    EXPECT_EQ(served.Status("a.txt").substr(0, 1), "!");
}

TEST_F(ChooserGateTest, TheCheckAsksTheServerOfTheListedFilesProjectNotTheFirstProjectOpened) {
    // The file:// project comes first in the project map; its repository goes away.
    COrbelCvs& first = OpenProject(repo().Url());
    (void)first;
    testsupport::WorkingCopy served = Serve();
    std::filesystem::rename(repo().Path(), Path("repo-away"));
    const std::string gone = served.Path("a.txt").generic_string();
    std::filesystem::remove(gone);
    QueueRemoved(gone);
    driver().OnDialog(IDD_REMOVED_CHOOSER,
                      testui::Script().SetText(IDC_CHOOSER_COMMENT, "gone").Click(IDOK).Click(IDOK));
    CRemovedChooserDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    // The removal reached this project's server, and the watcher's news of the file fetched back
    // and deleted again asks nothing more.
    EXPECT_EQ(repo2().Head(), 2);
    EXPECT_EQ(SettledRemovals(served.Root()), PathSet{});
    std::filesystem::rename(Path("repo-away"), repo().Path());
}

TEST_F(ChooserGateTest, AFolderRemovedThroughTheDialogIsNotOfferedAgainForTheFilesItHeld) {
    testsupport::WorkingCopy served = Serve();
    served.Write("sub/c.txt", "c\n");
    served.Write("sub/d.txt", "d\n");
    svn().Run({"add", served.Path("sub").string()});
    // Revision 2, which makes the removal below revision 3.
    ASSERT_EQ(served.Commit("sub"), 2);
    const std::string sub = served.Path("sub").generic_string();
    {
        // The environment was told about the folder and its files, then they went.
        CLockHolder hold(ProviderLock);
        KnownPaths.insert(sub);
        KnownPaths.insert(sub + "/c.txt");
        KnownPaths.insert(sub + "/d.txt");
    }
    std::filesystem::remove_all(sub);
    // The watcher reports the folder and both files separately, so the dialog starts from three
    // entries for what is one removal.
    EXPECT_EQ(SettledRemovals(served.Root()), (PathSet{sub, sub + "/c.txt", sub + "/d.txt"}));
    driver().OnDialog(IDD_REMOVED_CHOOSER,
                      testui::Script().SetText(IDC_CHOOSER_COMMENT, "gone").Click(IDOK).Click(IDOK));
    CRemovedChooserDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(repo2().Head(), 3);
    EXPECT_FALSE(std::filesystem::exists(sub));
    EXPECT_EQ(svn().Run({"ls", server().Url("project")}), "a.txt\nb.txt\n");
    EXPECT_EQ(SettledRemovals(served.Root()), PathSet{});
}

TEST_F(ChooserGateTest, RenamesDoneAtTheFirstOkAreNotOfferedAgainWhenTheSecondOkFindsTheServerGone) {
    testsupport::WorkingCopy served = Serve();
    const std::string from = served.Path("b.txt").generic_string();
    const std::string to = served.Path("b2.txt").generic_string();
    std::filesystem::rename(from, to);
    {
        CLockHolder hold(ProviderLock);
        KnownPaths.insert(from);
        RenamedMap[from] = to;
    }
    // Queued ahead for the box the second OK brings up; the first OK finds the server running and
    // asks nothing.
    driver().AnswerBox(testui::BoxAnswer::Press(IDYES).ForCaption("Offline mode"));
    // The server stops between the two OKs, so the rename is already committed when the second
    // check fails.
    driver().OnDialog(IDD_RENAMED_CHOOSER, testui::Script()
                                               .SetText(IDC_CHOOSER_COMMENT, "moved")
                                               .Click(IDOK)
                                               .Do([this](HWND) { server().Stop(); })
                                               .Click(IDOK));
    CRenamedChooserDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kStillOffline});
    EXPECT_EQ(RenamedCount(), 0u) << "a rename already carried out stays out of the queue";
    EXPECT_EQ(repo2().Head(), 2);
    EXPECT_TRUE(std::filesystem::exists(to));
    EXPECT_FALSE(std::filesystem::exists(from));
    server().Start();
}

} // namespace
