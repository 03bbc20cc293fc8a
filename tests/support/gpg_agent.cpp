/*
 * Runs a private gpg-agent as a child process and fills its passphrase cache. The constructor
 * prepares the home folder, asks gpgconf where the socket will be, starts the agent with its
 * output going to a log file, and polls the socket until it accepts a connection. Only then can
 * Preset reach the agent through gpg-connect-agent. The process id marks ownership: while it is
 * positive, the child still has to be killed and reaped.
 */
#include "tests/support/gpg_agent.h"

#include "tests/support/files.h"
#include "tests/support/runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace testsupport {
namespace {

// Generous: a loaded build machine may be slow to start the agent.
constexpr auto kStartDeadline = 30s;
constexpr auto kPoll = 20ms;

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return false;
    const std::string text(path);
    size_t start = 0;
    // For "/a:/b" the folders end at 2 and 5; start then becomes 6, past the size, and the loop
    // ends. Empty entries are skipped.
    while (start <= text.size()) {
        size_t end = text.find(':', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string folder = text.substr(start, end - start);
        if (!folder.empty() && ::access((fs::path(folder) / program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Whether something accepts connections on the Unix socket.
bool Accepts(const fs::path& socketPath) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string text = socketPath.string();
    // The path and its closing zero must fit in sun_path; a shortened path would name a different
    // socket.
    if (text.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return connected;
}

// Two upper-case digits per byte, "a" giving "61". The unsigned char keeps bytes above 127 from
// becoming negative indexes.
std::string Hex(const std::string& text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace

bool GpgAgent::Installed() {
    return OnPath("gpg-agent") && OnPath("gpgconf") && OnPath("gpg-connect-agent");
}

GpgAgent::GpgAgent(fs::path home) : home_(std::move(home)) {
    fs::create_directories(home_);
    // create_directories leaves the mode of an existing folder as it is, so the mode is set
    // explicitly.
    fs::permissions(home_, fs::perms::owner_all, fs::perm_options::replace);
    // Must be in place before the agent starts; without this option it refuses PRESET_PASSPHRASE.
    WriteFile(home_ / "gpg-agent.conf", "allow-preset-passphrase\n");

    RunOptions options;
    options.env = {{"GNUPGHOME", home_.string()}};
    // The socket is not necessarily inside the home folder, so gpgconf is asked for its path.
    RunResult dirs = RunProgramChecked({"gpgconf", "--list-dirs", "agent-socket"}, options);
    std::string socket = dirs.out;
    while (!socket.empty() && (socket.back() == '\n' || socket.back() == '\r'))
        socket.pop_back();
    socket_ = socket;

    const fs::path logFile = home_ / "agent.log";
    const int logFd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (logFd < 0)
        throw std::system_error(errno, std::generic_category(), "open " + logFile.string());
    SpawnRequest request;
    // In the foreground, so the agent stays this process's child and is reaped here.
    request.argv = {"gpg-agent", "--homedir", home_.string(), "--daemon", "--no-detach"};
    request.stdoutFd = logFd;
    request.stderrFd = logFd;
    // This process's copy of the log descriptor is closed on both ways out.
    try {
        pid_ = Spawn(request);
    } catch (...) {
        ::close(logFd);
        throw;
    }
    ::close(logFd);

    const auto deadline = std::chrono::steady_clock::now() + kStartDeadline;
    while (!Accepts(socket_)) {
        int status = 0;
        // Notices an agent that died early, instead of waiting out the deadline. This call has
        // reaped it, so pid_ is cleared and the old id is not signalled later.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("gpg-agent exited (status " + std::to_string(status) + ")\nlog:\n" +
                                     Log());
        }
        if (std::chrono::steady_clock::now() > deadline) {
            const std::string log = Log();
            // The destructor does not run when a constructor throws, so the child has to be
            // stopped here.
            Stop();
            throw std::runtime_error("gpg-agent did not listen on " + socket_.string() + " in time\nlog:\n" +
                                     log);
        }
        std::this_thread::sleep_for(kPoll);
    }
}

GpgAgent::~GpgAgent() {
    Stop();
}

// The guard matters: kill with 0 or -1 would signal a whole group of processes. Clearing pid_
// makes a second call do nothing.
void GpgAgent::Stop() {
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    // A signal can interrupt the wait; giving up then would leave a zombie.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

std::string GpgAgent::AgentInfo() const {
    return socket_.string() + ":" + std::to_string(pid_) + ":1";
}

void GpgAgent::Preset(const std::string& id, const std::string& passphrase) const {
    RunOptions options;
    options.env = {{"GNUPGHOME", home_.string()}};
    // Hex keeps spaces and line breaks in the passphrase from splitting the command. With
    // --no-autostart the call cannot start a second agent.
    RunResult result = RunProgramChecked(
        {"gpg-connect-agent", "--no-autostart", "PRESET_PASSPHRASE " + id + " -1 " + Hex(passphrase), "/bye"},
        options);
    // The agent's refusal arrives as an ERR line in the output, so that is checked besides the
    // exit status.
    if (result.out.find("ERR") != std::string::npos)
        throw CommandFailed(std::move(result));
}

// Gives an empty text when there is no log file, so that building an error message does not itself
// throw for that reason.
std::string GpgAgent::Log() const {
    std::error_code ec;
    if (!fs::exists(home_ / "agent.log", ec))
        return {};
    return ReadFile(home_ / "agent.log");
}

} // namespace testsupport
