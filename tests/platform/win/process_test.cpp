/*
 * Runs real child processes through the platform layer and checks what reaches them and what comes
 * back. Most process tests go through RunHelper, which starts the helper program with captured
 * streams, waits for its end and only then fetches exit code and output. Tests of running
 * children, failed starts and mixed waits call the layer directly and use a file named "go" or a
 * signal to decide when a child ends. The link tests put a recording script in place of xdg-open
 * on PATH and read back the arguments it was given.
 */
#include "platform/win/cmdline.h"
#include "platform/win/error.h"
#include "platform/win/handle.h"
#include "platform/win/process.h"
#include "platform/win/shell.h"
#include "platform/win/sync.h"
#include "platform/win/thread.h"

#include "tests/support/files.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <fcntl.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

#ifndef ZARNIK_PROC_HELPER
#error "tests.cmake gives the helper program's path"
#endif

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// One minute, used both for waits on handles and for polling. It is an upper bound for a hung
// child; passing runs end as soon as the condition holds.
constexpr DWORD kDeadlineMs = 60000;
const std::string kHelper = ZARNIK_PROC_HELPER;

// Polls every 5 ms and tests the condition before the clock, so it is evaluated at least once.
// Returns false once the deadline has passed.
bool Eventually(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The helper's NUL-terminated argument records.
Args SplitRecords(const std::string& text) {
    Args records;
    size_t start = 0;
    // An empty argument is a record too: "a", NUL, NUL, "b", NUL gives "a", "" and "b", and start
    // ends at 5, the text's size. Bytes after the last NUL leave start short of the size and fail
    // the check below.
    for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        records.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "unterminated record";
    return records;
}

// Starts a child with its streams captured and collects them; a child that does not end in
// time (a deadlock) is killed and fails the test instead of hanging it.
win::CapturedRun RunHelper(const Args& argv, win::ProcessOptions options = {}) {
    win::CapturedRun run;
    // Overrides whatever the caller chose for these two streams; the other options pass through
    // unchanged.
    options.output = options.error = win::StdStream::Capture;
    DWORD pid = 0;
    HANDLE process = win::StartProcess(argv, options, &pid);
    EXPECT_NE(process, nullptr) << "error " << win::GetLastError();
    if (!process)
        return run;
    // Nothing is read here before the child ends, so a child that writes more than a pipe holds
    // can finish only if the library drains both pipes meanwhile. The failure message reads
    // argv[1], so callers pass at least a program and a command.
    if (win::WaitForSingleObject(process, kDeadlineMs) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the child did not end: " << argv[1];
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        // The kill takes effect asynchronously. Waiting again lets the exit code and output below
        // be those of an ended child.
        win::WaitForSingleObject(process, kDeadlineMs);
    }
    EXPECT_TRUE(win::GetExitCodeProcess(process, &run.exitCode));
    EXPECT_TRUE(win::GetProcessOutput(process, &run.output, &run.error));
    win::CloseHandle(process);
    return run;
}

class Processes : public testsupport::SandboxTest {};

// Whatever a shell would make of these, the child gets each one whole and unchanged.
const Args kHostileArguments = {
    "with space",
    "quote\"inside",
    "'single'",
    "semi;colon",
    "$(touch pwned1)",
    "`touch pwned2`",
    "a|b",
    "> redirected",
    "&& touch pwned3",
    "",
    "*",
    "-dash",
    "--option=x",
    "back\\slash\\",
    "new\nline",
    "%PATH%",
};

TEST_F(Processes, ArgumentsArriveWholeFromAVector) {
    Args argv = {kHelper, "args"};
    argv.insert(argv.end(), kHostileArguments.begin(), kHostileArguments.end());
    win::ProcessOptions options;
    // The hostile arguments use relative names, so if a shell did interpret them, the files would
    // appear in this folder, where the loop below looks.
    options.workingFolder = sandbox().Root().string();
    auto run = RunHelper(argv, options);
    EXPECT_EQ(run.exitCode, 0u) << run.error;
    EXPECT_EQ(SplitRecords(run.output), kHostileArguments);
    for (const char* name : {"pwned1", "pwned2", "pwned3", "redirected"})
        EXPECT_FALSE(fs::exists(Path(name))) << name;
}

TEST_F(Processes, AFilledTemplateStartsWithEachValueAsOneArgument) {
    const fs::path record = Path("record");
    const std::string base = Path("my files/base \"1\"; rm -rf x | y $(z).c").string();
    const std::string mine = Path("mine `w` & v.c").string();
    // %mine stands outside quotes although its value holds spaces, and must still arrive as part
    // of one argument. %missing has no value and stays as written. The helper leaves out its own
    // path, the command and the record file, so three records remain.
    std::string commandTemplate = "\"%tool\" args-to \"%record\" /base:\"%base\" /mine:%mine %missing";
    auto argv = win::FillCommandTemplate(
        commandTemplate,
        {{"%tool", kHelper}, {"%record", record.string()}, {"%base", base}, {"%mine", mine}});
    win::CapturedRun run;
    ASSERT_TRUE(win::RunAndCapture(argv, run));
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(SplitRecords(testsupport::ReadFile(record)),
              (Args{"/base:" + base, "/mine:" + mine, "%missing"}));
}

TEST_F(Processes, OutputAndErrorAreCapturedApart) {
    auto out = RunHelper({kHelper, "print", "to stdout"});
    EXPECT_EQ(out.output, "to stdout");
    EXPECT_EQ(out.error, "");
    auto err = RunHelper({kHelper, "eprint", "to stderr"});
    EXPECT_EQ(err.output, "");
    EXPECT_EQ(err.error, "to stderr");

    win::CapturedRun run;
    ASSERT_TRUE(win::RunAndCapture({kHelper, "eprint", "waited for"}, run));
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.error, "waited for");
}

TEST_F(Processes, LargeOutputOnBothStreamsDoesNotDeadlock) {
    // This is 3145745 bytes: 768 full pieces of 4096 and a last one of 17. The helper alternates
    // blocking writes to both streams, so a reader that emptied one before touching the other
    // would leave the child stuck on the full pipe.
    const size_t size = 3 * 1024 * 1024 + 17;
    auto run = RunHelper({kHelper, "flood", std::to_string(size)});
    EXPECT_EQ(run.exitCode, 0u);
    ASSERT_EQ(run.output.size(), size);
    ASSERT_EQ(run.error.size(), size);
    EXPECT_EQ(run.output.find_first_not_of('o'), std::string::npos);
    EXPECT_EQ(run.error.find_first_not_of('e'), std::string::npos);
}

TEST_F(Processes, InputTextIsFedWhileOutputIsRead) {
    std::string input;
    // Over 2 MiB, far more than a pipe holds by default. The helper writes each block back before
    // reading the next, so sending all input before reading any output would block both sides.
    // Numbered lines make lost or reordered blocks visible.
    for (int i = 0; input.size() < 2 * 1024 * 1024; ++i)
        input += "line " + std::to_string(i) + "\n";
    win::ProcessOptions options;
    options.inputText = input;
    auto run = RunHelper({kHelper, "echo-stdin"}, options);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output.size(), input.size());
    // Comparing inside EXPECT_TRUE keeps two megabyte-sized strings out of a failure message.
    EXPECT_TRUE(run.output == input);

    // Without input text the child reads an empty /dev/null instead of waiting.
    auto empty = RunHelper({kHelper, "echo-stdin"});
    EXPECT_EQ(empty.output, "");
}

TEST_F(Processes, InputTheChildDoesNotReadIsNoFault) {
    win::ProcessOptions options;
    // The helper prints and exits without reading stdin, so the writer meets a closed pipe with
    // most of the 4 MiB unsent. That must neither end this process nor spoil the child's result.
    options.inputText = std::string(4 * 1024 * 1024, 'x');
    auto run = RunHelper({kHelper, "print", "done"}, options);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, "done");
}

TEST_F(Processes, ExitCodesAreReported) {
    // A normal exit status has eight bits, so 255 is the largest a child can report.
    for (int status : {0, 1, 7, 42, 255}) {
        auto run = RunHelper({kHelper, "exit", std::to_string(status)});
        EXPECT_EQ(run.exitCode, static_cast<DWORD>(status));
    }
}

TEST_F(Processes, WorkingFolderAndEnvironment) {
    const fs::path folder = sandbox().MakeDir("work dir");
    win::ProcessOptions options;
    options.workingFolder = folder.string();
    options.environment = {{"ZARNIK_TEST_VALUE", "a b;$(c)"}};
    // getcwd gives a path with symbolic links resolved, hence the canonical form on the expected
    // side.
    EXPECT_EQ(RunHelper({kHelper, "cwd"}, options).output, fs::canonical(folder).string());
    EXPECT_EQ(RunHelper({kHelper, "env", "ZARNIK_TEST_VALUE"}, options).output, "a b;$(c)");
    // The caller's environment reaches the child too.
    EXPECT_EQ(RunHelper({kHelper, "env", "HOME"}, options).output, sandbox().Home().string());
    // Run without the option, this shows that the variable was set for the earlier children and
    // not in this process.
    EXPECT_EQ(RunHelper({kHelper, "env", "ZARNIK_TEST_VALUE"}).output, "(unset)");
}

TEST_F(Processes, ChildrenGetNoDescriptorsButTheirStreams) {
    // One left open for inheritance, as a careless host might, and a sibling's pipes.
    int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 0);
    DWORD siblingPid = 0;
    // The sibling hangs, so it is still running while the next child starts.
    HANDLE sibling = win::StartProcess({kHelper, "hang"}, {}, &siblingPid);
    ASSERT_NE(sibling, nullptr);
    win::ProcessOptions options;
    options.inputText = "some input";
    // The helper lists descriptors above 2 and skips the one it reads the list with, so empty
    // output means nothing was inherited. The input text adds a stdin pipe, whose writing end must
    // not reach the child either.
    EXPECT_EQ(RunHelper({kHelper, "fds"}, options).output, "");
    ::kill(static_cast<pid_t>(siblingPid), SIGKILL);
    EXPECT_EQ(win::WaitForSingleObject(sibling, kDeadlineMs), WAIT_OBJECT_0);
    win::CloseHandle(sibling);
    ::close(leaked);
}

TEST_F(Processes, StartFailuresAreErrors) {
    testsupport::WriteFile(Path("not-executable"), "#!/bin/sh\n");
    struct Case {
        Args argv;
        std::string folder;
        DWORD error;
    };
    // A name without a slash is searched on PATH, while a folder given as the program is found but
    // cannot be executed. In the working folder case the program itself exists, so the error must
    // point to the folder.
    const Case cases[] = {
        {{"/nonexistent/zarnik-program"}, "", ERROR_FILE_NOT_FOUND},
        {{"zarnik-no-such-program-anywhere"}, "", ERROR_FILE_NOT_FOUND},
        {{Path("not-executable").string()}, "", ERROR_ACCESS_DENIED},
        {{sandbox().Root().string()}, "", ERROR_ACCESS_DENIED},
        {{kHelper, "cwd"}, Path("no such folder").string(), ERROR_DIRECTORY},
        {{}, "", ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        win::ProcessOptions options;
        options.workingFolder = c.folder;
        // Several cases expect the same code, so without the reset an error left by the previous
        // case could satisfy the next.
        win::SetLastError(0);
        EXPECT_EQ(win::StartProcess(c.argv, options), nullptr) << (c.argv.empty() ? "" : c.argv[0]);
        EXPECT_EQ(win::GetLastError(), c.error) << (c.argv.empty() ? "" : c.argv[0]);
    }
    win::CapturedRun run;
    EXPECT_FALSE(win::RunAndCapture({"/nonexistent/zarnik-program"}, run));
}

TEST_F(Processes, ARunningChildHasNoExitCodeNorOutputUntilItEnds) {
    DWORD pid = 0;
    HANDLE process = win::StartProcess({kHelper, "hang"}, {}, &pid);
    ASSERT_NE(process, nullptr);
    DWORD code = 0;
    EXPECT_TRUE(win::GetExitCodeProcess(process, &code));
    // STILL_ACTIVE is 259, outside the 0 to 255 of an exit status, so it cannot be mistaken for
    // one. The call itself succeeds while the child runs.
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(win::WaitForSingleObject(process, 10), WAIT_TIMEOUT);
    std::string output;
    EXPECT_FALSE(win::GetProcessOutput(process, &output, nullptr));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));

    // A child ended by a signal reports 128 + the signal.
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    ASSERT_EQ(win::WaitForSingleObject(process, kDeadlineMs), WAIT_OBJECT_0);
    EXPECT_TRUE(win::GetExitCodeProcess(process, &code));
    // SIGKILL is 9, so the code is 137.
    EXPECT_EQ(code, 128u + SIGKILL);
    EXPECT_TRUE(win::GetProcessOutput(process, &output, nullptr));
    EXPECT_TRUE(win::CloseHandle(process));
}

TEST_F(Processes, WaitsWorkAcrossObjectKinds) {
    // Manual reset and initially unset: once set, the event stays signalled through later waits.
    HANDLE event = win::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE process = win::StartProcess({kHelper, "wait-file", Path("go").string()});
    ASSERT_NE(process, nullptr);
    // The child runs until this thread creates the file, so the two end close together in either
    // order.
    HANDLE thread = win::StartThread([&] {
        testsupport::WriteFile(Path("go"), "");
        return 0u;
    });
    HANDLE three[] = {event, process, thread};
    // The event is never set: the any-wait gives the process or the thread.
    DWORD first = win::WaitForMultipleObjects(3, three, FALSE, kDeadlineMs);
    // An any-wait returns the index of a signalled handle: 1 for the process, 2 for the thread.
    EXPECT_TRUE(first == WAIT_OBJECT_0 + 1 || first == WAIT_OBJECT_0 + 2) << first;
    EXPECT_EQ(win::WaitForMultipleObjects(3, three, TRUE, 10), WAIT_TIMEOUT);
    HANDLE two[] = {process, thread};
    EXPECT_EQ(win::WaitForMultipleObjects(2, two, TRUE, kDeadlineMs), WAIT_OBJECT_0);
    win::SetEvent(event);
    // The process and the thread were already waited for above. An ended one stays signalled, so
    // waiting again succeeds.
    EXPECT_EQ(win::WaitForMultipleObjects(3, three, TRUE, kDeadlineMs), WAIT_OBJECT_0);
    for (HANDLE h : three)
        win::CloseHandle(h);
}

TEST_F(Processes, ClosedHandleOfARunningChildIsStillReaped) {
    // Started and forgotten, as a launched GUI program is; the child must not linger as a zombie.
    DWORD pid = 0;
    HANDLE process = win::StartProcess({kHelper, "wait-file", Path("go").string()}, {}, &pid);
    ASSERT_NE(process, nullptr);
    // Closed before "go" exists, so the child is certainly still running at this point.
    win::CloseHandle(process);
    testsupport::WriteFile(Path("go"), "");
    // A zombie keeps its entry under /proc until its parent collects it, so the entry vanishes
    // only after reaping.
    const std::string proc = "/proc/" + std::to_string(pid);
    EXPECT_TRUE(Eventually([&] { return !fs::exists(proc); })) << "child " << pid << " was not reaped";
}

TEST_F(Processes, AForkedCopyOfThisProcessRunsChildrenOfItsOwn) {
    // The library's reaper runs in this process; a forked copy has no such thread.
    ASSERT_EQ(RunHelper({kHelper, "exit", "3"}).exitCode, 3u);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        win::CapturedRun run;
        const bool ok = win::RunAndCapture({kHelper, "print", "from the copy"}, run) && run.exitCode == 0 &&
                        run.output == "from the copy";
        // The copy's result travels back as its exit status. _exit skips the exit handlers and
        // stdio buffers inherited from the test runner, which would otherwise run or be flushed
        // twice.
        _exit(ok ? 0 : 1);
    }
    // A copy whose child is never reaped hangs: it is given a generous deadline, then killed.
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the copy runs and its pid once it has ended, so
    // polling never blocks past the deadline.
    const bool ended = Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; });
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(ended) << "the forked copy hung waiting for its child";
    EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// ---- links ----

TEST(Links, OnlyWebAndMailAddressesAreOpenable) {
    // Schemes match in any letter case, and shell characters are no ground for refusal because the
    // address is handed over as a single argument.
    for (const char* url : {"http://example.com", "https://example.com/a b;c|d$(x)?q=`y`",
                            "HTTPS://EXAMPLE.COM", "mailto:someone@example.com"})
        EXPECT_TRUE(win::IsOpenableLink(url)) << url;
    // Refused are other schemes, missing schemes, an empty host or recipient, and line breaks. A
    // leading dash would be read by the started program as an option.
    for (const char* url :
         {"", "file:///etc/passwd", "javascript:alert(1)", "-e", "--help", "www.example.com",
          "ftp://example.com", "http://", "http:///etc/passwd", "https:", "mailto:", "/usr/bin/xterm",
          "C:\\tools\\merge.exe", "http://example.com\n--new-window", "data:text/html,x", "xdg-open"})
        EXPECT_FALSE(win::IsOpenableLink(url)) << url;
}

class LinkOpening : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        testsupport::SandboxTest::SetUp();
        // A stand-in xdg-open that records its arguments.
        const fs::path bin = sandbox().MakeDir("bin");
        record_ = Path("record");
        // Recorded() waits only for the file to exist, so the script writes to a ".part" file and
        // renames it when complete. Writing to the final name directly could let a test read half
        // a record.
        testsupport::WriteFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + record_.string() +
                                                     ".part'\nmv '" + record_.string() + ".part' '" +
                                                     record_.string() + "'\n");
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        sandbox().Env().Set("PATH", bin.string() + ":/usr/bin:/bin");
    }

    Args Recorded() {
        EXPECT_TRUE(Eventually([&] { return fs::exists(record_); })) << "xdg-open was not run";
        // After a timeout an empty list is returned, so the caller's comparison fails instead of
        // reading a file that is not there.
        return fs::exists(record_) ? SplitRecords(testsupport::ReadFile(record_)) : Args{};
    }

    fs::path record_;
};

TEST_F(LinkOpening, AnAddressGoesToXdgOpenAsOneArgument) {
    const std::string url = "https://example.com/a b;c|d$(touch pwned)?q=`x`&r=1";
    EXPECT_TRUE(win::OpenLink(url));
    EXPECT_EQ(Recorded(), (Args{url}));
    // The address holds a touch command; a shell anywhere on the way would have run it.
    EXPECT_FALSE(fs::exists(Path("pwned")));
}

TEST_F(LinkOpening, ARefusedAddressStartsNothing) {
    for (const char* url : {"file:///etc/passwd", "--help", "javascript:alert(1)"}) {
        win::SetLastError(0);
        EXPECT_FALSE(win::OpenLink(url)) << url;
        EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << url;
    }
    EXPECT_FALSE(fs::exists(record_));

    EXPECT_TRUE(win::OpenLink("mailto:a@example.com"));
    EXPECT_EQ(Recorded(), (Args{"mailto:a@example.com"}));
}

TEST_F(LinkOpening, MissingXdgOpenIsReported) {
    sandbox().Env().Set("PATH", Path("empty").string());
    EXPECT_FALSE(win::OpenLink("https://example.com"));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

} // namespace
