// Names a person types for the advanced get (tags, branches, switch and merge targets) reach the
// repository exactly as typed, and what is recorded of them names what is there; the property save
// on a repository folder checks out that folder alone. The real svn client is the oracle.
#include "provider/core/advanced_get_options.h"
#include "provider/core/ikwscc.h"
#include "provider/session/externals.h"
#include "tests/provider/operations/urls_fixture.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace urlstest {
namespace {

// Names that read differently once escapes are decoded, or that the client escapes itself.
const std::vector<std::string> kTypedNames = {"rel 2%41", "50%20", "100%", "two words", "-lead", "ü"};

std::set<std::string> Lines(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.insert(line);
    }
    return lines;
}

class TypedNamesTest : public UrlSessionTest {
protected:
    void SetUp() override {
        UrlSessionTest::SetUp();
        repo().Import({{"a.txt", "a\n"}, {"sub/b.txt", "b\n"}}, "trunk");
        svn().Run({"mkdir", "-m", "layout", repo().Url("tags"), repo().Url("branches")});
    }
    // A branch of the trunk at branches/<name> (a plain name) whose a.txt then reads content.
    void MakeBranch(const std::string& name, const std::string& content) {
        svn().Run({"copy", "-m", "branch", repo().Url("trunk"), repo().Url("branches/" + name)});
        testsupport::WorkingCopy branch = repo().Checkout(Path("bwc"), "branches/" + name);
        branch.Write("a.txt", content);
        branch.Commit("branch change");
        std::filesystem::remove_all(Path("bwc"));
    }
};

TEST_F(TypedNamesTest, ATagIsMadeAndRecordedUnderExactlyTheNameTyped) {
    COrbelCvs& session = NewSession();
    for (const std::string& name : kTypedNames) {
        SCOPED_TRACE(name);
        CAdvancedGetOptions options = Options(CAdvancedGetOptions::TagOrBranch);
        options.CopySource = "/trunk";
        options.CopyDestination = ("/tags/" + name).c_str();
        options.CurrentModule = "/trunk";
        options.TagName = name.c_str();
        options.CreateTag = 1;
        options.UpdateTagsTracking = 1;
        ASSERT_TRUE(session.Get({}, &options)) << GetLastErrorText();
        EXPECT_EQ(svn().Run({"cat", repo().Url("tags/" + name + "/a.txt")}), "a\n");
    }
    std::set<std::string> expected;
    for (const std::string& name : kTypedNames)
        expected.insert(name + "/");
    EXPECT_EQ(Lines(svn().Run({"list", repo().Url("tags")})), expected);

    // Each recorded path is the tag as the server lists it, and the reader gives it back so.
    const std::set<std::string> recorded =
        Lines(svn().Run({"propget", "--strict", "subclipse:tags", repo().Url("trunk")}));
    std::vector<TagEntry> tags;
    ASSERT_TRUE(session.GetTags(repo().Url("trunk").c_str(), tags));
    ASSERT_EQ(tags.size(), kTypedNames.size());
    for (size_t i = 0; i < kTypedNames.size(); ++i) {
        const std::string& name = kTypedNames[i];
        bool found = false;
        for (const std::string& line : recorded)
            found = found || line.find("," + name + ",/tags/" + name + ",tag") != std::string::npos;
        EXPECT_TRUE(found) << name;
        EXPECT_EQ(tags[i].Name, name);
        EXPECT_EQ(tags[i].Url, "/tags/" + name);
    }
}

TEST_F(TypedNamesTest, ASwitchReachesTheBranchTypedAndNotTheOneItsEscapesWouldName) {
    for (const std::string& name : kTypedNames)
        MakeBranch(name, name + "\n");
    // What "rel 2%41" and "50%20" would become if their "%" started an escape.
    MakeBranch("rel 2A", "decoy\n");
    MakeBranch("50 ", "decoy\n");
    testsupport::WorkingCopy wc = repo().Checkout(Path("wc"), "trunk");
    COrbelCvs& session = NewSession();
    CStr root = "/trunk";
    for (const std::string& name : kTypedNames) {
        SCOPED_TRACE(name);
        CAdvancedGetOptions options = Options(CAdvancedGetOptions::Switch);
        options.RootModule = root;
        options.SwitchPath = ("/branches/" + name).c_str();
        ASSERT_TRUE(session.Get({wc.Path("a.txt").string()}, &options)) << GetLastErrorText();
        EXPECT_EQ(wc.Read("a.txt"), name + "\n");
        EXPECT_EQ(SvnItem(wc.Root().string(), "url"), repo().Url("branches/" + name));
        root = options.SwitchPath;
    }
}

TEST_F(TypedNamesTest, AMergeTakesTheChangeOfTheBranchTyped) {
    const long before = repo().Head();
    MakeBranch("50%41", "percent\n");
    MakeBranch("50A", "decoy\n");
    testsupport::WorkingCopy wc = repo().Checkout(Path("wc"), "trunk");
    COrbelCvs& session = NewSession();
    CAdvancedGetOptions options = Options(CAdvancedGetOptions::Merge);
    options.MergeStartPath = "/branches/50%41";
    options.MergeStartRevision = std::to_string(before + 1).c_str();
    options.MergeEndPath = "/branches/50%41";
    options.MergeEndRevision = "HEAD";
    ASSERT_TRUE(session.Get({wc.Path("a.txt").string()}, &options)) << GetLastErrorText();
    EXPECT_EQ(wc.Read("a.txt"), "percent\n");
}

// The save runs while the repository's pre-commit hook lists what the temporary checkout holds:
// only the folder itself, whatever the module holds.
TEST_F(TypedNamesTest, APropertySaveOnARepositoryFolderChecksOutThatFolderAlone) {
    repo().Import({{"big.bin", std::string(1 << 20, 'x')}, {"lib/c.txt", "c\n"}}, "trunk/more");
    const std::filesystem::path listing = Path("checkout-listing.txt");
    const std::filesystem::path hook = repo().Path() / "hooks" / "pre-commit";
    {
        std::ofstream script(hook);
        script << "#!/bin/sh\nfind '" << sandbox().Tmp().string()
               << "' -mindepth 1 -name .svn -prune -o -print >> '" << listing.string() << "'\nexit 0\n";
    }
    std::filesystem::permissions(hook, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);

    COrbelCvs& session = NewSession();
    ASSERT_TRUE(session.SetRepositoryProperties(
        repo().Url("trunk").c_str(), {"halvyn:tags", "halvyn:branches"}, {"/tags", "/branches"}, "binding"))
        << GetLastErrorText();
    EXPECT_EQ(svn().Run({"propget", "--strict", "halvyn:tags", repo().Url("trunk")}), "/tags");
    EXPECT_EQ(svn().Run({"propget", "--strict", "halvyn:branches", repo().Url("trunk")}), "/branches");

    std::ifstream in(listing);
    std::vector<std::string> seen;
    for (std::string line; std::getline(in, line);)
        seen.push_back(line);
    ASSERT_FALSE(seen.empty()) << "the hook saw no temporary checkout";
    for (const std::string& entry : seen)
        EXPECT_EQ(std::filesystem::path(entry).parent_path(), sandbox().Tmp()) << entry;
    // Nothing of the temporary checkout is left.
    for (const auto& entry : std::filesystem::directory_iterator(sandbox().Tmp()))
        EXPECT_NE(entry.path().filename().string().rfind("KwH", 0), 0u) << entry.path();
}

} // namespace
} // namespace urlstest
