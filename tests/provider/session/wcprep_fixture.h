// A session with a project open on a real working copy of a file:// repository, inside a call
// bracket, and the checks of what a folder is as the real svn client sees it.
#pragma once

#include "provider/core/filepath.h"
#include "provider/session/listings.h"
#include "tests/support/provider/project_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace wcpreptest {

class WcPrep : public sessiontest::OpenCallTest {
protected:
    void SetUp() override {
        OpenCallTest::SetUp();
        url_ = repo().Url();
    }

    const std::string& url() const { return url_; }

    // The working-copy root svn reports for path, empty when it is in none.
    std::string WcRoot(const std::filesystem::path& path) {
        auto result = svn().Try({"info", "--show-item", "wc-root", path.string()});
        if (result.exitCode != 0)
            return {};
        return Trim(result.out);
    }
    std::string SvnUrl(const std::filesystem::path& path) {
        return Trim(svn().Run({"info", "--show-item", "url", path.string()}));
    }
    std::string SvnStatus(const std::filesystem::path& path) { return svn().Run({"status", path.string()}); }

    static void WriteFile(const std::filesystem::path& path, const std::string& content) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string ReadFile(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Every administrative folder below root but root's own: a nested working-copy root.
    static std::vector<std::string> NestedAdminFolders(const std::filesystem::path& root) {
        std::vector<std::string> found;
        for (auto it = std::filesystem::recursive_directory_iterator(root);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            if (!it->is_directory() || it->path().filename() != ".svn")
                continue;
            it.disable_recursion_pending();
            if (it->path().parent_path() != root)
                found.push_back(it->path().string());
        }
        return found;
    }

private:
    std::string url_;
};

} // namespace wcpreptest
