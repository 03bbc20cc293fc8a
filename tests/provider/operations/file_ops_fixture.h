// The end-to-end tests of the operations on files: a fresh liborbel.so through the host, a project
// on a working copy of a file:// repository, and a headless driver that answers the provider's
// boxes and dialogs (a box or dialog the test did not script fails it).
#pragma once

#include "tests/support/host/host_server_fixture.h"
#include "tests/support/host/provider_sandbox.h"
#include "tests/support/host/user_settings.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace providertest {

inline constexpr UINT kCommitMessageDialog = 1036;
inline constexpr int kMessageEdit = 1121;
inline constexpr int kDisableCheck = 1120;
inline constexpr int kBugIdEdit = 3001;

// The next showing of the commit message dialog takes `text` and OK.
inline void ConfirmMessage(DriverScope& ui, const std::string& text) {
    ui.driver().OnDialog(kCommitMessageDialog, testui::Script().SetText(kMessageEdit, text).Click(IDOK));
}

// How many lines read `label`, a blank and a path that is `rel` or ends in "/" and `rel` (a
// notification line shows a path shortened to a folder it names).
inline size_t LinesFor(const std::vector<std::string>& lines, const std::string& label,
                       const std::string& rel) {
    size_t count = 0;
    for (const std::string& line : lines) {
        if (line.rfind(label + " ", 0) != 0)
            continue;
        const std::string shown = line.substr(label.size() + 1);
        if (shown == rel || (shown.size() > rel.size() && shown.ends_with("/" + rel)))
            ++count;
    }
    return count;
}

// The lines of an `svn status` text that schedule something.
inline std::vector<std::string> ScheduledLines(const std::string& status) {
    std::vector<std::string> lines;
    std::istringstream in(status);
    for (std::string line; std::getline(in, line);)
        if (line.size() > 3 && (line[0] == 'A' || line[0] == 'D' || line[0] == 'R' || line[3] == '+'))
            lines.push_back(line);
    return lines;
}

class FileOpsTest : public HostDriverProjectTest {
protected:
    // The project on the working copy's root, outside test mode unless asked: boxes and dialogs
    // then reach the driver, and settings come from the sandbox's registry.
    void Open(bool testMode = false) { OpenProject({}, testMode); }

    std::string P(const std::string& rel) { return wc().Path(rel).string(); }

    // The names of the root folder's check-out list, as its bytes show them.
    std::string CheckoutList() {
        std::filesystem::path list = wc().Root() / ".svn" / "zarnik.halvyn";
        return std::filesystem::exists(list) ? testsupport::ReadFile(list) : std::string();
    }

    bool Writable(const std::string& rel) {
        struct stat info {};
        return stat(P(rel).c_str(), &info) == 0 && (info.st_mode & 0222) != 0;
    }

    // The log message of the repository's youngest revision, exactly as stored.
    std::string YoungestMessage() {
        return svn().Run({"propget", "--revprop", "-r", "HEAD", "--strict", "svn:log", repo().Url()});
    }

    // The status column `column` of a file as `svn status` shows it (' ' when the line is absent).
    char StatusColumn(const std::string& rel, size_t column) {
        std::string line = wc().Status(rel);
        return column < line.size() ? line[column] : ' ';
    }

    std::vector<std::string> Output() { return OutputTexts(env().recorder()); }
    bool OutputHas(const std::string& part) {
        for (const std::string& line : Output())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }

    DriverScope& ui() { return *driver_; }
    // The text of the last box with the caption.
    std::string LastBoxText(const std::string& caption) { return ui().LastBoxText(caption); }
};

} // namespace providertest
