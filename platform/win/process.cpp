/*
 * Starts child processes with posix_spawn and reports their exit code and captured output through
 * process handles. StartProcess resolves the program, builds the environment and the three
 * standard streams into a plan, and Launch spawns the child and passes the parent's pipe ends to
 * the reaper. From then on the caller only sees the ProcessObject: its exit code and output can be
 * read once it is signalled. RunAndCapture strings these steps together for callers that just want
 * the result. Failures are reported through the last error, so helpers return an errno value or a
 * reason code for their caller to translate.
 */
#include "platform/win/process.h"

#include "platform/win/child_reaper.h"
#include "platform/win/error.h"
#include "platform/win/unique_fd.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace win {

namespace {

// ---- descriptors owned for the length of a start ----

using Fd = detail::UniqueFd;

// A close-on-exec copy of fd numbered 3 or above, so that putting the child's streams in place
// never overwrites another source.
Fd HighCopy(int fd) {
    return Fd(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
}

// What a child's standard stream comes from.
struct StreamSource {
    // Null is the default, so a stream nobody configures is connected to /dev/null. Inherit adds
    // no file action, which leaves the child with the parent's descriptor of the same number.
    enum Kind { Null, Inherit, Descriptor } kind = Null;
    int fd = -1; // for Descriptor: a parent descriptor numbered 3 or above
};

struct SpawnRequest {
    std::string program; // resolved path
    std::vector<std::string> argv;
    std::string workingFolder;
    std::vector<std::string> environment; // NAME=value, the whole environment
    StreamSource streams[3];
};

// posix_spawn; returns 0 or an errno value.
int Spawn(const SpawnRequest& request, pid_t* pid) {
    // Each step below runs only while rc is 0, so the first failure is kept as the result and
    // control still reaches the two destroy calls at the end. The file actions run in the child in
    // the order they are added.
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (int rc = posix_spawn_file_actions_init(&actions))
        return rc;
    if (int rc = posix_spawnattr_init(&attributes)) {
        posix_spawn_file_actions_destroy(&actions);
        return rc;
    }
    int rc = 0;
    // Indexed by the child's descriptor number: standard input is read, output and error are
    // written.
    static const int kOpenFlags[3] = {O_RDONLY, O_WRONLY, O_WRONLY};
    for (int i = 0; i < 3 && rc == 0; ++i) {
        const StreamSource& source = request.streams[i];
        if (source.kind == StreamSource::Null)
            rc = posix_spawn_file_actions_addopen(&actions, i, "/dev/null", kOpenFlags[i], 0);
        else if (source.kind == StreamSource::Descriptor)
            rc = posix_spawn_file_actions_adddup2(&actions, source.fd, i);
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Descriptors a host opened without close-on-exec stay out of the child.
    if (rc == 0)
        rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    if (rc == 0 && !request.workingFolder.empty())
        rc = posix_spawn_file_actions_addchdir_np(&actions, request.workingFolder.c_str());
    if (rc == 0) {
        // The child starts with no blocked signals and default dispositions, whatever the
        // calling thread or the host had set.
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        // The dispositions of SIGKILL and SIGSTOP cannot be changed, so they are left out of the
        // set to reset.
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        // The mask and the default set take effect only with these flags.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    if (rc == 0) {
        // The pointer arrays borrow the strings of the request, which must stay unchanged until
        // posix_spawn returns. Both arrays end with a null pointer, as exec expects.
        std::vector<char*> argv;
        for (const auto& argument : request.argv)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const auto& entry : request.environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        // posix_spawn does no PATH search of its own; the path was resolved beforehand. argv[0]
        // stays as the caller wrote it and may differ from that path. The error comes back as the
        // return value, not in errno.
        rc = posix_spawn(pid, request.program.c_str(), &actions, &attributes, argv.data(), envp.data());
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

std::vector<std::string> CurrentEnvironment() {
    std::vector<std::string> environment;
    for (char** entry = environ; entry && *entry; ++entry)
        environment.emplace_back(*entry);
    return environment;
}

// Replaces the variable or adds it. Every earlier entry of that name is dropped, so no duplicate
// survives. The comparison includes the "=": setting PATH removes "PATH=/bin" but leaves
// "PATHEXT=x". A name that is empty or holds "=" or a zero byte is refused, since it could not be
// told apart in a NAME=value string.
bool SetVariable(std::vector<std::string>& environment, const std::string& name, const std::string& value) {
    if (name.empty() || name.find('=') != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    std::erase_if(environment, [&](const std::string& entry) {
        return entry.size() > name.size() && entry[name.size()] == '=' &&
               entry.compare(0, name.size(), name) == 0;
    });
    environment.push_back(name + "=" + value);
    return true;
}

// Ties a relative path to the parent's current folder. The child changes to its working folder
// before the program is executed, so a relative path would otherwise be looked up there. If the
// current folder cannot be read, the path comes back unchanged.
std::string Absolute(const std::string& path) {
    if (path.empty() || path[0] == '/')
        return path;
    // With a null buffer and size 0 the library allocates the result, hence the free below.
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd)
        return path;
    std::string full = cwd;
    std::free(cwd);
    // In the root folder cwd is already "/", and a second slash is not added.
    if (full.back() != '/')
        full.push_back('/');
    return full + path;
}

// 0 when path is a program that can be run, else the reason.
DWORD CheckProgram(const std::string& path) {
    // stat follows symbolic links, so a link to a runnable file passes. A folder exists but is not
    // a regular file, so it counts as access denied rather than not found.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    if (!S_ISREG(info.st_mode) || ::access(path.c_str(), X_OK) != 0)
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// True for a name with at least one character before the suffix, in any letter case: "a.EXE"
// passes, while ".exe" is too short and "bin/.exe" has only a slash before the suffix. Stripping
// the suffix therefore never leaves an empty file name.
bool EndsWithExe(const std::string& name) {
    if (name.size() < 5)
        return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".exe" && name[name.size() - 5] != '/';
}

// Looks for the name as given. One with a slash is a path and skips the PATH search. On failure
// the result is empty and *why holds the reason.
std::string FindExactly(const std::string& name, DWORD* why) {
    if (name.find('/') != std::string::npos) {
        std::string path = Absolute(name);
        *why = CheckProgram(path);
        return *why == ERROR_SUCCESS ? path : std::string();
    }
    const char* variable = std::getenv("PATH");
    std::string folders = variable ? variable : "/usr/local/bin:/usr/bin:/bin";
    *why = ERROR_FILE_NOT_FOUND;
    size_t start = 0;
    // The bound is inclusive so that an empty last entry is visited too. For "/bin:/opt" start
    // goes 0, 5, 10 and the loop ends because 10 exceeds the length 9.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        start = end + 1;
        // Empty and relative entries would make the current folder a place programs come from.
        if (folder.empty() || folder[0] != '/')
            continue;
        if (folder.back() != '/')
            folder.push_back('/');
        std::string path = folder + name;
        DWORD reason = CheckProgram(path);
        if (reason == ERROR_SUCCESS)
            return path;
        // A file that exists but cannot be run does not stop the search; it is remembered, because
        // it tells the caller more than "not found" if no later folder has the program.
        if (reason == ERROR_ACCESS_DENIED)
            *why = reason;
    }
    return std::string();
}

// Tries the exact name first and then, for "tool.exe", the name "tool". The reason from the second
// try is used only when the first found nothing, so an access error on the exact name is not
// hidden.
std::string ResolveProgram(const std::string& name, DWORD* why) {
    *why = ERROR_FILE_NOT_FOUND;
    if (name.empty())
        return std::string();
    std::string path = FindExactly(name, why);
    if (path.empty() && EndsWithExe(name)) {
        DWORD second = ERROR_FILE_NOT_FOUND;
        path = FindExactly(name.substr(0, name.size() - 4), &second);
        if (path.empty() && *why == ERROR_FILE_NOT_FOUND)
            *why = second;
    }
    return path;
}

// The stream plan of a start, with the pipes whose parent ends go to the reaper.
struct StartPlan {
    SpawnRequest request;
    std::vector<Fd> keepUntilSpawned; // child ends and copies, closed after the spawn
    Fd inputFd, outputFd, errorFd;    // parent ends
    std::string input;
};

// A pipe whose child end is numbered 3 or above and whose parent end does not block.
bool MakePipe(StartPlan& plan, int stream, Fd& parentEnd) {
    // Both ends are close-on-exec from the start, so a process started by another thread meanwhile
    // does not keep them across its exec.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    Fd readEnd(fds[0]), writeEnd(fds[1]);
    Fd& childEnd = stream == 0 ? readEnd : writeEnd;
    Fd& ownEnd = stream == 0 ? writeEnd : readEnd;
    // The original child end is closed when this function returns; only the copy remains, and the
    // plan owns it.
    Fd childCopy = HighCopy(childEnd.Get());
    if (childCopy.Get() < 0)
        return false;
    ::fcntl(ownEnd.Get(), F_SETFL, ::fcntl(ownEnd.Get(), F_GETFL) | O_NONBLOCK);
    // The request holds just the number. The copy in keepUntilSpawned keeps it open until the
    // spawn.
    plan.request.streams[stream] = StreamSource{StreamSource::Descriptor, childCopy.Get()};
    plan.keepUntilSpawned.push_back(std::move(childCopy));
    parentEnd = std::move(ownEnd);
    return true;
}

// Starts the planned child and hands it to the reaper; returns its object or null with the
// last error set.
std::shared_ptr<ProcessObject> Launch(StartPlan& plan) {
    // Checked up front so that a bad working folder is reported as ERROR_DIRECTORY and not as a
    // failure of the program itself.
    if (!plan.request.workingFolder.empty()) {
        struct stat info;
        if (::stat(plan.request.workingFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            SetLastError(ERROR_DIRECTORY);
            return nullptr;
        }
    }
    // Asked before the spawn, so that no child is started when there is no reaper to collect it.
    if (!ReaperReady()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    pid_t pid = -1;
    if (int rc = Spawn(plan.request, &pid)) {
        SetLastError(rc == ENOEXEC ? ERROR_BAD_EXE_FORMAT : ErrorFromErrno(rc));
        return nullptr;
    }
    // The parent must drop its copies of the child's ends: while it held the write end of an
    // output pipe, reading that pipe would never reach end of file.
    plan.keepUntilSpawned.clear();
    // Stays -1 when the system call is unavailable or fails; the start goes on without it.
    int pidfd = -1;
#ifdef SYS_pidfd_open
    // The child cannot have been reaped yet (only the reaper reaps), so the pid is still its.
    pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0)
        ::fcntl(pidfd, F_SETFD, FD_CLOEXEC);
#endif
    auto process = std::make_shared<ProcessObject>(pid, pidfd);
    // Release gives up ownership of the parent ends, so the plan's destructor no longer closes
    // them. Streams without a pipe have no descriptor to pass on.
    WatchChild(WatchedChild{process, plan.inputFd.Release(), plan.outputFd.Release(), plan.errorFd.Release(),
                            std::move(plan.input)});
    return process;
}

} // namespace

// ---- Win32-shaped ----

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
    auto object = ObjectFromHandleAs<ProcessObject>(process);
    if (!object || exitCode == nullptr) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The code is only reported once the reaper has also collected the output: a caller that
    // sees an exit code can always read the whole output.
    *exitCode = object->IsSignalled() ? object->ExitCode() : STILL_ACTIVE;
    return TRUE;
}

// ---- argument vectors ----

std::string FindProgram(const std::string& name, DWORD* error) {
    // The optional error is written on success too, so it never keeps a stale value.
    DWORD why = ERROR_SUCCESS;
    std::string path = ResolveProgram(name, &why);
    if (error)
        *error = path.empty() ? why : ERROR_SUCCESS;
    return path;
}

// Everything that can be checked without a child is checked first. On an early return the plan's
// destructor closes the pipes made so far. The returned handle is the caller's to close.
HANDLE StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options, DWORD* processId) {
    if (argv.empty() || argv[0].empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    StartPlan plan;
    DWORD why = ERROR_FILE_NOT_FOUND;
    plan.request.program = ResolveProgram(argv[0], &why);
    if (plan.request.program.empty()) {
        SetLastError(why);
        return nullptr;
    }
    plan.request.argv = argv;
    plan.request.workingFolder = options.workingFolder;
    plan.request.environment = CurrentEnvironment();
    // Applied one after another on top of the parent's environment, so an option overrides an
    // inherited variable of the same name.
    for (const auto& [name, value] : options.environment) {
        if (!SetVariable(plan.request.environment, name, value)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }

    bool ok = true;
    // Input text wins over inheritInput when both are given.
    if (options.inputText) {
        ok = MakePipe(plan, 0, plan.inputFd);
        plan.input = *options.inputText;
    } else if (options.inheritInput) {
        plan.request.streams[0] = StreamSource{StreamSource::Inherit, -1};
    }
    const StdStream modes[2] = {options.output, options.error};
    Fd* parentEnds[2] = {&plan.outputFd, &plan.errorFd};
    // Index 0 is output and 1 is error, so stream number i + 1 is 1 or 2. A mode other than
    // Capture or Inherit leaves the stream on /dev/null.
    for (int i = 0; i < 2 && ok; ++i) {
        if (modes[i] == StdStream::Capture)
            ok = MakePipe(plan, i + 1, *parentEnds[i]);
        else if (modes[i] == StdStream::Inherit)
            plan.request.streams[i + 1] = StreamSource{StreamSource::Inherit, -1};
    }
    if (!ok) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }

    auto process = Launch(plan);
    if (!process)
        return nullptr;
    if (processId)
        *processId = static_cast<DWORD>(process->Pid());
    return RegisterHandle(process);
}

BOOL GetProcessOutput(HANDLE process, std::string* output, std::string* error) {
    auto object = ObjectFromHandleAs<ProcessObject>(process);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Until the object is signalled the output may be incomplete, so none of it is handed out.
    if (!object->IsSignalled()) {
        SetLastError(ERROR_IO_PENDING);
        return FALSE;
    }
    object->Output(output, error);
    return TRUE;
}

// Captures both streams whatever the given options say; the other options are kept. It blocks
// without a time limit, and FALSE means the child was not started: a child that ran and failed
// still gives TRUE, with its code in the result.
BOOL RunAndCapture(const std::vector<std::string>& argv, CapturedRun& result, const ProcessOptions& options) {
    ProcessOptions captured = options;
    captured.output = StdStream::Capture;
    captured.error = StdStream::Capture;
    HANDLE process = StartProcess(argv, captured);
    if (!process)
        return FALSE;
    // The object must be signalled before the next two calls, otherwise they would yield
    // STILL_ACTIVE and ERROR_IO_PENDING.
    WaitForSingleObject(process, INFINITE);
    GetExitCodeProcess(process, &result.exitCode);
    GetProcessOutput(process, &result.output, &result.error);
    CloseHandle(process);
    return TRUE;
}

} // namespace win
