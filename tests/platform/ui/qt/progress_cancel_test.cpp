// On a desktop with a window manager, a get of 3,000 files a colleague changed, through the provider
// loaded as an environment loads it: once the update is under way the person presses the progress
// window's Cancel and answers the box that says so; the working copy keeps no lock, nor loses the
// person's edit, and the next get brings the rest.
#include "tests/platform/ui/qt/wm_display.h"

#include "host/environment.h"
#include "host/provider.h"
#include "tests/support/host/host_project_fixture.h"
#include "tests/support/host/provider_sandbox.h"
#include "tests/support/host/recorded.h"
#include "tests/support/host/user_settings.h"
#include "tests/support/loaded_revision.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <future>
#include <sstream>

namespace {

using providertest::Ended;
using providertest::WaitPumping;
using ui::qt::DialogWindow;
using ui::qt::GuiThread;

constexpr int kFiles = 3000;
constexpr UINT kProgressWindow = 1004;
// Updated files the output shows before the person presses Cancel.
constexpr size_t kUnderWay = 100;

std::string File(int i) {
    return "big/f" + std::to_string(i) + ".txt";
}

// The text of the message box that shows, after its OK was pressed; empty when none showed in time.
std::string PressOkOnTheBox() {
    std::string text;
    bool pressed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
    while (!pressed && std::chrono::steady_clock::now() < deadline) {
        GuiThread::Call([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box == nullptr || !box->isVisible())
                    continue;
                text = box->windowTitle().toStdString() + ": " + box->text().toStdString();
                auto* ok = box->findChild<QPushButton*>(QStringLiteral("button-%1").arg(IDOK));
                if (ok != nullptr) {
                    QTest::mouseClick(ok, Qt::LeftButton);
                    pressed = true;
                }
            }
        });
        if (!pressed)
            WaitPumping([] { return false; }, std::chrono::milliseconds(20));
    }
    return pressed ? text : std::string();
}

using ProgressCancelTest = qttest::DesktopTest;

TEST_F(ProgressCancelTest, CancelOfAGetOfThousandsOfFilesLeavesNoLockAndTheNextGetBringsTheRest) {
    StartDesktop(1280, 800);
    if (IsSkipped() || HasFatalFailure())
        return;
    testsupport::Svn svn(sandbox_);
    testsupport::Repository repo = testsupport::Repository::Create(svn, sandbox_.Path("repo"));
    testsupport::Tree before{{"project/mine.txt", "mine\n"}};
    testsupport::Tree after;
    for (int i = 0; i < kFiles; ++i) {
        before["project/" + File(i)] = "before " + std::to_string(i) + "\n";
        after["project/" + File(i)] = "after " + std::to_string(i) + "\n";
    }
    testsupport::LoadRevision(repo, before, testsupport::LoadAs::Added, "import");
    testsupport::WorkingCopy wc = repo.Checkout(sandbox_.Path("wc"), "project");
    testsupport::LoadRevision(repo, after, testsupport::LoadAs::Changed, "a colleague's change");
    wc.Write("mine.txt", "my edit\n");
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i)
        files.push_back(wc.Path(File(i)).string());
    providertest::WriteSetting("PROGRESS", "SHOWDELAY", "0");

    host::Provider provider(providertest::CopyArtifact("liborbel.so", sandbox_.MakeDir("provider")));
    std::optional<host::Environment> env(std::in_place, provider);
    ASSERT_EQ(env->Initialize("Zarnik Test Host").result, SCC_OK);
    ASSERT_EQ(env->OpenProject({"tester", "project", wc.Root().string(), repo.Url("project")},
                               host::Comment::None(), 0)
                  .result,
              SCC_OK);

    const size_t from = env->recorder().RecordCount();
    auto call = std::async(std::launch::async, [&] { return env->Get(files, 0); });
    const providertest::PumpedUntilEnded<SCCRTN> callEnds(call);
    const HWND progress = scope_->WaitForWindow(kProgressWindow);
    ASSERT_NE(progress, nullptr) << "the progress window did not show";
    size_t reached = 0;
    ASSERT_TRUE(WaitPumping([&] {
        reached = 0;
        for (const host::OutputLine& line : providertest::Recorded<host::OutputLine>(env->recorder(), from))
            reached += line.text.rfind("Updated :", 0) == 0 ? 1 : 0;
        return reached >= kUnderWay || Ended(call);
    }));
    ASSERT_FALSE(Ended(call)) << "the get ended before the person could cancel it";
    qttest::OnWindow(progress, [](DialogWindow& window) {
        QWidget* cancel = qttest::ControlWidget(window, IDCANCEL);
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    const std::string box = PressOkOnTheBox();
    EXPECT_NE(box.find("The operation was cancelled"), std::string::npos) << box;
    EXPECT_EQ(box.find("locked"), std::string::npos) << box;
    ASSERT_TRUE(WaitPumping([&] { return Ended(call); }));
    EXPECT_EQ(call.get(), SCC_E_NONSPECIFICERROR);

    std::istringstream lines(wc.Status());
    for (std::string line; std::getline(lines, line);)
        EXPECT_FALSE(line.size() > 2 && line[2] == 'L') << "locked: " << line;
    EXPECT_EQ(wc.Read("mine.txt"), "my edit\n");

    auto next = std::async(std::launch::async, [&] { return env->Get(files, 0); });
    const providertest::PumpedUntilEnded<SCCRTN> nextEnds(next);
    ASSERT_TRUE(WaitPumping([&] { return Ended(next); }, std::chrono::minutes(4)));
    EXPECT_EQ(next.get(), SCC_OK);
    EXPECT_EQ(wc.Status(), "M       " + wc.Path("mine.txt").string() + "\n");
    EXPECT_EQ(wc.Status({}, {"-u"}).find('*'), std::string::npos) << "out of date after the next get";
    EXPECT_EQ(wc.Read(File(kFiles - 1)), "after " + std::to_string(kFiles - 1) + "\n");
    env.reset();
}

} // namespace
