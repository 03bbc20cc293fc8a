// A repository with a file that was edited, renamed, and carried to a branch by a folder copy, and
// a reader of `svn log -v` as the oracle of the history operations.
#pragma once

#include "provider/operations/history_records.h"
#include "tests/support/provider/session_fixture.h"

#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace historytest {

// One revision as `svn log -v` prints it.
struct SvnLogEntry {
    std::string revision;
    std::string author;
    std::string date; // without the bracketed day
    std::string message;
    std::vector<CChangedPath> changedPaths; // in svn's order (by path)
};

// Reads the plain output of `svn log -v`.
inline std::vector<SvnLogEntry> ParseSvnLog(const std::string& text) {
    static const std::regex header(R"(^r(\d+) \| (.*) \| (.*?) \(.*\) \| (\d+) lines?$)");
    static const std::regex changed(R"(^   ([AMDR]) (.*?)(?: \(from (.*):(\d+)\))?$)");
    std::vector<SvnLogEntry> entries;
    std::istringstream in(text);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (!std::regex_match(line, m, header))
            continue;
        SvnLogEntry entry;
        entry.revision = m[1];
        entry.author = m[2];
        entry.date = m[3];
        const int lines = std::stoi(m[4]);
        std::getline(in, line); // "Changed paths:" or the blank line
        if (line == "Changed paths:") {
            while (std::getline(in, line) && std::regex_match(line, m, changed)) {
                CChangedPath path;
                path.Action = std::string(m[1]);
                path.Path = std::string(m[2]);
                path.CopyFromPath = std::string(m[3]);
                path.CopyFromRevision = m[4].matched ? std::stoi(m[4]) : 0;
                entry.changedPaths.push_back(path);
            }
        }
        for (int i = 0; i < lines && std::getline(in, line); ++i)
            entry.message += (i > 0 ? "\n" : "") + line;
        entries.push_back(entry);
    }
    return entries;
}

class HistoryTest : public sessiontest::SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        svn_.emplace(sandbox());
        repo_.emplace(testsupport::Repository::Create(*svn_, Path("repo")));
        session_ = &NewSession();
    }
    void TearDown() override {
        SessionTest::TearDown();
        root_.reset();
        repo_.reset();
        svn_.reset();
    }

    // r1 imports trunk/a.cpp and trunk2/x.txt; r2 edits a.cpp; r3 renames it to b.cpp; r4 edits
    // b.cpp; r5 copies trunk to branches/rel; r6 edits the branch's b.cpp; r7 replaces trunk by a
    // copy of the branch in the commit that edits trunk2/x.txt.
    void MakeHistory() {
        repo_->Import({{"trunk/a.cpp", "one\n"}, {"trunk2/x.txt", "x\n"}, {"branches/keep", "k\n"}}, "",
                      "first");
        root_.emplace(repo_->Checkout(Path("root")));
        root_->Write("trunk/a.cpp", "one\ntwo\n");
        root_->Commit("edit a");
        Svn({"move", P("trunk/a.cpp"), P("trunk/b.cpp")});
        root_->Commit("rename a to b");
        root_->Write("trunk/b.cpp", "one\ntwo\nthree\n");
        root_->Commit("edit b\nsecond line");
        Svn({"copy", repo_->Url("trunk"), repo_->Url("branches/rel"), "-m", "branch"});
        root_->Update();
        root_->Write("branches/rel/b.cpp", "one\n2\nthree\n");
        root_->Commit("edit on the branch");
        Svn({"delete", P("trunk")});
        Svn({"copy", P("branches/rel"), P("trunk")});
        root_->Write("trunk2/x.txt", "x\ny\n");
        root_->Commit("replace trunk, edit x");
        root_->Update();
    }

    std::string P(const std::string& rel) const { return root_->Path(rel).string(); }
    std::string Svn(const std::vector<std::string>& args) const { return svn_->Run(args); }
    std::vector<SvnLogEntry> SvnLog(const std::string& target) const {
        return ParseSvnLog(svn_->Run({"log", "-v", target}));
    }

    COrbelCvs& session() { return *session_; }
    const testsupport::Svn& svn() const { return *svn_; }
    const testsupport::Repository& repo() const { return *repo_; }
    const testsupport::WorkingCopy& root() const { return *root_; }

private:
    std::optional<testsupport::Svn> svn_;
    std::optional<testsupport::Repository> repo_;
    std::optional<testsupport::WorkingCopy> root_;
    COrbelCvs* session_ = nullptr;
};

} // namespace historytest
