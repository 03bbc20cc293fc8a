// Failures: bad input, a server that is gone, a wrong password and the options. Every one is
// an error HRESULT with a description that says what went wrong, and the process goes on.
#include "tests/components/vexor/vexor_fixture.h"

#include <filesystem>

namespace vexortest {
namespace {

namespace fs = std::filesystem;

class ErrorsTest : public VexorTest {
protected:
    void SetUp() override {
        VexorTest::SetUp();
        repo.emplace(MakeRepo());
        repo->Import({{"a.txt", "a\n"}, {"with space/b.txt", "b\n"}}, "trunk");
        wc.emplace(repo->Checkout(Path("wc"), "trunk"));
    }

    std::optional<testsupport::Repository> repo;
    std::optional<testsupport::WorkingCopy> wc;
};

TEST_F(ErrorsTest, BadInputFailsWithAClearDescription) {
    const std::string root = wc->Root().string();
    const std::string url = repo->Url("trunk");
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
        HRESULT hr; // 0: any failure
        const char* words;
    };
    IVexorStatusPtr status;
    IVexorStringListPtr entries;
    com::_bstr_t text;
    LONG kind = 0;
    const Case cases[] = {
        {"null path", [&] { return client->Status(nullptr, F, nullptr, T, F, F, F, &status); }, E_INVALIDARG,
         "no path"},
        {"empty path", [&] { return client->Status(B(""), F, B(""), T, F, F, F, &status); }, E_INVALIDARG,
         "no path"},
        {"relative path", [&] { return client->Status(B("wc/a.txt"), F, B(""), T, F, F, F, &status); },
         E_INVALIDARG, "relative"},
        {"dot-dot path", [&] { return client->Status(B(root + "/../wc"), F, B(""), T, F, F, F, &status); },
         E_INVALIDARG, "\"..\""},
        {"not a working copy",
         [&] { return client->Status(B(sandbox().Root().string()), F, B(""), T, F, F, F, &status); },
         VexorHresultFromSvnError(155007), "not a working copy"},
        {"no out pointer", [&] { return client->Status(B(root), F, B(""), T, F, F, F, nullptr); }, E_POINTER,
         "no place"},
        {"bad revision", [&] { return client->Status(B(root), F, B("yesterday"), T, T, F, F, &status); },
         E_INVALIDARG, "not a revision"},
        {"null list", [&] { return client->Add(nullptr, F, F, F); }, E_POINTER, "no list"},
        {"relative in a list", [&] { return client->Add(List({"x.txt"}), F, F, F); }, E_INVALIDARG,
         "relative"},
        {"url where a path is needed", [&] { return client->Commit(List({url}), B("m"), F, F); },
         E_INVALIDARG, "is a URL"},
        {"mixed urls and paths",
         [&] {
             return client->Lock(List({url + "/a.txt", root + "/a.txt"}), B(""), F);
         },
         E_INVALIDARG, "mixed"},
        {"no scheme", [&] { return client->CheckUrl(B("localhost/repo/trunk"), B("HEAD")); }, E_INVALIDARG,
         "not a URL"},
        {"dot-dot url", [&] { return client->CheckUrl(B(url + "/../trunk"), B("HEAD")); }, E_INVALIDARG,
         "\"..\""},
        {"password in url", [&] { return client->CheckUrl(B("svn://user:secret@127.0.0.1/r"), B("")); },
         E_INVALIDARG, "password"},
        {"url with a space that does not exist",
         [&] { return client->List(B(url + "/no such folder"), B("HEAD"), B("HEAD"), F, &entries); }, 0,
         "no such folder"},
        {"invalid UTF-8",
         [&] { return client->Status(B(root + "/\xff\xfe"), F, B(""), T, F, F, F, &status); }, E_INVALIDARG,
         "UTF-8"},
        {"checkout list of one", [&] { return client->Checkout(List({url}), B(""), B(""), T, F); },
         E_INVALIDARG, "URL and then the local folder"},
        {"unknown option", [&] { return client->SetOption(7, com::_variant_t(true)); }, E_INVALIDARG,
         "no option 7"},
        {"bad admin name", [&] { return client->SetOption(VEXOR_OPTION_ADMIN_DIR, com::_variant_t("svn")); },
         E_INVALIDARG, "\".svn\" or \"_svn\""},
        {"not conflicted",
         [&] {
             com::_bstr_t a, b, c;
             return client->ConflictFiles(B(root + "/a.txt"), a.GetAddress(), b.GetAddress(), c.GetAddress());
         },
         0, "not in a text conflict"},
        {"url from an unversioned path",
         [&] {
             wc->Write("loose.txt", "x");
             return client->UrlFromPath(B(root + "/loose.txt"), text.GetAddress());
         },
         0, "loose.txt"},
        {"kind of a path", [&] { return client->CheckPath(B(root), B(""), &kind); }, E_INVALIDARG,
         "not a URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = Call(c.call());
        EXPECT_TRUE(FAILED(o.hr));
        if (c.hr != 0) {
            EXPECT_EQ(o.hr, c.hr) << o.text;
        }
        EXPECT_NE(o.text.find(c.words), std::string::npos) << o.text;
    }
    // The process and the client go on.
    VEXOR_OK(client->Status(B(root), F, B(""), T, F, F, F, &status));
    // A URL whose folder name holds a blank is accepted and encoded.
    VEXOR_OK(client->List(B(url + "/with space"), B("HEAD"), B("HEAD"), F, &entries));
    EXPECT_EQ(Items(entries), std::vector<std::string>{"b.txt"});
}

TEST_F(ErrorsTest, APasswordInAUrlNeverReachesTheErrorText) {
    const std::string secret = "Hunter-2-Secret";
    const std::string url = "svn://bob:" + secret + "@127.0.0.1/repo";
    const std::string root = wc->Root().string();
    IVexorStatusPtr status;
    com::_bstr_t text;
    const std::pair<const char*, std::function<HRESULT()>> cases[] = {
        {"Status", [&] { return client->Status(B(url), F, B(""), T, F, F, F, &status); }},
        {"Add", [&] { return client->Add(List({url}), F, F, F); }},
        {"Commit", [&] { return client->Commit(List({url}), B("m"), F, F); }},
        {"Checkout folder",
         [&] {
             return client->Checkout(List({repo->Url("trunk"), url}), B(""), B(""), T, F);
         }},
        {"Diff output",
         [&] {
             return client->Diff(B(""), B(root), B(""), B(root), B(""), B(url), B(""), B(""), T, F, F, F);
         }},
        {"CheckUrl", [&] { return client->CheckUrl(B(url), B("")); }},
        {"Move", [&] { return client->Move(List({root + "/a.txt"}), List({url}), F, B("")); }},
        {"Not UTF-8", [&] { return client->CheckUrl(B(url + "/\xff"), B("")); }},
    };
    for (const auto& [name, call] : cases) {
        SCOPED_TRACE(name);
        Outcome o = Call(call());
        EXPECT_FALSE(o.ok());
        EXPECT_FALSE(o.text.empty());
        EXPECT_EQ(o.text.find(secret), std::string::npos) << o.text;
        EXPECT_NE(o.text.find("svn://bob:***@127.0.0.1"), std::string::npos) << o.text;
    }
}

TEST_F(ErrorsTest, TheAdministrativeFolderIsNoTarget) {
    const std::string root = wc->Root().string();
    const std::string admin = root + "/.svn";
    IVexorStatusPtr status;
    const std::pair<const char*, std::function<HRESULT()>> cases[] = {
        {"Delete with force", [&] { return client->Delete(List({admin}), B(""), T); }},
        {"Revert", [&] { return client->Revert(List({admin}), T); }},
        {"Status", [&] { return client->Status(B(admin), T, B(""), T, F, F, F, &status); }},
        {"Checkout into it",
         [&] {
             return client->Checkout(List({repo->Url("trunk"), admin}), B(""), B(""), T, F);
         }},
    };
    for (const auto& [name, call] : cases) {
        SCOPED_TRACE(name);
        Outcome o = Call(call());
        EXPECT_EQ(o.hr, E_INVALIDARG) << o.text;
        EXPECT_NE(o.text.find("reserved name"), std::string::npos) << o.text;
    }
    // The working copy is whole.
    EXPECT_TRUE(fs::is_regular_file(wc->Root() / ".svn" / "wc.db"));
    VEXOR_OK(client->Status(B(root), T, B(""), T, F, F, F, &status));
    EXPECT_EQ(svn().Status(root), "");
}

TEST_F(ErrorsTest, StoppedServerMakesCheckUrlFailWithTheReason) {
    testsupport::SvnServe server(*repo, testsupport::SvnServeConfig{{}, testsupport::AnonAccess::Read});
    VEXOR_OK(client->CheckUrl(B(server.Url("trunk")), B("HEAD")));
    server.Stop();
    Outcome o = Call(client->CheckUrl(B(server.Url("trunk")), B("HEAD")));
    EXPECT_FALSE(o.ok());
    EXPECT_EQ(o.svnCode(), 170013) << o.text; // SVN_ERR_RA_CANNOT_CREATE_SESSION
    EXPECT_NE(o.text.find(server.Url("trunk")), std::string::npos) << o.text;
    server.Start();
    VEXOR_OK(client->CheckUrl(B(server.Url("trunk")), B("HEAD")));
}

TEST_F(ErrorsTest, WrongPasswordFailsWithoutThePasswordInTheText) {
    const std::string good = "Right-Pass-4711";
    const std::string bad = "Wrong-Pass-0815";
    testsupport::SvnServe server(
        *repo, testsupport::SvnServeConfig{{{"alice", good}}, testsupport::AnonAccess::None});
    IVexorLogon2Ptr logon;
    ASSERT_TRUE(SUCCEEDED(logon.CreateInstance(CLSID_VexorLogon)));
    LONG id = 0;
    VEXOR_OK(client->AttachAuthContext(0, &id));
    VEXOR_OK(logon->LogonUser(id, B("alice"), B(bad)));
    Outcome o = Call(client->CheckUrl(B(server.Url("trunk")), B("HEAD")));
    EXPECT_FALSE(o.ok());
    EXPECT_FALSE(o.text.empty());
    EXPECT_EQ(o.text.find(bad), std::string::npos) << o.text;
    EXPECT_EQ(o.text.find(good), std::string::npos) << o.text;

    VEXOR_OK(logon->LogonUser(id, B("alice"), B(good)));
    VEXOR_OK(client->CheckUrl(B(server.Url("trunk")), B("HEAD")));
    // Nothing was stored: the credential cache holds no password.
    for (const auto& entry : fs::recursive_directory_iterator(sandbox().Home()))
        if (entry.is_regular_file()) {
            EXPECT_EQ(testsupport::ReadFile(entry.path()).find(good), std::string::npos) << entry.path();
        }
    VEXOR_OK(logon->ReleaseContext(id));
}

TEST_F(ErrorsTest, OptionsAreAcceptedAndTheAdminNameIsFixedOnceUsed) {
    VEXOR_OK(client->SetOption(VEXOR_OPTION_FIXED, com::_variant_t(true)));
    VEXOR_OK(client->SetOption(VEXOR_OPTION_USER_NAME, com::_variant_t("carol")));
    VEXOR_OK(client->SetOption(VEXOR_OPTION_NO_AUTH_CACHE, com::_variant_t(true)));
    VEXOR_OK(client->SetOption(VEXOR_OPTION_ADMIN_DIR, com::_variant_t(".svn")));
    IVexorStatusPtr status;
    VEXOR_OK(client->Status(B(wc->Root().string()), F, B(""), T, F, F, F, &status));
    Outcome o = Call(client->SetOption(VEXOR_OPTION_ADMIN_DIR, com::_variant_t("_svn")));
    EXPECT_EQ(o.hr, E_INVALIDARG);
    EXPECT_NE(o.text.find("before the first Subversion operation"), std::string::npos) << o.text;

    // The user name is the author of commits over file://.
    wc->Write("a.txt", "changed\n");
    VEXOR_OK(client->Commit(List({wc->Path("a.txt").string()}), B("by carol"), F, F));
    EXPECT_EQ(svn().InfoItem(repo->Url("trunk/a.txt"), "last-changed-author"), "carol");
}

TEST(VexorCodes, SubversionCodesRoundTripThroughHresults) {
    for (int code : {120000, 155007, 160035, 170001, 170013, 200015, 215004, 245002}) {
        HRESULT hr = VexorHresultFromSvnError(code);
        EXPECT_TRUE(FAILED(hr));
        EXPECT_EQ(HRESULT_FACILITY(hr), FACILITY_ITF);
        EXPECT_EQ(VexorSvnErrorFromHresult(hr), code);
    }
    // Codes from the system, and codes of no Subversion category, are plain failures.
    for (int code : {2, 111, 119999, 125100, 400000})
        EXPECT_EQ(VexorHresultFromSvnError(code), E_FAIL) << code;
    for (HRESULT hr : {E_FAIL, E_INVALIDARG, VEXOR_E_PARENT_MISSING, S_OK})
        EXPECT_EQ(VexorSvnErrorFromHresult(hr), 0);
}

// In a process of its own (the name is fixed at the first operation): "_svn" working copies.
TEST_F(ErrorsTest, UnderscoreAdminNameInAFreshProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string url = repo->Url("trunk");
    const fs::path target = Path("underscore");
    EXPECT_EXIT(
        {
            IVexorClient4Ptr fresh;
            if (FAILED(fresh.CreateInstance(CLSID_VexorClient)))
                std::_Exit(2);
            if (FAILED(fresh->SetOption(VEXOR_OPTION_ADMIN_DIR, com::_variant_t("_svn"))))
                std::_Exit(3);
            if (FAILED(fresh->Checkout(List({url, target.string()}), B(""), B(""), T, F)))
                std::_Exit(4);
            IVexorStatusPtr st;
            if (FAILED(fresh->Status(B(target.string()), F, B(""), T, F, F, F, &st)))
                std::_Exit(5);
            bool ok = fs::is_directory(target / "_svn") && !fs::exists(target / ".svn");
            std::_Exit(ok ? 0 : 6);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace vexortest
