// Working-copy preparation on real folders: a check-out into place that keeps local files, a
// folder joining its parent's working copy, and failures that leave the disk as it was.
#include "tests/provider/session/wcprep_fixture.h"

#include "provider/session/url_text.h"
#include "provider/session/wc_prepare.h"

#include <algorithm>

namespace {

using wcpreptest::WcPrep;

// The empty status means that nothing is missing, changed or unversioned, and the root reported
// for sub shows that it belongs to the same working copy.
TEST_F(WcPrep, AnEmptyFolderBecomesAWorkingCopyOfTheWholeTree) {
    const auto folder = Path("fresh");
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(session().PrepareWorkingCopy(url().c_str(), folder.c_str())) << GetLastErrorText();
    EXPECT_EQ(WcRoot(folder), folder.string());
    EXPECT_EQ(SvnUrl(folder), url());
    EXPECT_EQ(SvnStatus(folder), "");
    EXPECT_EQ(ReadFile(folder / "sub/c.txt"), "c\n");
    EXPECT_EQ(WcRoot(folder / "sub"), folder.string());
    EXPECT_TRUE(session().IsControlled(folder.c_str()));
}

// Three kinds of file meet here: a.txt is on disk and in the repository, so the local text stays
// and shows as modified; notes.txt and sub/own.txt are only on disk and stay unversioned; b.txt is
// only in the repository and is brought in.
TEST_F(WcPrep, LocalFilesAreKeptAndNothingElseIsTouched) {
    const auto folder = Path("local");
    WriteFile(folder / "a.txt", "mine\n");
    WriteFile(folder / "notes.txt", "n\n");
    WriteFile(folder / "sub/own.txt", "o\n");
    ASSERT_TRUE(session().PrepareWorkingCopy(url().c_str(), folder.c_str())) << GetLastErrorText();

    EXPECT_EQ(ReadFile(folder / "a.txt"), "mine\n");
    EXPECT_EQ(ReadFile(folder / "notes.txt"), "n\n");
    EXPECT_EQ(ReadFile(folder / "sub/own.txt"), "o\n");
    EXPECT_EQ(ReadFile(folder / "b.txt"), "b\n");
    // One working copy: one administrative folder, at the root.
    EXPECT_EQ(WcRoot(folder / "sub"), folder.string());
    EXPECT_TRUE(NestedAdminFolders(folder).empty());
    const std::string status = SvnStatus(folder);
    // svn status prints seven columns and a blank before the path, so this exact spacing also says
    // that no other column is set.
    EXPECT_NE(status.find("M       " + (folder / "a.txt").string()), std::string::npos) << status;
    EXPECT_NE(status.find("?       " + (folder / "notes.txt").string()), std::string::npos) << status;
    EXPECT_NE(status.find("?       " + (folder / "sub/own.txt").string()), std::string::npos) << status;
}

// The import goes straight to the repository, so the working copy does not know extra yet. The URL
// asked for is the one that the folder's place in the working copy stands for, which is why it can
// join instead of getting an administrative folder of its own.
TEST_F(WcPrep, ASubFolderJoinsItsParentsWorkingCopy) {
    repo().Import({{"extra/deep/d.txt", "d\n"}, {"extra/e.txt", "e\n"}});
    const auto folder = wc().Path("extra");
    WriteFile(folder / "e.txt", "local e\n");
    WriteFile(folder / "mine.txt", "m\n");
    ASSERT_TRUE(session().PrepareWorkingCopy((url() + "/extra").c_str(), folder.c_str()))
        << GetLastErrorText();

    EXPECT_EQ(WcRoot(folder / "deep"), wc().Root().string());
    EXPECT_EQ(ReadFile(folder / "deep/d.txt"), "d\n");
    EXPECT_EQ(ReadFile(folder / "e.txt"), "local e\n");
    EXPECT_EQ(ReadFile(folder / "mine.txt"), "m\n");
    EXPECT_TRUE(NestedAdminFolders(wc().Root()).empty());
    const std::string status = SvnStatus(wc().Root());
    EXPECT_NE(status.find("M       " + (folder / "e.txt").string()), std::string::npos) << status;
    EXPECT_NE(status.find("?       " + (folder / "mine.txt").string()), std::string::npos) << status;
}

// By its place the folder other would stand for other in the repository, but sub is asked for.
// Joining would give the wrong content and a check-out would nest, so the call refuses and its
// message points to svn:externals.
TEST_F(WcPrep, AnotherLocationIsNeverNestedInsideAWorkingCopy) {
    const auto folder = wc().Path("other");
    WriteFile(folder / "keep.txt", "k\n");
    EXPECT_FALSE(session().PrepareWorkingCopy((url() + "/sub").c_str(), folder.c_str()));
    EXPECT_NE(GetLastErrorText().Find("svn:externals"), -1) << GetLastErrorText();
    EXPECT_EQ(ReadFile(folder / "keep.txt"), "k\n");
    EXPECT_TRUE(NestedAdminFolders(wc().Root()).empty());

    // A folder the call made for itself goes again; nothing else does.
    const auto made = wc().Path("made/below");
    EXPECT_FALSE(session().PrepareWorkingCopy((url() + "/sub").c_str(), made.c_str()));
    // Neither made nor made/below existed before, so the outer folder has to go as well, not just
    // the last one.
    EXPECT_FALSE(std::filesystem::exists(wc().Path("made")));
    EXPECT_TRUE(std::filesystem::exists(wc().Root()));
}

TEST_F(WcPrep, AFailedCheckOutLeavesAnExistingFolderAsItWas) {
    const auto folder = Path("kept");
    WriteFile(folder / "x.txt", "x\n");
    // The URL names nothing in the repository, so the failure comes from the check-out itself,
    // with the target folder already there.
    EXPECT_FALSE(session().PrepareWorkingCopy((url() + "/no-such").c_str(), folder.c_str()));
    // A position of 0 means that the message starts with this text; the code after it is left
    // open.
    EXPECT_EQ(GetLastErrorText().Find("COM.Vexor.Error, HRESULT=0x"), 0) << GetLastErrorText();
    EXPECT_EQ(ReadFile(folder / "x.txt"), "x\n");
    // An empty root means that no administrative folder was left behind by the failed attempt.
    EXPECT_EQ(WcRoot(folder), "");

    const auto made = Path("new/deeper");
    EXPECT_FALSE(session().PrepareWorkingCopy((url() + "/no-such").c_str(), made.c_str()));
    EXPECT_FALSE(std::filesystem::exists(Path("new")));
}

// A plain file stands where a parent folder is needed, so making the folder fails before any
// check-out. The message carries the full path, and the file in the way is not replaced.
TEST_F(WcPrep, AFolderThatCannotBeMadeFailsWithItsPath) {
    WriteFile(Path("plain"), "file\n");
    const auto folder = Path("plain") / "under";
    EXPECT_FALSE(session().PrepareWorkingCopy(url().c_str(), folder.c_str()));
    EXPECT_EQ(GetLastErrorText(), CStr("Cannot create local directory:") + folder.c_str());
    EXPECT_EQ(ReadFile(Path("plain")), "file\n");
}

// The same URL over its own working copy succeeds without reverting a.txt, so a caller may repeat
// the preparation.
TEST_F(WcPrep, PreparingAWorkingCopyAgainKeepsItsLocalChanges) {
    wc().Write("a.txt", "changed\n");
    ASSERT_TRUE(session().PrepareWorkingCopy(url().c_str(), wc().Root().c_str())) << GetLastErrorText();
    EXPECT_EQ(ReadFile(wc().Path("a.txt")), "changed\n");
    EXPECT_EQ(WcRoot(wc().Root()), wc().Root().string());

    // Another URL over an existing working copy is refused, and the working copy stays.
    EXPECT_FALSE(session().PrepareWorkingCopy((url() + "/sub").c_str(), wc().Root().c_str()));
    EXPECT_EQ(SvnUrl(wc().Root()), url());
    EXPECT_EQ(ReadFile(wc().Path("a.txt")), "changed\n");
}

TEST_F(WcPrep, AUrlTypedAsAPathOrWithBackslashesIsNormalisedFirst) {
    std::string backslashed = repo().Path().string();
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    const struct {
        const char* name;
        std::string typed;
    } cases[] = {
        {"local-path", repo().Path().string()},
        {"backslashes", "file:\\\\" + backslashed},
        {"trailing-separator", url() + "\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // A folder for each spelling, so that every case is a fresh check-out and not a repeat
        // over the one before.
        const auto folder = Path(c.name);
        ASSERT_TRUE(session().PrepareWorkingCopy(c.typed.c_str(), folder.c_str())) << GetLastErrorText();
        EXPECT_EQ(WcRoot(folder), folder.string());
        // Whatever was typed, the working copy records the one normal URL.
        EXPECT_EQ(SvnUrl(folder), url());
        EXPECT_EQ(ReadFile(folder / "sub/c.txt"), "c\n");
    }
}

// Escapes are decoded before comparing, so %20 equals a space and %41 equals A. Letter case still
// counts, and a URL that merely begins with the other, as trunk2 does with trunk, is a different
// one.
TEST(SameUrl, EscapesAndATrailingSlashDoNotMatter) {
    EXPECT_TRUE(SameUrl("file:///w/a%20b", "file:///w/a b/"));
    EXPECT_TRUE(SameUrl("svn://h/r/%41", "svn://h/r/A"));
    EXPECT_FALSE(SameUrl("svn://h/r/trunk", "svn://h/r/Trunk"));
    EXPECT_FALSE(SameUrl("svn://h/r/trunk", "svn://h/r/trunk2"));
    // A percent sign without two hex digits after it is plain text and stays: nothing follows it
    // in "100%", zz is not hex, and %4 has one digit only.
    EXPECT_EQ(DecodedUrl("100%"), "100%");
    EXPECT_EQ(DecodedUrl("%zz%4"), "%zz%4");
}

} // namespace
