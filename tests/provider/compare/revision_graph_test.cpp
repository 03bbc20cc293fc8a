// The revision graph's builder: on small logs that show each rule, and on the whole log of a real
// repository with a branch, a tag and a merge, checked against `svn log -v`.
#include "provider/compare/revision_graph.h"
#include "provider/core/process_state.h"
#include "provider/operations/history_records.h"
#include "tests/support/provider/branching_repository.h"
#include "tests/support/provider/session_fixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One line per node, indented by depth: "[revision] path (kind)".
void Draw(const GraphNode& node, int depth, std::vector<std::string>& lines) {
    // Two blanks per level, so a node at depth 2 starts after four. Kind is written as its number,
    // which makes it part of what the tests compare.
    lines.push_back(std::string(static_cast<size_t>(depth) * 2, ' ') + "[" + std::to_string(node.Revision) +
                    "] " + node.Path + " (" + std::to_string(node.Kind) + ")");
    // A child's whole subtree is drawn before its next sibling, and the order of Children shows in
    // the lines: in the first row below, [5], [7] and [9] come before [10].
    for (const auto& child : node.Children)
        Draw(*child, depth + 1, lines);
}

std::vector<std::string> Drawn(const std::unique_ptr<GraphNode>& root) {
    std::vector<std::string> lines;
    // A null root, the answer for an item whose creation is not in the log, becomes an empty list.
    if (root)
        Draw(*root, 0, lines);
    return lines;
}

// A log written as the client would give it: per revision its changed paths in stored order,
// each "A /path", "M /path", "D /path" or "A /path</from:revision".
HistoryMap Log(const std::vector<std::pair<int, std::vector<std::string>>>& revisions) {
    HistoryMap log;
    for (const auto& [revision, changes] : revisions) {
        CHistoryEntry entry;
        entry.Revision = std::to_string(revision);
        for (const std::string& change : changes) {
            CChangedPath changed;
            // The action is the first letter; the path starts at index 2, behind the blank.
            changed.Action = change.substr(0, 1);
            std::string path = change.substr(2);
            // For "/branches/b</trunk:4" the "<" is at 11 and the last ":" at 18, so the six
            // characters from 12 on are "/trunk" and the revision is 4. Without "<" the copy
            // fields keep their defaults.
            if (const size_t from = path.find('<'); from != std::string::npos) {
                const size_t colon = path.rfind(':');
                changed.CopyFromPath = path.substr(from + 1, colon - from - 1);
                changed.CopyFromRevision = std::stoi(path.substr(colon + 1));
                // Cut last, because both positions count in the uncut text.
                path = path.substr(0, from);
            }
            changed.Path = path;
            entry.ChangedPaths.push_back(changed);
        }
        // The key is the revision as text, the same text that the entry carries.
        log[entry.Revision] = entry;
    }
    return log;
}

TEST(RevisionGraphTest, EachRuleOfTheGraphOnASmallLog) {
    // In these rows kind 1 stands at the creation, 2 at a copy, 3 at a replacement with a source,
    // 4 at a deletion, 5 at a change with nothing below it and 0 at a change that has nodes below.
    // A copy hangs under the node of its source revision, also when the log names only a folder
    // above the item: "/branches/b" copied from "/trunk:4" gives /branches/b/a.c under [4].
    const struct {
        const char* what;
        HistoryMap log;
        const char* path;
        std::vector<std::string> drawn;
    } rows[] = {
        {"a branch deleted after a change, and trunk changed later",
         Log({{1, {"A /trunk", "A /trunk/a.c"}},
              {4, {"M /trunk/a.c"}},
              {5, {"A /branches/b</trunk:4"}},
              {7, {"M /branches/b/a.c"}},
              {9, {"D /branches/b"}},
              {10, {"M /trunk/a.c"}}}),
         "/trunk/a.c",
         {"[1] /trunk/a.c (1)", "  [4] /trunk/a.c (0)", "    [5] /branches/b/a.c (2)",
          "      [7] /branches/b/a.c (0)", "        [9] /branches/b/a.c (4)", "    [10] /trunk/a.c (5)"}},
        {"never copied, changed after its creation",
         Log({{1, {"A /a.c"}}, {2, {"A /b.c"}}, {3, {"M /a.c"}}}),
         "/a.c",
         {"[1] /a.c (1)", "  [3] /a.c (5)"}},
        {"its last change is its creation",
         Log({{1, {"A /a.c"}}, {2, {"M /b.c"}}}),
         "/a.c",
         {"[1] /a.c (1)"}},
        {"moved: copied, and the old path deleted",
         Log({{1, {"A /old.c"}},
              {2, {"M /old.c"}},
              {3, {"A /new.c</old.c:2", "D /old.c"}},
              {4, {"M /new.c"}}}),
         "/new.c",
         {"[1] /old.c (1)", "  [2] /old.c (0)", "    [3] /new.c (2)", "      [4] /new.c (5)",
          "    [3] /old.c (4)"}},
        {"two copies from one source revision share its node",
         Log({{1, {"A /trunk", "A /trunk/a.c"}},
              {2, {"M /trunk/a.c"}},
              {3, {"A /tags/t1</trunk:2"}},
              {4, {"A /tags/t2</trunk:2"}}}),
         "/trunk/a.c",
         {"[1] /trunk/a.c (1)", "  [2] /trunk/a.c (0)", "    [3] /tags/t1/a.c (2)",
          "    [4] /tags/t2/a.c (2)"}},
        {"a copy from before the creation is not drawn",
         Log({{1, {"A /trunk"}}, {2, {"A /trunk/a.c"}}, {3, {"A /tags/old</trunk:1"}}}),
         "/trunk/a.c",
         {"[2] /trunk/a.c (1)"}},
        {"a replacement ends no line and starts no event",
         Log({{1, {"A /a.c"}}, {2, {"R /b.c</a.c:1"}}, {3, {"A /c.c</b.c:2"}}}),
         "/a.c",
         {"[1] /a.c (1)", "  [2] /b.c (3)"}},
        {"an item whose creation is not in the log", Log({{1, {"A /a.c"}}}), "/b.c", {}},
        {"a folder's name is no prefix of a longer name",
         Log({{1, {"A /trunk", "A /trunk2/a.c"}}}),
         "/trunk2/a.c",
         {"[1] /trunk2/a.c (1)"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Whole drawings are compared, so a surplus node fails as well as a missing one; a
        // revision that touches only other items, such as 2 in the second row, must leave no line.
        EXPECT_EQ(Drawn(BuildGraph(row.log, row.path)), row.drawn);
    }
}

TEST(RevisionGraphTest, TheItemsPathIsTakenBelowTheRootOnlyWhenTheUrlLiesThere) {
    const struct {
        const char* url;
        const char* root;
        // An empty path is a success, the root itself, so callers must go by the returned bool and
        // not by emptiness.
        const char* path; // null: refused
    } rows[] = {
        {"file:///s/repo/trunk/a.c", "file:///s/repo", "/trunk/a.c"},
        {"file:///s/repo", "file:///s/repo", ""},
        // Cutting the root's length off would give "sitory/trunk" or "/trunk/a.c" of another repository.
        {"file:///s/repository/trunk", "file:///s/repo", nullptr},
        {"file:///s/other/trunk/a.c", "file:///s/repo", nullptr},
        {"file:///s/re", "file:///s/repo", nullptr},
        // No root known: nothing is below it.
        {"file:///s/repo/trunk/a.c", "", nullptr},
        // Spelled otherwise than the client gives the root: escapes and the scheme's letter case.
        {"file:///s/my repo/my file.c", "file:///s/my%20repo", "/my file.c"},
        {"FILE:///s/repo/a%20b.c", "file:///s/repo", "/a b.c"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.url);
        // Set anew for each row, so that a refusal can be seen to leave the caller's text alone.
        CStr path = "unchanged";
        EXPECT_EQ(RepositoryPathOf(row.url, row.root, path), row.path != nullptr);
        EXPECT_EQ(path, row.path != nullptr ? row.path : "unchanged");
    }
}

class RevisionGraphRepositoryTest : public sessiontest::SessionTest {
protected:
    // The base comes first, then svn_, because repo_ is built from it.
    void SetUp() override {
        SessionTest::SetUp();
        svn_.emplace(sandbox());
        repo_.emplace(*svn_, Path("repo"));
    }
    // The members are released against the order of their making: repo_ was given *svn_ and goes
    // before it.
    void TearDown() override {
        SessionTest::TearDown();
        repo_.reset();
        svn_.reset();
    }

    // Valid only between SetUp and TearDown, as the optional is empty outside them.
    graphtest::BranchingRepository& repo() { return *repo_; }
    const testsupport::Svn& svn() { return *svn_; }

private:
    // Declared before repo_, so that it is also destroyed after it should TearDown not have
    // emptied them.
    std::optional<testsupport::Svn> svn_;
    std::optional<graphtest::BranchingRepository> repo_;
};

TEST_F(RevisionGraphRepositoryTest, TheGraphOfTrunkAndOfItsCopiesShowsWhatSvnLogSays) {
    COrbelCvs& session = NewSession();
    HistoryMap log;
    // Asked for at the repository's root, so that one log covers trunk, branch and tag and serves
    // all three graphs below.
    ASSERT_TRUE(session.GetFileHistory(repo().repo().Url().c_str(), log, false, true, 0, "HEAD"))
        << GetLastErrorText();
    const std::vector<std::string> expected = repo().ExpectedGraph();
    // The branch and the tag were copied from trunk at different revisions.
    const auto changes = graphtest::SvnLogChanges(svn(), repo().repo().Url());
    // Guards the test's own ground: were both copies made from one revision, they would share a
    // source node and the graph would prove less.
    ASSERT_NE(graphtest::NewestChange(changes, "/branches/b", "A").copyFromRevision,
              graphtest::NewestChange(changes, "/tags/v1", "A").copyFromRevision);
    // Starting from trunk or from either copy must give the same tree, since the builder goes back
    // through the copies to the creation in trunk.
    for (const char* path : {"/trunk/a.c", "/branches/b/a.c", "/tags/v1/a.c"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Drawn(BuildGraph(log, path)), expected);
    }
}

} // namespace
