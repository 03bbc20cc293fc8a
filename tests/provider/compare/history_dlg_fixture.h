// A repository with a trunk, a branch copied from it and a tag copied from the branch, a working
// copy of the branch as the project, and readers of `svn log -v` and of what the history dialog
// shows, for the history dialog's tests in-process and end to end.
#pragma once

#include "tests/support/ui/test_driver.h"
#include "tests/support/testsupport.h"

#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace historydlgtest {

inline constexpr UINT kHistoryDialog = 1001;

// One revision as `svn log -v` prints it.
struct LogRow {
    std::string revision;
    std::string author;
    std::string date; // without the bracketed day
    std::string message;
    // "A /trunk/src/main.c /trunk 3": action, path, copy source and revision, in svn's order.
    std::vector<std::vector<std::string>> changedPaths;
};

inline std::vector<LogRow> ParseSvnLog(const std::string& text) {
    static const std::regex header(R"(^r(\d+) \| (.*) \| (.*?) \(.*\) \| (\d+) lines?$)");
    static const std::regex changed(R"(^   ([AMDR]) (.*?)(?: \(from (.*):(\d+)\))?$)");
    std::vector<LogRow> rows;
    std::istringstream in(text);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
        if (!std::regex_match(line, m, header))
            continue;
        LogRow row{m[1], m[2], m[3], {}, {}};
        const int lines = std::stoi(m[4]);
        std::getline(in, line);
        if (line == "Changed paths:") {
            while (std::getline(in, line) && std::regex_match(line, m, changed))
                row.changedPaths.push_back({m[1], m[2], m[3], m[4].matched ? std::string(m[4]) : ""});
        }
        for (int i = 0; i < lines && std::getline(in, line); ++i)
            row.message += (i > 0 ? "\n" : "") + line;
        rows.push_back(row);
    }
    return rows;
}

// The message as the revision list shows it: on one line.
inline std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return text;
}

// r1 the standard layout; r2 imports trunk/src/main.c and trunk/readme.txt; r3 edits main.c
// naming an issue and a web address; r4 copies trunk to branches/rel; r5 tags the branch as
// tags/v1; r6 edits the branch's main.c. The project is a working copy of branches/rel.
class HistoryRepository {
public:
    HistoryRepository(const testsupport::Sandbox& sandbox, const testsupport::Svn& svn,
                      bool allowRevpropChanges, const std::string& name = "repo")
        : svn_(svn), repo_(testsupport::Repository::Create(
                         svn, sandbox.Path(name), {testsupport::Layout::Standard, allowRevpropChanges})) {
        repo_.Import({{"src/main.c", "int main() {}\n"}, {"readme.txt", "read me\n"}}, "trunk", "import");
        testsupport::WorkingCopy trunk = repo_.Checkout(sandbox.Path(name + "-trunk"), "trunk");
        trunk.Write("src/main.c", "int main() { return 0; }\n");
        trunk.Commit("Fix the crash, see issue #12 and http://example.com/bug");
        svn_.Run({"copy", repo_.Url("trunk"), repo_.Url("branches/rel"), "-m", "make branch rel"});
        svn_.Run({"copy", repo_.Url("branches/rel"), repo_.Url("tags/v1"), "-m", "tag v1"});
        wc_.emplace(repo_.Checkout(sandbox.Path(name + "-wc"), "branches/rel"));
        wc_->Write("src/main.c", "int main() { return 1; }\n");
        wc_->Commit("Second fix for issue #34\nmore detail");
        wc_->Update();
    }

    const testsupport::Repository& repo() const { return repo_; }
    const testsupport::WorkingCopy& wc() const { return *wc_; }
    std::string File() const { return wc_->Path("src/main.c").string(); }
    std::vector<LogRow> Log(const std::string& target) const {
        return ParseSvnLog(svn_.Run({"log", "-v", target}));
    }
    // The revision property as the repository holds it.
    std::string RevProp(const std::string& name, const std::string& revision) const {
        return svn_.Run({"propget", "--revprop", "--strict", "-r", revision, name, repo_.Url()});
    }

private:
    testsupport::Svn svn_;
    testsupport::Repository repo_;
    std::optional<testsupport::WorkingCopy> wc_;
};

// The revision list's rows as svn's log gives them: revision, action, author, date, message.
inline std::vector<std::vector<std::string>> ExpectedRows(const std::vector<LogRow>& log,
                                                          const std::vector<std::string>& actions) {
    std::vector<std::vector<std::string>> rows;
    for (size_t i = 0; i < log.size(); ++i)
        rows.push_back({log[i].revision, i < actions.size() ? actions[i] : "A", log[i].author, log[i].date,
                        OneLine(log[i].message)});
    return rows;
}

// The changed-paths rows of a revision in svn's order: action, path, copy source, revision.
inline std::vector<std::vector<std::string>> ExpectedPaths(const LogRow& row) {
    return row.changedPaths;
}

// A step that keeps what the dialog shows now.
inline testui::Script& Keep(testui::Script& script, ui::WindowState& into) {
    return script.Expect(
        [&into](const ui::WindowState& shown) {
            into = shown;
            return true;
        },
        "");
}

} // namespace historydlgtest
