/*
 * Runs one svnserve process over a repository's parent folder, so that a test can reach it by URL,
 * take it down and bring it back. The constructor checks and writes the configuration, then Start
 * chooses a port and calls StartOnce until an attempt succeeds. StartOnce polls /proc and the
 * port, and only a server that passes both checks gets its pid stored in pid_, which is what
 * Running looks at. Stop clears pid_ but leaves port_ alone, and that is how a later Start finds
 * the same address.
 */
#include "tests/support/svnserve.h"
#include "tests/support/loopback.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace testsupport {
namespace {

// Generous: a loaded build machine may be slow to start a server.
constexpr auto kStartDeadline = 30s;
constexpr auto kStopDeadline = 10s;
constexpr auto kPoll = 20ms;

class Socket {
public:
    // Close-on-exec keeps these short-lived sockets from being inherited by a program started
    // meanwhile.
    Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        if (fd_ < 0)
            throw std::system_error(errno, std::generic_category(), "socket");
    }
    ~Socket() { ::close(fd_); }
    // A copy would close the same descriptor a second time.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Refuses text that would change its meaning once written as a "name = value" line: a line end
// starts a new entry, and a user name with "=" or a leading "[" or "#" reads as something else. A
// password may contain "=". The empty test comes first because front() and back() need at least
// one character.
void CheckConfigText(const std::string& text, bool isUser) {
    bool bad =
        text.empty() || text.find_first_of("\r\n") != std::string::npos || text.front() == ' ' ||
        text.back() == ' ' || text.front() == '\t' || text.back() == '\t' ||
        (isUser && (text.find('=') != std::string::npos || text.front() == '[' || text.front() == '#'));
    if (bad)
        throw std::invalid_argument("svnserve user or password cannot be written to a password file: \"" +
                                    text + "\"");
}

// Inodes of the TCP sockets listening on port, from the kernel's table.
std::set<std::string> ListeningInodes(int port) {
    std::set<std::string> inodes;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        // A table that cannot be opened simply yields no lines, so a kernel without IPv6 still
        // works.
        std::ifstream in(table);
        std::string line;
        std::getline(in, line); // header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
                inode;
            auto colon = local.rfind(':');
            if (colon == std::string::npos || state != "0A")
                continue;
            // The table holds address and port in hexadecimal, so port 3690 appears as "0E6A"
            // after the colon.
            if (std::stoi(local.substr(colon + 1), nullptr, 16) == port)
                inodes.insert(inode);
        }
    }
    return inodes;
}

} // namespace

int PickFreePort() {
    Socket sock;
    sockaddr_in addr = Loopback(0);
    if (::bind(sock.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::system_error(errno, std::generic_category(), "bind 127.0.0.1:0");
    socklen_t len = sizeof addr;
    if (::getsockname(sock.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        throw std::system_error(errno, std::generic_category(), "getsockname");
    // The socket closes on return, which frees the port for the server but also for anyone else;
    // Start copes by picking again.
    return ntohs(addr.sin_port);
}

bool PortAcceptsConnections(int port) {
    Socket sock;
    sockaddr_in addr = Loopback(port);
    int rc;
    do {
        rc = ::connect(sock.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

bool ProcessListensOn(int pid, int port) {
    auto inodes = ListeningInodes(port);
    if (inodes.empty())
        return false;
    std::error_code ec;
    // Errors go to ec instead of being thrown, so a process that has gone or cannot be inspected
    // gives false.
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code linkError;
        std::string target = fs::read_symlink(it->path(), linkError).string();
        // A socket descriptor links to "socket:[12345]": the prefix is 8 characters, and 14 - 9
        // leaves the 5 digits to look up. A descriptor closed since the listing only sets
        // linkError and is passed over.
        if (!linkError && target.rfind("socket:[", 0) == 0 &&
            inodes.count(target.substr(8, target.size() - 9)) != 0)
            return true;
    }
    return false;
}

SvnServe::SvnServe(const Repository& repo, SvnServeConfig config)
    : repo_(repo.Path()),
      logFile_(repo.Path().parent_path() / (repo.Path().filename().string() + ".svnserve.log")) {
    std::string passwd = "[users]\n";
    for (const auto& [user, password] : config.users) {
        CheckConfigText(user, true);
        CheckConfigText(password, false);
        passwd += user + " = " + password + "\n";
    }
    // The last check before anything is written, so a refused value leaves both files as they
    // were.
    CheckConfigText(config.realm, false);
    WriteFile(repo_ / "conf" / "passwd", passwd);
    WriteFile(repo_ / "conf" / "svnserve.conf", std::string("[general]\n") + "anon-access = " +
                                                    (config.anonAccess == AnonAccess::Write  ? "write"
                                                     : config.anonAccess == AnonAccess::Read ? "read"
                                                                                             : "none") +
                                                    "\n" +
                                                    "auth-access = write\n"
                                                    "password-db = passwd\n"
                                                    "realm = " +
                                                    config.realm + "\n" + "[sasl]\nuse-sasl = false\n");
    Start();
}

SvnServe::~SvnServe() {
    // Stop can throw, since probing the port creates a socket, and an exception leaving a
    // destructor would end the program.
    try {
        Stop();
    } catch (...) {
    }
}

std::string SvnServe::Url(std::string_view rel) const {
    std::string base = "svn://127.0.0.1:" + std::to_string(port_);
    return JoinUrl(JoinUrl(base, repo_.filename().string()), rel);
}

std::string SvnServe::Log() const {
    std::error_code ec;
    if (!fs::exists(logFile_, ec))
        return {};
    return ReadFile(logFile_);
}

// Makes one attempt on port_. Returns false with the reason in failure when the server exits or
// stays silent, having reaped it either way; throws when the log cannot be opened or the process
// cannot be spawned.
bool SvnServe::StartOnce(std::string& failure) {
    // Appending keeps the output of earlier runs across a restart.
    int logFd = ::open(logFile_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (logFd < 0)
        throw std::system_error(errno, std::generic_category(), "open " + logFile_.string());
    SpawnRequest request;
    // Threads rather than a process per connection: killing one process takes the server down.
    request.argv = {"svnserve",
                    "-d",
                    "--foreground",
                    "-T",
                    "--listen-host",
                    "127.0.0.1",
                    "--listen-port",
                    std::to_string(port_),
                    "-r",
                    repo_.parent_path().string(),
                    "--log-file",
                    logFile_.string()};
    request.env = SvnToolEnv();
    request.stdoutFd = logFd;
    request.stderrFd = logFd;
    int pid;
    try {
        pid = Spawn(request);
    } catch (...) {
        ::close(logFd);
        throw;
    }
    ::close(logFd);

    const auto deadline = Clock::now() + kStartDeadline;
    while (Clock::now() < deadline) {
        int status = 0;
        // A result equal to pid means the process has ended and is already reaped, so this path
        // must not signal it or wait again.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            failure = "svnserve exited (status " + std::to_string(status) + ")";
            return false;
        }
        // Our own process must hold the listening socket: another program may own the port.
        if (ProcessListensOn(pid, port_) && PortAcceptsConnections(port_)) {
            // Set only now, so Running() stays false for a server that never became reachable.
            pid_ = pid;
            return true;
        }
        std::this_thread::sleep_for(kPoll);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    failure = "svnserve did not listen on port " + std::to_string(port_) + " in time";
    return false;
}

void SvnServe::Start() {
    if (Running())
        return;
    // Taken before the loop, because port_ is no longer 0 after the first attempt and a lost port
    // could then not be exchanged.
    const bool firstStart = port_ == 0;
    // Checked only between attempts, so there is at least one. An attempt begun just before the 30
    // s are over may itself take 30 s, which makes the whole wait close to a minute at worst.
    const auto deadline = Clock::now() + kStartDeadline;
    std::string failure;
    do {
        // The first start may lose its port to another program and pick a new one; a restart
        // keeps its port (the URL must stay the same) and waits for it to be free again.
        if (firstStart || port_ == 0)
            port_ = PickFreePort();
        if (StartOnce(failure))
            return;
        std::this_thread::sleep_for(100ms);
    } while (Clock::now() < deadline);
    throw std::runtime_error("cannot start svnserve for " + repo_.string() + ": " + failure + "\nlog:\n" +
                             Log());
}

void SvnServe::Stop() {
    if (!Running())
        return;
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    // Reaping waits for the real end of the process; a signal that interrupts the wait only
    // repeats it.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The pid may be reused once reaped, so it is forgotten here; a second Stop then returns at
    // once.
    pid_ = -1;
    const auto deadline = Clock::now() + kStopDeadline;
    // Gives up quietly at the deadline: Stop reports no error if something still answers on the
    // port.
    while (PortAcceptsConnections(port_) && Clock::now() < deadline)
        std::this_thread::sleep_for(kPoll);
}

} // namespace testsupport
