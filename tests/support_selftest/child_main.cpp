// Lets this test program serve as the child of the runner tests: started with
// "--zarnik-child <mode> [args...]" it does one small thing and exits before gtest starts.
#include "tests/support_selftest/child.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void WriteAll(int fd, const std::string& text) {
    WriteAll(fd, text.data(), text.size());
}

[[noreturn]] void HangForever() {
    for (;;)
        ::pause();
}

int RunChild(const std::string& mode, const std::vector<std::string>& args) {
    if (mode == "echo-args") {
        for (const auto& arg : args)
            WriteAll(1, arg.c_str(), arg.size() + 1); // each with its terminating NUL
        return 0;
    }
    if (mode == "streams") {
        // Interleaved, each stream far larger than a pipe's buffer.
        size_t size = std::stoul(args.at(0));
        std::string outChunk(4096, 'o'), errChunk(4096, 'e');
        for (size_t done = 0; done < size; done += 4096) {
            size_t n = std::min<size_t>(4096, size - done);
            WriteAll(1, outChunk.data(), n);
            WriteAll(2, errChunk.data(), n);
        }
        return 3;
    }
    if (mode == "exit")
        return std::stoi(args.at(0));
    if (mode == "env") {
        const char* value = std::getenv(args.at(0).c_str());
        WriteAll(1, value ? std::string(value) : std::string("<unset>"));
        return 0;
    }
    if (mode == "cwd") {
        char buf[4096];
        if (!::getcwd(buf, sizeof buf))
            return 1;
        WriteAll(1, buf);
        return 0;
    }
    if (mode == "cat") {
        char buf[65536];
        ssize_t n;
        while ((n = ::read(0, buf, sizeof buf)) > 0)
            WriteAll(1, buf, static_cast<size_t>(n));
        return 0;
    }
    if (mode == "close-stdin") {
        ::close(0);
        return 0;
    }
    if (mode == "hang")
        HangForever();
    if (mode == "hang-with-grandchild") {
        // The grandchild holds stdout and stderr open as long as it lives.
        if (::fork() == 0)
            HangForever();
        WriteAll(1, "started\n");
        HangForever();
    }
    if (mode == "signal") {
        ::raise(SIGTERM);
        return 0;
    }
    WriteAll(2, "unknown child mode " + mode + "\n");
    return 125;
}

// glibc hands constructors the program's arguments.
__attribute__((constructor)) void MaybeRunAsChild(int argc, char** argv, char**) {
    if (argc < 3 || std::strcmp(argv[1], testsupport_selftest::kChildFlag) != 0)
        return;
    std::vector<std::string> args(argv + 3, argv + argc);
    int code = RunChild(argv[2], args);
    ::_exit(code);
}

} // namespace

namespace testsupport_selftest {

std::vector<std::string> ChildCommand(const std::string& mode, const std::vector<std::string>& args) {
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string program = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string("/proc/self/exe");
    std::vector<std::string> argv{program, kChildFlag, mode};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

} // namespace testsupport_selftest
