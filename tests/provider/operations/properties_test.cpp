// Versioned properties of working-copy paths and URLs through the session's client, with the real
// svn client as the oracle.
#include "tests/support/provider/session_fixture.h"

// libsvn's process-wide temporary folder, made once for this test program (an inline variable, so
// another source of the program may include it too).
#include "tests/support/components/libsvn_process.h"

#include <functional>
#include <optional>
#include <string>

namespace {

// The start of the error text after a failed client call. The last test appends the exact code to
// it; the others accept any.
constexpr const char* kClientFailure = "COM.Vexor.Error, HRESULT=0x";

// Each test sets a property through one side, the session or the svn client, and checks it through
// the other where it can. The working copy is a checkout of "project", so P() takes "a.txt" while
// a URL needs "project/a.txt".
class Properties : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        svn_.emplace(sandbox());
        repo_.emplace(testsupport::Repository::Create(*svn_, Path("repo")));
        repo_->Import({{"a.txt", "a\n"}, {"b.txt", "b\n"}, {"folder/c.txt", "c\n"}}, "project");
        wc_.emplace(repo_->Checkout(Path("wc"), "project"));
        session_ = &NewSession();
    }
    void TearDown() override {
        SessionTest::TearDown();
        // Dropped in reverse order of creation: the working copy came from the repository, and the
        // repository from the svn client.
        wc_.reset();
        repo_.reset();
        svn_.reset();
    }

    COrbelCvs& session() { return *session_; }
    const testsupport::WorkingCopy& wc() { return *wc_; }
    const testsupport::Repository& repo() { return *repo_; }
    std::string P(const std::string& rel) { return wc_->Path(rel).string(); }
    // Whether svn sees the property on rel of the working copy.
    bool SvnHas(const std::string& name, const std::string& rel) {
        // An unset property prints nothing to the output. A set one prints at least the line end
        // svn adds, so a property with an empty value still counts as present.
        return wc_->svn().Try({"propget", "--", name, P(rel)}).out.size() > 0;
    }

private:
    std::optional<testsupport::Svn> svn_;
    std::optional<testsupport::Repository> repo_;
    std::optional<testsupport::WorkingCopy> wc_;
    COrbelCvs* session_ = nullptr;
};

TEST_F(Properties, SetReadAndDeleteOnAWorkingCopyFile) {
    ASSERT_TRUE(session().SetProperty(P("a.txt").c_str(), "zarnik:colour", "deep\nblue", false));
    EXPECT_EQ(wc().PropGet("zarnik:colour", "a.txt"), "deep\nblue");

    wc().PropSet("zarnik:shape", "round", "a.txt");
    CStr value;
    // The property was set by svn and not committed: with both revisions empty, a path reads its
    // working-copy value.
    ASSERT_TRUE(session().GetProperty(P("a.txt").c_str(), "zarnik:shape", "", "", false, value));
    EXPECT_EQ(value, "round");

    ASSERT_TRUE(session().DeleteProperty(P("a.txt").c_str(), "zarnik:colour", false));
    EXPECT_FALSE(SvnHas("zarnik:colour", "a.txt"));
    EXPECT_TRUE(SvnHas("zarnik:shape", "a.txt"));
}

TEST_F(Properties, AnUnsetPropertyReadsEmptyAndARejectedPathLeavesTheValue) {
    CStr value = "before";
    ASSERT_TRUE(session().GetProperty(P("a.txt").c_str(), "zarnik:none", "", "", false, value));
    EXPECT_EQ(value, "");

    value = "before";
    SetLastErrorText("");
    // Nothing in the repository has this URL, so the call fails instead of reading empty, and
    // value must keep what it held.
    EXPECT_FALSE(session().GetProperty(repo().Url("project/none.txt").c_str(), "zarnik:none", "", "HEAD",
                                       false, value));
    EXPECT_EQ(value, "before");
    EXPECT_EQ(GetLastErrorText().find(kClientFailure), 0u) << GetLastErrorText();
}

TEST_F(Properties, RecursionReachesTheFilesOfAFolder) {
    // The last argument is the recursion flag: false marks the folder alone, true its files as
    // well.
    ASSERT_TRUE(session().SetProperty(P("folder").c_str(), "zarnik:flat", "1", false));
    EXPECT_TRUE(SvnHas("zarnik:flat", "folder"));
    EXPECT_FALSE(SvnHas("zarnik:flat", "folder/c.txt"));

    ASSERT_TRUE(session().SetProperty(P("folder").c_str(), "zarnik:deep", "1", true));
    EXPECT_TRUE(SvnHas("zarnik:deep", "folder/c.txt"));
    CStr value;
    // The folder and c.txt both carry "1", yet the recursive read gives a single "1", not one per
    // path.
    ASSERT_TRUE(session().GetProperty(P("folder").c_str(), "zarnik:deep", "", "", true, value));
    EXPECT_EQ(value, "1");

    // Removes the property from the folder but leaves it on c.txt, so the recursive delete below
    // has to reach the file although the folder itself no longer has it.
    ASSERT_TRUE(session().DeleteProperty(P("folder").c_str(), "zarnik:deep", false));
    EXPECT_FALSE(SvnHas("zarnik:deep", "folder"));
    EXPECT_TRUE(SvnHas("zarnik:deep", "folder/c.txt"));
    ASSERT_TRUE(session().DeleteProperty(P("folder").c_str(), "zarnik:deep", true));
    EXPECT_FALSE(SvnHas("zarnik:deep", "folder/c.txt"));
}

TEST_F(Properties, SettingNeverForcesWhatSubversionRefuses) {
    // Mixed line ends make svn:eol-style invalid unless forced; neither argument forces it.
    wc().Write("a.txt", "one\r\ntwo\n");
    for (bool recurse : {false, true}) {
        SCOPED_TRACE(recurse);
        // Cleared in each round, so the second cannot pass on the text left by the first.
        SetLastErrorText("");
        EXPECT_FALSE(session().SetProperty(P("a.txt").c_str(), "svn:eol-style", "native", recurse));
        EXPECT_EQ(GetLastErrorText().find(kClientFailure), 0u) << GetLastErrorText();
        // Ties the failure to the mixed line ends rather than to some other client error.
        EXPECT_NE(GetLastErrorText().find("inconsistent newlines"), std::string::npos) << GetLastErrorText();
        EXPECT_FALSE(SvnHas("svn:eol-style", "a.txt"));
    }
}

TEST_F(Properties, RevisionAndPegRevisionGoThroughInThatOrder) {
    wc().PropSet("zarnik:state", "first", "a.txt");
    wc().Commit("first"); // r2
    wc().PropSet("zarnik:state", "second", "a.txt");
    wc().Commit("second"); // r3
    const std::string url = repo().Url("project/a.txt");
    // The file has no property at r1, "first" at r2 and "second" at r3. Revision 2 with peg HEAD
    // gives "first" and revision HEAD with peg 2 gives "second"; swapped arguments would turn both
    // results around. An empty revision follows the peg, so peg 2 alone gives "first".
    struct Case {
        const char* revision;
        const char* peg;
        const char* value;
    } cases[] = {
        {"", "", "second"}, {"2", "HEAD", "first"}, {"HEAD", "2", "second"},
        {"", "2", "first"}, {"1", "3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.revision) + " @" + c.peg);
        // Preset so that the last case, which expects an empty value, shows that the call really
        // wrote it.
        CStr value = "before";
        ASSERT_TRUE(session().GetProperty(url.c_str(), "zarnik:state", c.revision, c.peg, false, value))
            << GetLastErrorText();
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(Properties, TheListOfAPathMergesIntoTheMap) {
    wc().PropSet("zarnik:one", "1", "a.txt");
    wc().PropSet("zarnik:two", "two\nlines", "a.txt");
    wc().PropSet("zarnik:elsewhere", "x", "b.txt");
    // One key the file also has and one it lacks: "old" must become "1" and "kept" must survive. A
    // caller who wants just the path's own properties has to pass an empty map.
    PropertyMap map{{"zarnik:one", "old"}, {"kept", "stays"}};
    ASSERT_TRUE(session().GetProperties(P("a.txt").c_str(), map));
    EXPECT_EQ(map, (PropertyMap{{"kept", "stays"}, {"zarnik:one", "1"}, {"zarnik:two", "two\nlines"}}));

    // A folder's list holds its own properties only, never its files'.
    wc().PropSet("zarnik:inner", "i", "folder/c.txt");
    PropertyMap folder;
    ASSERT_TRUE(session().GetProperties(P("folder").c_str(), folder));
    EXPECT_TRUE(folder.empty());

    // A failed call must not clear or partly fill the map.
    PropertyMap untouched{{"kept", "stays"}};
    SetLastErrorText("");
    EXPECT_FALSE(session().GetProperties(repo().Url("project/none.txt").c_str(), untouched));
    EXPECT_EQ(untouched, (PropertyMap{{"kept", "stays"}}));
    EXPECT_EQ(GetLastErrorText().find(kClientFailure), 0u) << GetLastErrorText();
}

TEST_F(Properties, WithoutAClientEveryOperationFailsWithTheClientText) {
    COrbelCvs bare; // no connection: no client object
    // Named strings, not temporaries: the calls below capture them by reference and run later, in
    // the loop, when the result of a passing P() would be gone.
    const std::string path = P("a.txt");
    const std::string url = repo().Url("project");
    CStr value = "before";
    PropertyMap map{{"kept", "stays"}};
    // Each entry delays its call so that the loop can clear the error text first and name the
    // operation in a failure message. The calls share value and map as their outputs.
    struct Call {
        const char* name;
        std::function<bool()> run;
    } calls[] = {
        {"GetProperty", [&] { return bare.GetProperty(path.c_str(), "n", "", "", false, value); }},
        {"SetProperty", [&] { return bare.SetProperty(path.c_str(), "n", "v", false); }},
        {"DeleteProperty", [&] { return bare.DeleteProperty(path.c_str(), "n", false); }},
        {"GetProperties", [&] { return bare.GetProperties(path.c_str(), map); }},
        {"SetRevisionProperty",
         [&] { return bare.SetRevisionProperty(url.c_str(), "svn:log", "m", "1", true); }},
        {"GetRevisionProperty", [&] { return bare.GetRevisionProperty(url.c_str(), "svn:log", "1", value); }},
        {"GetModuleProperty", [&] { return bare.GetModuleProperty(url.c_str(), "HEAD", value); }},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.name);
        SetLastErrorText("");
        EXPECT_FALSE(call.run());
        // Here the code and the line break after it are fixed too, so every operation must report
        // the same missing-client error.
        EXPECT_EQ(GetLastErrorText().find(std::string(kClientFailure) + "80004003\r\n"), 0u)
            << GetLastErrorText();
    }
    // Checked once after the loop: if any of the getters had touched its output before failing, it
    // would show here.
    EXPECT_EQ(value, "before");
    EXPECT_EQ(map, (PropertyMap{{"kept", "stays"}}));
    EXPECT_FALSE(SvnHas("n", "a.txt"));
}

} // namespace
