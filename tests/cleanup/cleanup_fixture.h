// A working copy of a small committed tree in a sandbox, COM on the test's thread, and what
// `svn status --no-ignore` shows of it, for the cleanup tests.
#pragma once

#include "cleanup/cleanup_run.h"
#include "components/vexor/vexor.h"
#include "tests/support/frozen_folder.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace cleanuptest {

namespace fs = std::filesystem;
using brask::CleanupRun;
using brask::RunCleanup;
using testsupport::FrozenFolder;

class CleanupTest : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(com::CoInitialize(nullptr)));
        repo_.emplace(testsupport::Repository::Create(testsupport::Svn(sandbox()), Path("repo")));
        repo_->Import({{"keep.txt", "kept\n"},
                       {"mod.txt", "old\n"},
                       {"src/main.c", "int main;\n"},
                       {"src/deep/util.c", "util\n"},
                       {"docs/", ""}},
                      "project");
        wc_.emplace(repo_->Checkout(Path("wc"), "project"));
    }
    void TearDown() override { com::CoUninitialize(); }

    const testsupport::WorkingCopy& wc() const { return *wc_; }
    const testsupport::Repository& repo() const { return *repo_; }
    std::string Root() const { return wc_->Root().string(); }
    void Write(const std::string& rel, const std::string& content = "x\n") const {
        testsupport::WriteFile(wc_->Path(rel), content);
    }
    bool Exists(const std::string& rel) const {
        std::error_code ignored;
        return fs::symlink_status(wc_->Path(rel), ignored).type() != fs::file_type::not_found;
    }

    // The lines of `svn status --no-ignore`, as a set.
    std::set<std::string> StatusLines() const {
        std::set<std::string> lines;
        std::istringstream in(wc_->Status({}, {"--no-ignore"}));
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                lines.insert(line);
        return lines;
    }
    std::string StatusLine(char state, const std::string& rel) const {
        return std::string(1, state) + "       " + wc_->Path(rel).string();
    }
    // Whether the run lists the path among what it did not delete, for the reason given.
    bool Listed(const CleanupRun& run, const std::string& rel, const std::string& why) const {
        const std::string path = wc_->Path(rel).string() + " ";
        for (const std::string& line : run.notDeleted)
            if (line.starts_with(path) && line.find(why) != std::string::npos)
                return true;
        return false;
    }
    static std::string Notes(const CleanupRun& run) {
        std::string all;
        for (const std::string& line : run.notDeleted)
            all += line + "\n";
        return all;
    }

private:
    std::optional<testsupport::Repository> repo_;
    std::optional<testsupport::WorkingCopy> wc_;
};

} // namespace cleanuptest
