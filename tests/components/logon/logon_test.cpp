// The logon component's authentication contexts, used by clients against svnserve.
#include "components/components.h"
#include "components/logon/logon.h"
#include "components/vexor/vexor.h"
#include "tests/support/components/libsvn_process.h"
#include "tests/support/testsupport.h"

#include "tests/support/components/error_text.h"

#include <gtest/gtest.h>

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
