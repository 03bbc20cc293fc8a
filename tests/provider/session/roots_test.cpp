// Working-copy roots: the folder a path shares with the project (by path segments), the walk that
// brings a nested folder into the project's working copy, svn:externals in the older form and the
// tag list.
#include "tests/provider/session/wcprep_fixture.h"

#include "provider/core/settings.h"
#include "provider/session/externals.h"
#include "provider/session/wc_roots.h"

// Found by the comparisons of std::vector, which look in ExternalDef's own namespace.
bool operator==(const ExternalDef& a, const ExternalDef& b) {
    return a.Dir == b.Dir && a.Revision == b.Revision && a.Url == b.Url;
}

namespace {

using wcpreptest::WcPrep;

struct CommonCase {
    const char* target;
    const char* project;
    // Cut from the target, so it keeps the target's spelling: /w\app stays that way although the
    // project has /w/app. It is empty when not even the first segment is shared.
    const char* common;
    // Number of the project's segments below the common folder: /w/app/sub/deeper against
    // /w/app/other/p leaves other and p, so 2. The target's own surplus does not count, as
    // /w/app/x against /w/app gives 0.
    int extra;
};

// A sibling whose name begins with the project folder's name (or the other way round) shares
// only the folder above both.
const CommonCase kCommonCases[] = {
    {"/w/app/x", "/w/application", "/w", 1}, {"/w/application/x", "/w/app", "/w", 1},
    {"/w/app", "/w/app2", "/w", 1},          {"/w/app/x", "/w/app", "/w/app", 0},
    {"/W/APP/x", "/w/app", "", 2}, // folders in another letter case are other folders
    {"/w/app", "/w/app/sub", "/w/app", 1},   {"/w/app/sub/deeper", "/w/app/other/p", "/w/app", 2},
    {"/w\\app\\x", "/w/app", "/w\\app", 0},  {"/other/x", "/w/app", "", 2},
};

TEST(CommonFolder, ComparesWholeSegments) {
    for (const CommonCase& c : kCommonCases) {
        int extra = -1;
        EXPECT_EQ(CommonFolder(c.target, c.project, extra), CStr(c.common))
            << c.target << " vs " << c.project;
        EXPECT_EQ(extra, c.extra) << c.target << " vs " << c.project;
    }
}

struct ExternalsCase {
    const char* value;
    std::vector<ExternalDef> defs;
};

TEST(Externals, TheOlderFormIsRead) {
    // The folder comes first and the URL after it, with -r 12 or -r12 between them. A line without
    // a URL gives no entry, while a surplus word after the URL is passed over. Backslashes in the
    // folder become slashes, and blank lines are skipped.
    const ExternalsCase cases[] = {
        {"lib svn://h/r/lib", {{"lib", "", "svn://h/r/lib"}}},
        {"lib -r 12 svn://h/r/lib", {{"lib", "12", "svn://h/r/lib"}}},
        {"lib -r12 svn://h/r/lib", {{"lib", "12", "svn://h/r/lib"}}},
        {"lib -r 12", {}},
        {"lib -r12", {}},
        {"lib svn://h/r/lib extra", {{"lib", "", "svn://h/r/lib"}}},
        {"lonely", {}},
        {"a b c d e", {}},
        {"third\\party\\x svn://h/r/x\r\n\r\n  other \t svn://h/r/o  \r\n",
         {{"third/party/x", "", "svn://h/r/x"}, {"other", "", "svn://h/r/o"}}},
    };
    for (const ExternalsCase& c : cases)
        EXPECT_EQ(ParseExternals(c.value), c.defs) << c.value;
}

TEST(Tags, TheHighestRevisionOfEachNameAndKindStays) {
    std::vector<TagEntry> tags;
    // Name and kind together form the key. Tag rel-1 at 12 replaces the one at 10, branch rel-1 at
    // 11 stays beside it, and the line at 13 is dropped for its empty name.
    MergeTagLines("10,rel-1,A,tag\r\n12,rel-1,B,tag\r\n11,rel-1,C,branch\r\n13,,x,tag\r\n", tags);
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].Name, "rel-1");
    EXPECT_EQ(tags[0].Revision, 12);
    EXPECT_EQ(tags[0].Url, "B");
    EXPECT_TRUE(tags[0].IsTag);
    EXPECT_EQ(tags[1].Revision, 11);
    EXPECT_EQ(tags[1].Url, "C");
    EXPECT_FALSE(tags[1].IsTag);
}

TEST_F(WcPrep, ANestedFolderJoinsTheProjectsWorkingCopy) {
    repo().Import({{"lib/x/y.txt", "y\n"}});
    const auto nested = wc().Path("lib/x");
    EXPECT_FALSE(session().IsControlled(nested.c_str()));
    ASSERT_TRUE(session().EnsureControlled(nested.c_str(), false, false)) << GetLastErrorText();
    // The root is the project's, and no second administrative folder exists below it, so the
    // folder is part of that working copy and not a checkout of its own.
    EXPECT_EQ(WcRoot(nested), wc().Root().string());
    EXPECT_EQ(ReadFile(nested / "y.txt"), "y\n");
    EXPECT_TRUE(NestedAdminFolders(wc().Root()).empty());
    // A file is in a working copy when its folder is.
    EXPECT_TRUE(session().EnsureControlled((nested / "y.txt").c_str(), false, false));
}

TEST_F(WcPrep, AFolderTheRepositoryLacksIsNotMadeWithoutLeave) {
    const auto unknown = wc().Path("unknown");
    std::filesystem::create_directories(unknown);
    EXPECT_FALSE(session().EnsureControlled(unknown.c_str(), false, false));
    EXPECT_EQ(WcRoot(unknown), "");
    EXPECT_TRUE(std::filesystem::exists(unknown));
    // The answer is remembered for the burst.
    EXPECT_FALSE(session().EnsureControlled(unknown.c_str(), false, false));
}

TEST_F(WcPrep, AnExternalInTheOlderFormIsFoundAndCheckedOutInPlace) {
    repo().Import({{"libsrc/src/a.c", "int a;\n"}});
    // Import returns the revision it makes, so the one before it holds a.c but not yet b.c. If
    // this import made revision 5, the pin would be 4.
    const long pinned = repo().Import({{"b.c", "int b;\n"}}, "libsrc/src") - 1;
    const std::string pin = std::to_string(pinned);
    wc().PropSet("svn:externals", "Lib -r " + pin + " " + url() + "/libsrc\nplain " + url() + "/sub\n");
    const std::string root = wc().Root().string();

    CStr extUrl, revision, spelled, propertyFolder;
    // The question says lib, the definition Lib. The match ignores letter case, the rest of the
    // path is added to the definition's URL, and the spelled path comes back with the definition's
    // Lib.
    ASSERT_TRUE(
        session().FindExternalOf((root + "/lib/src/a.c").c_str(), extUrl, revision, spelled, propertyFolder));
    EXPECT_EQ(extUrl, url() + "/libsrc/src/a.c");
    EXPECT_EQ(revision, pin);
    EXPECT_EQ(propertyFolder, root);
    EXPECT_EQ(spelled, root + "/Lib/src/a.c");

    // True does not mean that an external was found: sub is the folder of no definition, and the
    // empty URL says so. The value from the call above may not survive either.
    ASSERT_TRUE(
        session().FindExternalOf((root + "/sub/c.txt").c_str(), extUrl, revision, spelled, propertyFolder));
    EXPECT_TRUE(extUrl.IsEmpty());

    CStr fetchRevision;
    EXPECT_FALSE(session().GetExternalsRevision((root + "/Lib").c_str(), fetchRevision));
    ASSERT_TRUE(WriteSetting("/SVN/CHECKEXTREV", "1"));
    EXPECT_TRUE(session().GetExternalsRevision((root + "/Lib").c_str(), fetchRevision));
    EXPECT_EQ(fetchRevision, pin);

    // The definition's folder, asked for in another letter case that nothing on disk has, gets a
    // working copy of its own there, at the pinned revision, with the local file kept.
    WriteFile(wc().Path("Lib/local.txt"), "l\n");
    ASSERT_TRUE(session().EnsureControlled((root + "/lib").c_str(), false, true)) << GetLastErrorText();
    EXPECT_EQ(WcRoot(wc().Path("Lib")), root + "/Lib");
    EXPECT_EQ(SvnUrl(wc().Path("Lib")), url() + "/libsrc");
    EXPECT_EQ(Trim(svn().Run({"info", "--show-item", "revision", wc().Path("Lib").string()})), pin);
    EXPECT_EQ(ReadFile(wc().Path("Lib/local.txt")), "l\n");
    EXPECT_EQ(ReadFile(wc().Path("Lib/src/a.c")), "int a;\n");
    // b.c came one revision after the pin, so its absence proves that the checkout did not take
    // the newest state.
    EXPECT_FALSE(std::filesystem::exists(wc().Path("Lib/src/b.c")));
    // The pin applies to the external alone; afterwards the session's own revision must read HEAD
    // for later calls.
    CStr headRevision;
    session().GetRevision(headRevision);
    EXPECT_EQ(headRevision, "HEAD");
}

TEST_F(WcPrep, FoldersTakeTheSpellingOfTheDefinitionWithoutReplacingAnything) {
    std::filesystem::create_directories(Path("m/a/lib/src"));
    std::filesystem::create_directories(Path("m/a/Other"));
    std::filesystem::create_directories(Path("m/a/other/x"));
    // The segments below the folder given last are respelled, here lib to Lib and src to Src.
    MatchPathCase(Path("m/a/lib/src").c_str(), Path("m/a/Lib/Src").c_str(), Path("m/a").c_str());
    EXPECT_TRUE(std::filesystem::is_directory(Path("m/a/Lib/Src")));
    EXPECT_FALSE(std::filesystem::exists(Path("m/a/lib")));

    // A name already taken stays where it is, and so does the folder that wanted it.
    MatchPathCase(Path("m/a/other/x").c_str(), Path("m/a/Other/x").c_str(), Path("m/a").c_str());
    EXPECT_TRUE(std::filesystem::is_directory(Path("m/a/other/x")));
    EXPECT_TRUE(std::filesystem::is_empty(Path("m/a/Other")));
}

TEST_F(WcPrep, DefinitionsAreReadOncePerBurst) {
    wc().PropSet("svn:externals", "one " + url() + "/sub\n");
    std::vector<ExternalDef> defs;
    ASSERT_TRUE(session().ReadExternals(wc().Root().c_str(), defs));
    ASSERT_EQ(defs.size(), 1u);
    wc().PropSet("svn:externals", "two " + url() + "/sub\n");
    // The property already says two, so getting one proves that the answer was remembered.
    ASSERT_TRUE(session().ReadExternals(wc().Root().c_str(), defs));
    EXPECT_EQ(defs[0].Dir, "one");

    // The remembered definitions have to run out first: the call ends, the session time becomes 0
    // and the clock moves on, so the next BeginCall starts a new burst and the property is read
    // again.
    session().EndCall();
    SetSessionTime("0");
    sessiontest::SessionTest::LetTimePass(win::timeGetTime());
    session().BeginCall();
    ASSERT_TRUE(session().ReadExternals(wc().Root().c_str(), defs));
    EXPECT_EQ(defs[0].Dir, "two");
}

TEST_F(WcPrep, TagsComeFromTheModulesProperty) {
    wc().PropSet("subclipse:tags", "3,rel-1,/tags/rel-1,tag\r\n4,dev,/branches/dev,branch\r\n");
    // GetTags is asked with the repository's URL, so the property has to be committed to be seen.
    wc().Commit("tags");
    // The stale entry must disappear: GetTags replaces the list instead of adding to it, as the
    // size of 2 shows.
    std::vector<TagEntry> tags{{"stale", 1, "x", true}};
    ASSERT_TRUE(session().GetTags(url().c_str(), tags)) << GetLastErrorText();
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0].Name, "rel-1");
    EXPECT_EQ(tags[0].Url, "/tags/rel-1");
    EXPECT_TRUE(tags[0].IsTag);
    EXPECT_EQ(tags[1].Revision, 4);
    EXPECT_FALSE(tags[1].IsTag);

    // A failure empties the list as well, so the two tags from before cannot pass for an answer.
    EXPECT_FALSE(session().GetTags((url() + "/missing").c_str(), tags));
    EXPECT_TRUE(tags.empty());
}

} // namespace
