// A repository with a life to draw: trunk/a.c created, a branch and a tag copied from trunk at
// different revisions, a change on each line, and the branch merged back into trunk. What
// happened is read back from `svn log -v`, the oracle of the graph tests.
#pragma once

#include "tests/support/testsupport.h"

#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace graphtest {

// One changed path of `svn log -v`.
struct LoggedChange {
    long revision = 0;
    std::string action;
    std::string path;
    std::string copyFrom;
    long copyFromRevision = 0;
};

// Every changed path of the repository's whole log, as `svn log -v -q` prints them.
inline std::vector<LoggedChange> SvnLogChanges(const testsupport::Svn& svn, const std::string& url) {
    const std::string text = svn.Run({"log", "-v", "-q", url});
    std::vector<LoggedChange> changes;
    const std::regex revisionLine(R"(^r(\d+) \|)");
    const std::regex changeLine(R"(^   ([ADMR]) (\S.*?)(?: \(from (.*):(\d+)\))?$)");
    long revision = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, revisionLine)) {
            revision = std::stol(match[1]);
        } else if (std::regex_match(line, match, changeLine)) {
            LoggedChange change{revision, match[1], match[2], match[3], 0};
            if (match[4].matched)
                change.copyFromRevision = std::stol(match[4]);
            changes.push_back(change);
        }
    }
    return changes;
}

// The newest logged change of path with the action (any action when empty); a default one when none.
inline LoggedChange NewestChange(const std::vector<LoggedChange>& changes, const std::string& path,
                                 const std::string& action = {}) {
    LoggedChange newest;
    for (const LoggedChange& change : changes)
        if (change.path == path && (action.empty() || change.action == action) &&
            change.revision > newest.revision)
            newest = change;
    return newest;
}

class BranchingRepository {
public:
    // Made at folder (the repository) with working copies beside it.
    BranchingRepository(const testsupport::Svn& svn, const std::filesystem::path& folder)
        : repo_(testsupport::Repository::Create(svn, folder, {.layout = testsupport::Layout::Standard})),
          trunk_(repo_.Checkout(folder.string() + "-trunk", "trunk")) {
        trunk_.AddFile("a.c", "1\n2\n3\n4\n5\n");
        trunk_.Commit("a.c");
        trunk_.Write("a.c", "1\n2\n3\n4\n5\n6\n");
        const long branchFrom = trunk_.Commit("six");
        Copy("trunk", branchFrom, "branches/b");
        testsupport::WorkingCopy branch = repo_.Checkout(folder.string() + "-branch", "branches/b");
        branch.Write("a.c", "1b\n2\n3\n4\n5\n6\n");
        branch.Commit("on the branch");
        trunk_.Write("a.c", "1\n2\n3\n4\n5\n6t\n");
        const long tagFrom = trunk_.Commit("on trunk");
        Copy("trunk", tagFrom, "tags/v1");
        trunk_.Update();
        svn.Run({"merge", repo_.Url("branches/b"), trunk_.Root().string()});
        trunk_.Commit("merge the branch");
    }

    const testsupport::Repository& repo() const { return repo_; }
    const testsupport::WorkingCopy& trunk() const { return trunk_; }

    // The tree the graph of trunk/a.c (or of its copies) must show, one line per node, indented
    // by depth: "[revision] path (kind)", with every revision taken from `svn log -v`.
    std::vector<std::string> ExpectedGraph() const {
        const std::vector<LoggedChange> log = SvnLogChanges(repo_.svn(), repo_.Url());
        const LoggedChange created = NewestChange(log, "/trunk/a.c", "A");
        const LoggedChange branched = NewestChange(log, "/branches/b", "A");
        const LoggedChange tagged = NewestChange(log, "/tags/v1", "A");
        const LoggedChange onBranch = NewestChange(log, "/branches/b/a.c");
        const LoggedChange onTrunk = NewestChange(log, "/trunk/a.c");
        auto line = [](int depth, long revision, const std::string& path, int kind) {
            return std::string(static_cast<size_t>(depth) * 2, ' ') + "[" + std::to_string(revision) + "] " +
                   path + " (" + std::to_string(kind) + ")";
        };
        return {
            line(0, created.revision, "/trunk/a.c", 1),
            line(1, branched.copyFromRevision, "/trunk/a.c", 0),
            line(2, branched.revision, "/branches/b/a.c", 2),
            line(3, onBranch.revision, "/branches/b/a.c", 5),
            // trunk goes on below its revision that the branch was taken from
            line(2, tagged.copyFromRevision, "/trunk/a.c", 0),
            line(3, tagged.revision, "/tags/v1/a.c", 2),
            line(3, onTrunk.revision, "/trunk/a.c", 5),
        };
    }

private:
    void Copy(const std::string& from, long revision, const std::string& to) const {
        repo_.svn().Run(
            {"copy", "-m", "copy " + to, repo_.Url(from) + "@" + std::to_string(revision), repo_.Url(to)});
    }

    testsupport::Repository repo_;
    testsupport::WorkingCopy trunk_;
};

} // namespace graphtest
