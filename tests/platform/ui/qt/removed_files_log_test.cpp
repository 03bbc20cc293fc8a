// On a desktop with a window manager, through the provider loaded as an environment loads it: files
// deleted outside the environment are asked about in the "Remove file(s)" dialog, and the person
// types a comment and clicks OK. The dialog's own work (the removal and its check-in) writes its log
// as it goes, and the window shows those lines while the work still runs: here while the repository
// holds the check-in.
#include "tests/platform/ui/qt/wm_display.h"

#include "tests/platform/ui/qt/box_press.h"

#include "host/environment.h"
#include "host/provider.h"
#include "tests/support/held_commit.h"
#include "tests/support/host/host_project_fixture.h"
#include "tests/support/host/provider_sandbox.h"
#include "tests/support/host/user_settings.h"
#include "tests/support/loaded_revision.h"

#include <QTest>
#include <QTextEdit>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using providertest::WaitPumping;
using testsupport::HeldCommit;

constexpr UINT kRemovedDialog = 1035;
constexpr int kComment = 1042;
constexpr int kLog = 1041;
constexpr const char* kMessage = "deleted outside";
// Enough files that their removal writes its lines over many of the window's updates.
constexpr int kFiles = 300;

std::string Numbered(int i) {
    const std::string number = std::to_string(i);
    return "d/f" + std::string(4 - number.size(), '0') + number + ".txt";
}

class RemovedFilesLogTest : public qttest::DesktopTest {
protected:
    void TearDown() override {
        env_.reset();
        provider_.reset();
        DesktopTest::TearDown();
    }

    std::optional<testsupport::Svn> svn_;
    std::optional<testsupport::Repository> repo_;
    std::optional<testsupport::WorkingCopy> wc_;
    std::optional<host::Provider> provider_;
    std::optional<host::Environment> env_;
};

// The window's text of the dialog's control; GUI thread.
QString TextIn(HWND dialog, int id) {
    QString text;
    qttest::OnWindow(dialog, [&](ui::qt::DialogWindow& window) {
        if (auto* edit = qobject_cast<QTextEdit*>(qttest::ControlWidget(window, id)))
            text = edit->toPlainText();
    });
    return text;
}

TEST_F(RemovedFilesLogTest, TheDialogsWindowShowsItsLogWhileItsWorkRuns) {
    StartDesktop(1280, 800);
    if (IsSkipped() || HasFatalFailure())
        return;
    svn_.emplace(sandbox_);
    repo_.emplace(testsupport::Repository::Create(*svn_, sandbox_.Path("repo")));
    testsupport::Tree tree;
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i)
        tree["project/" + Numbered(i)] = "line " + std::to_string(i) + "\n";
    testsupport::LoadRevision(*repo_, tree, testsupport::LoadAs::Added, "import");
    wc_.emplace(repo_->Checkout(sandbox_.Path("wc"), "project"));
    for (int i = 0; i < kFiles; ++i)
        files.push_back(wc_->Path(Numbered(i)).string());
    providertest::WriteSetting("SVN", "REMOVEMONITOR", "1");
    provider_.emplace(providertest::CopyArtifact("liborbel.so", sandbox_.MakeDir("provider")));
    env_.emplace(*provider_);
    ASSERT_EQ(env_->Initialize("Zarnik Test Host").result, SCC_OK);
    ASSERT_EQ(env_->OpenProject({"tester", "project", wc_->Root().string(), repo_->Url("project")},
                                host::Comment::None(), 0)
                  .result,
              SCC_OK);
    // Known to the environment, so that the watcher asks about them.
    env_->QueryInfo(files);
    for (const std::string& file : files)
        std::filesystem::remove(file);

    const HWND dialog = scope_->WaitForWindow(kRemovedDialog);
    ASSERT_NE(dialog, nullptr) << "no question about the deleted files showed";
    HeldCommit held(repo_->Path(), sandbox_.Path("held"), kMessage);
    qttest::OnWindow(dialog, [](ui::qt::DialogWindow& window) {
        QWidget* comment = qttest::ControlWidget(window, kComment);
        ASSERT_NE(comment, nullptr);
        QTest::mouseClick(comment, Qt::LeftButton);
        QTest::keyClicks(comment, QString::fromLatin1(kMessage));
    });
    ASSERT_NO_FATAL_FAILURE(qttest::ClickIn(dialog, IDOK));

    ASSERT_TRUE(WaitPumping([&] { return held.Held(); })) << "the check-in did not reach the repository";
    QString shown;
    EXPECT_TRUE(WaitPumping(
        [&] {
            shown = TextIn(dialog, kLog);
            return shown.contains(QStringLiteral("Deleted : "));
        },
        std::chrono::seconds(30)))
        << "while the repository holds the check-in, the window's log shows \"" << shown.toStdString()
        << "\"";
    held.Release();

    // Once the work is done, OK (the only button left) closes the dialog.
    ASSERT_TRUE(WaitPumping([&] { return repo_->Head() == 2; })) << "the removal was not checked in";
    ASSERT_TRUE(
        WaitPumping([&] { return TextIn(dialog, kLog).contains(QStringLiteral("Closing project")); }));
    ASSERT_NO_FATAL_FAILURE(qttest::ClickIn(dialog, IDOK));
    EXPECT_EQ(svn_->Run({"ls", repo_->Url("project/d")}), "");
}

} // namespace
