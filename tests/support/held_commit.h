// A repository's pre-commit hook that holds the commit with a given log message until the test lets
// it go, then takes it or refuses it: meanwhile the committing side has its working copy locked, as
// during a long commit. The hook waits at most a minute, so a test that fails never leaves a commit
// hanging.
#pragma once

#include "tests/support/files.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace testsupport {

class HeldCommit {
public:
    // What the repository says of the commit once it is let go.
    enum class Verdict { Take, Refuse };
    static constexpr const char* kRefusal = "Refused by policy";

    // Installs the hook in repository (replacing any pre-commit hook); markers is a folder of the
    // test's own for the hook's files.
    HeldCommit(const std::filesystem::path& repository, const std::filesystem::path& markers,
               const std::string& message, Verdict verdict = Verdict::Take)
        : entered_(markers / "held.entered"), release_(markers / "held.release") {
        std::filesystem::create_directories(markers);
        std::filesystem::remove(entered_);
        std::filesystem::remove(release_);
        const std::filesystem::path expected = markers / "held.message";
        WriteFile(expected, message);
        std::ostringstream script;
        script << "#!/bin/sh\n"
               << "log=$('" << Program("svnlook").string() << "' log -t \"$2\" \"$1\")\n"
               << "[ \"$log\" = \"$(cat '" << expected.string() << "')\" ] || exit 0\n"
               << ": > '" << entered_.string() << "'\n"
               << "i=0\n"
               << "while [ ! -e '" << release_.string() << "' ] && [ $i -lt 3000 ]; do\n"
               << "  sleep 0.02; i=$((i+1))\n"
               << "done\n"
               << (verdict == Verdict::Take ? "exit 0\n"
                                            : std::string("echo '") + kRefusal + "' >&2\nexit 1\n");
        const std::filesystem::path hook = repository / "hooks" / "pre-commit";
        WriteFile(hook, script.str());
        std::filesystem::permissions(hook, std::filesystem::perms::owner_all);
    }
    ~HeldCommit() { Release(); }
    HeldCommit(const HeldCommit&) = delete;
    HeldCommit& operator=(const HeldCommit&) = delete;

    // Whether the commit has reached the hook.
    bool Held() const { return std::filesystem::exists(entered_); }
    void Release() const { WriteFile(release_, ""); }

private:
    // The program's full path: hooks run with an empty environment.
    static std::filesystem::path Program(const std::string& name) {
        const char* path = std::getenv("PATH");
        std::istringstream folders(path != nullptr ? path : "/usr/bin");
        for (std::string folder; std::getline(folders, folder, ':');)
            if (!folder.empty() && std::filesystem::exists(std::filesystem::path(folder) / name))
                return std::filesystem::path(folder) / name;
        return std::filesystem::path("/usr/bin") / name;
    }

    std::filesystem::path entered_;
    std::filesystem::path release_;
};

} // namespace testsupport
