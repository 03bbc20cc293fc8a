// A session with a project open on a real working copy of a file:// repository, inside a call
// bracket, and the checks of what a folder is as the real svn client sees it.
#pragma once

#include "provider/core/filepath.h"
#include "provider/core/process_state.h"
#include "provider/session/listings.h"
#include "tests/support/provider/project_fixture.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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
    // Every file on disk (admin folders aside) with its text, and svn's view of every item.
    std::map<std::string, std::string> Picture(const testsupport::WorkingCopy& copy) {
        std::map<std::string, std::string> picture;
        const std::filesystem::path& root = copy.Root();
        for (auto it = std::filesystem::recursive_directory_iterator(root);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            if (it->path().filename() == ".svn") {
                it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file())
                picture[it->path().lexically_relative(root).string()] = ReadFile(it->path());
        }
        std::string status = svn().Run({"status", "-v", root.string()});
        for (size_t at = status.find(root.string()); at != std::string::npos; at = status.find(root.string()))
            status.replace(at, root.string().size(), "<root>");
        picture["<svn status -v>"] = status;
        return picture;
    }
    // What a recursive folder get is weighed against: svn updating copy with its root and every folder
    // the repository lists below the project's root, in the listing's order.
    testsupport::RunResult SvnUpdateEveryListedFolder(const testsupport::WorkingCopy& copy) {
        std::vector<std::string> update{"update", copy.Root().string()};
        ListingEntry listing;
        if (!session().ListRepositoryFolder(wc().Root().c_str(), listing, true))
            ADD_FAILURE() << GetLastErrorText();
        CStrList folders;
        CollectListedFolderPaths(CStr(copy.Root().string()), listing, folders);
        for (const CStr& folder : folders)
            update.push_back(folder);
        return svn().Try(update);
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
