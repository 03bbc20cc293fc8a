// An svnserve daemon on 127.0.0.1 for one repository, which a test can stop (the server goes
// off-line) and start again on the same port, so the same URL works again.
#pragma once

#include "tests/support/svn.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace testsupport {

enum class AnonAccess { None, Read, Write };

struct SvnServeConfig {
    // user -> password, written to the repository's own password file. Neither may hold a line
    // end; a user name may not hold "=" and neither may start or end with blanks.
    std::map<std::string, std::string> users;
    AnonAccess anonAccess = AnonAccess::None;
    std::string realm = "zarnik-test";
};

class SvnServe {
public:
    // Writes conf/svnserve.conf (anonymous access as configured, authenticated users write)
    // and conf/passwd of repo, then starts the server.
    SvnServe(const Repository& repo, SvnServeConfig config);
    // Stops the server.
    ~SvnServe();
    SvnServe(const SvnServe&) = delete;
    SvnServe& operator=(const SvnServe&) = delete;

    // Starts svnserve and waits (bounded) until it listens. The first start takes a free port;
    // later starts reuse it. Throws std::runtime_error with the server's log on failure.
    void Start();
    // Kills the server, reaps it and waits (bounded) until the port no longer accepts connections.
    void Stop();
    bool Running() const { return pid_ > 0; }

    int Port() const { return port_; }
    // svn://127.0.0.1:<port>/<repository folder name>[/rel]
    std::string Url(std::string_view rel = {}) const;
    // What svnserve wrote to its log and stderr.
    std::string Log() const;

private:
    bool StartOnce(std::string& failure);

    std::filesystem::path repo_;
    std::filesystem::path logFile_;
    int port_ = 0;
    int pid_ = -1;
};

// A port on 127.0.0.1 that was free a moment ago (bound with port 0 and read back).
int PickFreePort();
// Whether a TCP connection to 127.0.0.1:port is accepted right now.
bool PortAcceptsConnections(int port);
// Whether process pid holds a socket listening on 127.0.0.1:port (or any address), from /proc.
bool ProcessListensOn(int pid, int port);

} // namespace testsupport
