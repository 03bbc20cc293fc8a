// The logon component's authentication contexts, used by clients against svnserve.
#include "components/components.h"
#include "components/logon/logon.h"
#include "components/vexor/vexor.h"
#include "tests/support/components/libsvn_process.h"
#include "tests/support/gpg_agent.h"
#include "tests/support/testsupport.h"

#include "tests/support/components/error_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using componentstest::TakeErrorText;

class LogonTest : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(com::CoInitialize(nullptr)));
        ASSERT_TRUE(components::Registered());
        ASSERT_TRUE(SUCCEEDED(logon.CreateInstance(CLSID_VexorLogon)));
        ASSERT_TRUE(SUCCEEDED(client.CreateInstance(CLSID_VexorClient)));
    }
    void TearDown() override {
        client = nullptr;
        logon = nullptr;
        com::CoUninitialize();
    }

    IVexorLogon2Ptr logon;
    IVexorClientPtr client;
};

TEST_F(LogonTest, AContextWithAUserAndPasswordLetsAClientReachAServer) {
    testsupport::Svn svn(sandbox());
    auto repo = testsupport::Repository::Create(svn, Path("repo"), {testsupport::Layout::Standard});
    testsupport::SvnServe server(
        repo, testsupport::SvnServeConfig{{{"alice", "Alice-Secret-1"}}, testsupport::AnonAccess::None});
    com::_bstr_t url(server.Url("trunk"));

    // Without credentials the server refuses.
    EXPECT_TRUE(FAILED(client->CheckUrl(url, com::_bstr_t("HEAD"))));
    TakeErrorText();

    LONG id = 0;
    ASSERT_TRUE(SUCCEEDED(client->AttachAuthContext(0, &id))) << TakeErrorText();
    EXPECT_NE(id, 0);
    ASSERT_TRUE(SUCCEEDED(logon->LogonUser(id, com::_bstr_t("alice"), com::_bstr_t("Alice-Secret-1"))));
    ASSERT_TRUE(SUCCEEDED(client->CheckUrl(url, com::_bstr_t("HEAD")))) << TakeErrorText();

    // A second client attaches the same context by its id; the user is the commit author.
    IVexorClientPtr second;
    ASSERT_TRUE(SUCCEEDED(second.CreateInstance(CLSID_VexorClient)));
    LONG again = 0;
    ASSERT_TRUE(SUCCEEDED(second->AttachAuthContext(id, &again))) << TakeErrorText();
    EXPECT_EQ(again, id);
    IVexorStringListPtr list;
    ASSERT_TRUE(SUCCEEDED(list.CreateInstance(CLSID_VexorStringList)));
    list->Add(com::_bstr_t(server.Url("trunk/made")));
    ASSERT_TRUE(SUCCEEDED(second->MakeDir(list, com::_bstr_t("by alice")))) << TakeErrorText();
    EXPECT_EQ(svn.InfoItem(repo.Url("trunk/made"), "last-changed-author"), "alice");

    // Released: no client can attach it, and the clients that had it get no credentials from it.
    ASSERT_TRUE(SUCCEEDED(logon->ReleaseContext(id)));
    LONG none = 0;
    EXPECT_TRUE(FAILED(client->AttachAuthContext(id, &none)));
    std::string text = TakeErrorText();
    EXPECT_NE(text.find("does not exist"), std::string::npos) << text;
    EXPECT_TRUE(FAILED(second->CheckUrl(url, com::_bstr_t("HEAD"))));
    TakeErrorText();
}

// Every file of the folder that holds text.
bool AnyFileHolds(const std::filesystem::path& folder, const std::string& text) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && testsupport::ReadFile(entry.path()).find(text) != std::string::npos)
            return true;
    return false;
}

// The user's own svn client keeps the user name in its cache and the password in gpg-agent; the
// client component reads them as svn does, and stores nothing.
TEST_F(LogonTest, APasswordThatSvnKeepsInGpgAgentLetsAClientReachAServer) {
    if (!testsupport::GpgAgent::Installed())
        GTEST_SKIP() << "gpg-agent is not installed";
    const std::string password = "Alice-Secret-2";
    testsupport::Svn svn(sandbox());
    auto repo = testsupport::Repository::Create(svn, Path("repo"), {testsupport::Layout::Standard});
    testsupport::SvnServe server(
        repo, testsupport::SvnServeConfig{{{"alice", password}}, testsupport::AnonAccess::None});
    testsupport::GpgAgent agent(Path("gnupg"));
    sandbox().Env().Set("GPG_AGENT_INFO", agent.AgentInfo());
    const std::filesystem::path userConfig = sandbox().Home() / ".subversion";
    auto setStores = [&](const std::string& stores) {
        testsupport::WriteFile(userConfig / "config", "[auth]\npassword-stores = " + stores + "\n");
    };
    auto userSvn = [&](std::vector<std::string> extra) {
        std::vector<std::string> argv{
            "svn", "info", "--non-interactive", "--config-dir", userConfig.string(), server.Url("trunk")};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return testsupport::RunProgram(argv);
    };
    setStores("gpg-agent");
    ASSERT_TRUE(userSvn({"--username", "alice", "--password", password}).Ok());
    // svn keeps the user name and where the password is, under the realm's cache id; the agent
    // gets the password under that id once the user types it at its prompt.
    const std::filesystem::path simple = userConfig / "auth" / "svn.simple";
    std::vector<std::filesystem::path> cached;
    for (const auto& entry : std::filesystem::directory_iterator(simple))
        cached.push_back(entry.path());
    ASSERT_EQ(cached.size(), 1u);
    ASSERT_NE(testsupport::ReadFile(cached[0]).find("gpg-agent"), std::string::npos);
    ASSERT_FALSE(AnyFileHolds(userConfig, password));
    const std::string cachedText = testsupport::ReadFile(cached[0]);
    agent.Preset(cached[0].filename().string(), password);
    ASSERT_TRUE(userSvn({}).Ok()) << "svn itself reads the password from gpg-agent";

    struct Row {
        const char* stores;
        bool reaches;
    } rows[] = {{"gpg-agent", true}, {"gpg-agent,gnome-keyring,kwallet", true}, {"", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("password-stores = ") + row.stores);
        setStores(row.stores);
        EXPECT_EQ(userSvn({}).Ok(), row.reaches);
        IVexorClientPtr fresh;
        ASSERT_TRUE(SUCCEEDED(fresh.CreateInstance(CLSID_VexorClient)));
        const HRESULT hr = fresh->CheckUrl(com::_bstr_t(server.Url("trunk").c_str()), com::_bstr_t("HEAD"));
        EXPECT_EQ(SUCCEEDED(hr), row.reaches) << TakeErrorText();
        TakeErrorText();
    }
    // Through a context of the default user, as a project opens one.
    setStores("gpg-agent");
    IVexorClientPtr withContext;
    ASSERT_TRUE(SUCCEEDED(withContext.CreateInstance(CLSID_VexorClient)));
    LONG id = 0;
    ASSERT_TRUE(SUCCEEDED(withContext->AttachAuthContext(0, &id))) << TakeErrorText();
    ASSERT_TRUE(SUCCEEDED(logon->LogonDefaultUser(id)));
    IVexorStringListPtr list;
    ASSERT_TRUE(SUCCEEDED(list.CreateInstance(CLSID_VexorStringList)));
    list->Add(com::_bstr_t(server.Url("trunk/made").c_str()));
    ASSERT_TRUE(SUCCEEDED(withContext->MakeDir(list, com::_bstr_t("by alice")))) << TakeErrorText();
    EXPECT_EQ(svn.InfoItem(repo.Url("trunk/made"), "last-changed-author"), "alice");
    EXPECT_TRUE(SUCCEEDED(logon->ReleaseContext(id)));
    // Nothing was stored: the cache is as svn left it, and no password is on the disk.
    cached.clear();
    for (const auto& entry : std::filesystem::directory_iterator(simple))
        cached.push_back(entry.path());
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(testsupport::ReadFile(cached[0]), cachedText);
    EXPECT_FALSE(AnyFileHolds(userConfig, password));
}

TEST_F(LogonTest, ContextsHaveFreshIdsAndUnknownIdsAreRefused) {
    LONG a = 0, b = 0;
    ASSERT_TRUE(SUCCEEDED(client->AttachAuthContext(0, &a)));
    ASSERT_TRUE(SUCCEEDED(client->AttachAuthContext(0, &b)));
    EXPECT_NE(a, b);
    EXPECT_TRUE(SUCCEEDED(logon->LogonDefaultUser(a)));
    EXPECT_TRUE(SUCCEEDED(logon->ReleaseContext(a)));
    EXPECT_TRUE(FAILED(logon->ReleaseContext(a)));
    EXPECT_NE(TakeErrorText().find("does not exist"), std::string::npos);
    EXPECT_TRUE(FAILED(logon->LogonDefaultUser(a)));
    TakeErrorText();
    EXPECT_TRUE(FAILED(logon->LogonUser(b, com::_bstr_t(""), com::_bstr_t("x"))));
    EXPECT_NE(TakeErrorText().find("user name"), std::string::npos);
    LONG out = 0;
    EXPECT_TRUE(FAILED(client->AttachAuthContext(987654, &out)));
    EXPECT_EQ(out, 0);
    TakeErrorText();
    EXPECT_TRUE(SUCCEEDED(logon->ReleaseContext(b)));
}

} // namespace
