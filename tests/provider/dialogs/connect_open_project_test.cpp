// SccOpenProject on a folder that is no working copy of a repository that cannot be reached, end
// to end through the host: the connect dialog checks the URL that fails and one that answers,
// creates a repository and a module, and the project is checked out where the person chose. And
// the URL the working-copy walk gives the dialog, decoded.
#include "provider/dialogs/connect_dlg.h"
#include "provider/dialogs/dialogs.h"
#include "tests/support/host/host_server_fixture.h"
#include "tests/support/provider/project_fixture.h"

#include <filesystem>
#include <optional>

namespace {

using providertest::DriverScope;

testui::Script& ExpectText(testui::Script& script, int id, std::string text) {
    return script.Expect([id, text](const ui::WindowState& shown) { return shown.Find(id)->text == text; },
                         "control " + std::to_string(id) + " shows \"" + text + "\"");
}

class ConnectOpenProjectTest : public providertest::HostProjectTest {
protected:
    void SetUp() override {
        providertest::HostProjectTest::SetUp();
        driver_.emplace();
    }
    void TearDown() override {
        providertest::HostProjectTest::TearDown();
        driver_.reset();
    }
    testui::HeadlessDriver& driver() { return driver_->driver(); }

private:
    std::optional<DriverScope> driver_;
};

TEST_F(ConnectOpenProjectTest, ANewRepositoryMadeInTheConnectDialogIsWhereTheProjectIsCheckedOut) {
    repo().Import({{"trunk/a.txt", "a\n"}});
    const std::string nowhere = "file://" + Path("nowhere").string();
    const std::filesystem::path created = Path("new repo");
    const std::string createdUrl = "file://" + created.string();
    const std::filesystem::path local = Path("work/app");

    testui::Script script;
    // The project's URL as the environment gave it, which does not answer.
    ExpectText(script, IDC_CONNECT_URL, nowhere + "/app");
    script.SetText(IDC_CONNECT_URL, nowhere).Click(IDC_CONNECT_URL_CHECK);
    script.Expect(
        [](const ui::WindowState& shown) {
            const std::string status = shown.Find(IDC_CONNECT_URL_STATUS)->text;
            return !status.empty() && status != "The SVNURL is OK";
        },
        "the status gives the reason");
    script.SetText(IDC_CONNECT_URL, repo().Url()).Click(IDC_CONNECT_URL_CHECK);
    ExpectText(script, IDC_CONNECT_URL_STATUS, "The SVNURL is OK");
    // Then a repository of its own, and the module in it.
    script.SetText(IDC_CONNECT_URL, created.string()).Click(IDC_CONNECT_URL_CREATE);
    ExpectText(script, IDC_CONNECT_URL_STATUS, "Repository successfully created");
    ExpectText(script, IDC_CONNECT_URL, createdUrl);
    script.SetText(IDC_CONNECT_MODULE, "app").Click(IDC_CONNECT_MODULE_CREATE);
    ExpectText(script, IDC_CONNECT_MODULE_STATUS, "Module successfully created");
    script.Click(IDOK);
    driver().OnDialog(IDD_CONNECT, script);
    driver().OnEveryDialog(1036, testui::Script().SetText(1121, "The project's module").Click(IDOK));
    driver().AnswerBox(testui::BoxAnswer::Press(IDYES).Containing("Specified local folder does not exist."));

    ASSERT_EQ(env().Initialize("Zarnik Test Host").result, SCC_OK);
    host::OpenProjectResult opened =
        env().OpenProject({"ann", "app", local.string(), nowhere + "|user:ann"}, host::Comment::None(), 0);
    ASSERT_EQ(opened.result, SCC_OK);
    EXPECT_EQ(opened.texts.projName, "app");
    EXPECT_EQ(opened.texts.auxPath.rfind(createdUrl + "|user:ann|rev:", 0), 0u) << opened.texts.auxPath;
    EXPECT_EQ(driver().LastDialog(IDD_CONNECT).result, IDOK);

    // svn sees the folder as a working copy of the new module.
    EXPECT_EQ(svn().Run({"info", "--show-item", "url", local.string()}),
              testsupport::JoinUrl(testsupport::FileUrl(created), "app") + "\n");
    EXPECT_EQ(svn().Run({"ls", testsupport::FileUrl(created)}), "app/\n");
    EXPECT_EQ(env().CloseProject(), SCC_OK);
}

// The walk that brings a folder into the project's working copy gives the dialog the URL it
// reached, decoded, as a person reads it.
class WalkConnectTest : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        InstallDialogsPart();
        driver_.emplace();
    }
    void TearDown() override {
        SessionTest::TearDown();
        driver_.reset();
    }
    testui::HeadlessDriver& driver() { return driver_->driver(); }

private:
    std::optional<DriverScope> driver_;
};

TEST_F(WalkConnectTest, AFolderTheRepositoryLacksShowsTheConnectDialogWithTheUrlDecoded) {
    testsupport::Svn svn(sandbox());
    testsupport::Repository repo = testsupport::Repository::Create(svn, Path("repo"));
    repo.Import({{"with blank/proj/a.txt", "a\n"}});
    testsupport::WorkingCopy wc = repo.Checkout(Path("wc"), "with blank/proj");
    std::filesystem::create_directories(wc.Path("new dir"));
    const std::string readable = "file://" + Path("repo").string() + "/with blank/proj";

    testui::Script script;
    ExpectText(script, IDC_CONNECT_URL, readable);
    ExpectText(script, IDC_CONNECT_LOCAL_PATH, wc.Path("new dir").string());
    script.Click(IDCANCEL);
    driver().OnDialog(IDD_CONNECT, script);

    COrbelCvs& session = NewSession();
    session.SetProject(wc.Root().c_str(), repo.Url().c_str());
    session.BeginCall();
    EXPECT_FALSE(session.GetFolder(wc.Path("new dir").c_str(), false));
    session.EndCall();
    EXPECT_EQ(GetLastErrorText(), "Operation canceled by user");
    EXPECT_EQ(driver().LastDialog(IDD_CONNECT).result, IDCANCEL);
}

TEST_F(WalkConnectTest, ALocalNameWithAPercentSignNamesTheRepositoryFolderOfThatName) {
    testsupport::Svn svn(sandbox());
    testsupport::Repository repo = testsupport::Repository::Create(svn, Path("repo"));
    repo.Import({{"my proj/a.txt", "a\n"}, {"my proj/100%20done/x.txt", "x\n"}});
    const std::filesystem::path root = Path("wc");
    svn.Run({"checkout", "--depth", "files", repo.Url("my proj"), root.string()});
    // The folder is on the disk but not yet in the working copy: no dialog is needed to bring it in.
    std::filesystem::create_directories(root / "100%20done");

    COrbelCvs& session = NewSession();
    session.SetProject(root.c_str(), repo.Url().c_str());
    session.BeginCall();
    EXPECT_TRUE(session.GetFolder((root / "100%20done").c_str(), false)) << GetLastErrorText();
    session.EndCall();
    EXPECT_TRUE(std::filesystem::exists(root / "100%20done/x.txt"));
    EXPECT_EQ(svn.Run({"info", "--show-item", "url", (root / "100%20done").string()}),
              testsupport::JoinUrl(repo.Url("my proj"), "100%20done") + "\n");
}

} // namespace
