// A session with a project open on a real working copy of a file:// repository (a.txt, b.txt,
// sub/c.txt), inside a call bracket, and the real svn client to check the answers against.
#pragma once

#include "provider/core/filepath.h"
#include "provider/core/process_state.h"
#include "tests/support/provider/project_fixture.h"

#include <string>
#include <vector>

namespace comparetest {

class CompareTest : public sessiontest::OpenCallTest {
protected:
    // svn's answer without its line end.
    std::string SvnItem(const std::string& target, const std::string& item) {
        return Trim(svn().Run({"info", "--show-item", item, target}));
    }
    // The lines of svn's output.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty())
                lines.push_back(line);
            start = end + 1;
        }
        return lines;
    }
    static std::vector<std::string> Texts(const CStrList& list) { return {list.begin(), list.end()}; }
};

} // namespace comparetest
