// A Subversion tunnel (svn+ssh://) to a running svnserve that dies in the middle of what the client
// sends, or of what the server sends, as an ssh that is killed would: the first connection whose
// client (or server) has sent more than a given number of bytes ends there. Every other connection,
// before and after, is carried whole.
// The tunnel's standard input closes before its output, so the client meets the end as a write to
// a pipe without a reader (EPIPE, the error that raises SIGPIPE) whatever it was doing: the cut
// depends on the bytes sent and on the order the kernel closes a process's descriptors, never on
// time, so it is the same however loaded the machine is.
#pragma once

#include "tests/support/sandbox.h"

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace testsupport {

class CuttingTunnel {
public:
    // Whose bytes count towards the cut.
    enum class Side { Client, Server };

    // Points SVN_SSH at the tunnel program for svnserve's port, through env, which puts it back.
    // The Subversion client splits SVN_SSH at blanks, so workDir may not hold one.
    CuttingTunnel(ScopedEnv& env, const std::filesystem::path& workDir, int serverPort, size_t cutAfterBytes,
                  Side sender = Side::Client)
        : marker_(workDir / "tunnel-cut") {
        const std::string program = CUTTING_TUNNEL;
        if (program.find_first_of(" \t") != std::string::npos ||
            marker_.string().find_first_of(" \t") != std::string::npos)
            throw std::invalid_argument("a blank in the tunnel's command line: " + program + " " +
                                        marker_.string());
        const std::string limit = (sender == Side::Server ? "server:" : "") + std::to_string(cutAfterBytes);
        const std::string command =
            program + " " + std::to_string(serverPort) + " " + limit + " " + marker_.string();
        env.Set("SVN_SSH", command);
    }

    // svn+ssh://127.0.0.1/rel, rel starting with the repository's folder as in SvnServe::Url.
    static std::string Url(std::string_view rel) { return "svn+ssh://127.0.0.1/" + std::string(rel); }
    // Whether the cut has happened.
    bool Cut() const { return std::filesystem::exists(marker_); }

private:
    std::filesystem::path marker_;
};

} // namespace testsupport
