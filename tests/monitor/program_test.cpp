// The program's lifecycle on real processes: one instance per user, the command-line words, the
// control channel, the autostart entry and the exit sequence.
#include "monitor/autostart.h"
#include "monitor/instance_channel.h"
#include "monitor/program.h"
#include "monitor/resource.h"
#include "monitor/settings_store.h"
#include "monitor/root_cache.h"
#include "tests/monitor/program_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/x_server.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>

namespace {

constexpr int kStopRequestExit = 666 & 0xFF;

class TilletProgramTest : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        std::filesystem::create_directories(sandbox().Home());
    }
    std::filesystem::path LogPath(const std::string& name) { return Path(name + ".log"); }

    // Waits for the cache of the first scan of the location (the scan's end is told before its
    // cache is saved) and removes it: a cache found later is what the program's end wrote, and only
    // it. False when none came within the bound.
    static bool DropFirstCache(const std::string& location) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::string cache;
        while ((cache = tillet::FindRootCacheFile(location)).empty()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::filesystem::remove(cache);
        return true;
    }

    // Asks the instance to stop and checks it ended as the stop request ends it.
    static void StopInstance(TilletProcess& instance) {
        EXPECT_EQ(RunTillet({"stop"}), 0);
        EXPECT_EQ(instance.WaitForExit(), kStopRequestExit) << instance.Log();
    }
};

struct NotRunningCase {
    std::string commandLine;
    bool starts;
};

void PrintTo(const NotRunningCase& c, std::ostream* os) {
    *os << "tillet \"" << c.commandLine << "\"";
}

// The command-line word as a case name.
std::string CommandLineName(const std::string& commandLine) {
    return commandLine.empty() ? "NoWord" : testsupport::CaseName(commandLine);
}

class TilletNotRunningTest : public TilletProgramTest,
                             public ::testing::WithParamInterface<NotRunningCase> {};

TEST_P(TilletNotRunningTest, WithNoInstanceRunningOnlyTheExactWordStopEndsAtOnce) {
    const NotRunningCase& c = GetParam();
    std::vector<std::string> args;
    if (!c.commandLine.empty())
        args.push_back(c.commandLine);
    TilletProcess instance(LogPath("instance"), args);
    if (!c.starts) {
        EXPECT_EQ(instance.WaitForExit(), 0);
        EXPECT_EQ(instance.Log().find("running"), std::string::npos);
        return;
    }
    ASSERT_TRUE(instance.WaitForLog("tillet: running")) << instance.Log();
    StopInstance(instance);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, TilletNotRunningTest,
                         ::testing::Values(NotRunningCase{"first", true}, NotRunningCase{"stop", false},
                                           NotRunningCase{"", true}, NotRunningCase{"Stop", true},
                                           NotRunningCase{"stop ", true}),
                         [](const auto& info) { return CommandLineName(info.param.commandLine); });

enum class Effect { Nothing, Stops, ShowsWindow };

struct RunningCase {
    std::string commandLine;
    Effect effect;
};

void PrintTo(const RunningCase& c, std::ostream* os) {
    *os << "tillet \"" << c.commandLine << "\"";
}

class TilletRunningTest : public TilletProgramTest, public ::testing::WithParamInterface<RunningCase> {};

TEST_P(TilletRunningTest, ASecondStartEndsWithZeroAndActsOnTheRunningInstance) {
    const RunningCase& c = GetParam();
    TilletProcess instance(LogPath("instance"), {});
    ASSERT_TRUE(instance.WaitForLog("tillet: running")) << instance.Log();

    std::vector<std::string> args;
    if (!c.commandLine.empty())
        args.push_back(c.commandLine);
    EXPECT_EQ(RunTillet(args), 0);

    switch (c.effect) {
    case Effect::Stops:
        EXPECT_EQ(instance.WaitForExit(), kStopRequestExit) << instance.Log();
        return;
    case Effect::ShowsWindow:
        EXPECT_TRUE(instance.WaitForLog("settings window shown")) << instance.Log();
        break;
    case Effect::Nothing:
        EXPECT_TRUE(instance.Running());
        break;
    }
    StopInstance(instance);
    if (c.effect == Effect::Nothing) {
        EXPECT_EQ(instance.Log().find("settings window shown"), std::string::npos) << instance.Log();
    }
    // No second set of watchers ever started.
    std::string log = instance.Log();
    EXPECT_EQ(log.find("tillet: running"), log.rfind("tillet: running"));
}

INSTANTIATE_TEST_SUITE_P(CommandLines, TilletRunningTest,
                         ::testing::Values(RunningCase{"first", Effect::Nothing},
                                           RunningCase{"stop", Effect::Stops},
                                           RunningCase{"", Effect::ShowsWindow},
                                           RunningCase{"Stop", Effect::ShowsWindow},
                                           RunningCase{"stop ", Effect::ShowsWindow}),
                         [](const auto& info) { return CommandLineName(info.param.commandLine); });

TEST_F(TilletProgramTest, TwoInstancesStartedAtOnceLeaveOneRunningThatShowsItsWindowToTheOther) {
    TilletProcess first(LogPath("first"), {});
    TilletProcess second(LogPath("second"), {});
    auto runningOne = [&]() -> TilletProcess* {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            if (first.Log().find("tillet: running") != std::string::npos)
                return &first;
            if (second.Log().find("tillet: running") != std::string::npos)
                return &second;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return nullptr;
    }();
    ASSERT_NE(runningOne, nullptr) << first.Log() << second.Log();
    TilletProcess& other = runningOne == &first ? second : first;
    EXPECT_EQ(other.WaitForExit(), 0) << other.Log();
    EXPECT_EQ(other.Log().find("tillet: running"), std::string::npos);
    EXPECT_TRUE(runningOne->WaitForLog("settings window shown")) << runningOne->Log();
    StopInstance(*runningOne);
}

TEST_F(TilletProgramTest, TheFirstStartWritesAnAutostartEntryThatStartsTheProgram) {
    TilletProcess instance(LogPath("instance"), {"first"});
    ASSERT_TRUE(instance.WaitForLog("tillet: running")) << instance.Log();
    std::string value;
    ASSERT_TRUE(tillet::ReadStartupValue(value));
    EXPECT_EQ(value, std::filesystem::canonical(TILLET_PROGRAM).string());
    EXPECT_NE(testsupport::ReadFile(tillet::AutostartEntryPath()).find("Exec=\""), std::string::npos);
    StopInstance(instance);
}

TEST_F(TilletProgramTest, AnAutostartEntryThatExistsIsKeptAsItIsDisabledOrNot) {
    for (const std::string& value : {std::string(), std::string("/opt/other place/tillet")}) {
        ASSERT_TRUE(tillet::WriteStartupValue(value));
        std::string before = testsupport::ReadFile(tillet::AutostartEntryPath());
        TilletProcess instance(LogPath("instance"), {});
        ASSERT_TRUE(instance.WaitForLog("tillet: running")) << instance.Log();
        StopInstance(instance);
        EXPECT_EQ(testsupport::ReadFile(tillet::AutostartEntryPath()), before);
        std::string read = "unread";
        ASSERT_TRUE(tillet::ReadStartupValue(read));
        EXPECT_EQ(read, value);
    }
}

TEST_F(TilletProgramTest, AutostartPathsWithReservedCharactersReadBackUnchanged) {
    for (const char* path : {"/opt/a b/tillet", "/opt/\"q\"/$x`y`/50%/back\\slash/tillet"}) {
        ASSERT_TRUE(tillet::WriteStartupValue(path));
        std::string read;
        ASSERT_TRUE(tillet::ReadStartupValue(read));
        EXPECT_EQ(read, path);
    }
    EXPECT_FALSE(tillet::WriteStartupValue("/opt/line\nbreak"));
}

TEST_F(TilletProgramTest, TheStopRequestEndsTheWatchersAfterTheySavedTheirCaches) {
    testsupport::WriteFile(sandbox().Home() / "wc" / ".svn" / "entries", "10\n\ndir\n3\n");
    TilletProcess instance(LogPath("instance"), {});
    ASSERT_TRUE(instance.WaitForLog("tillet: running")) << instance.Log();
    EXPECT_TRUE(instance.WaitForLog("tillet: watching " + sandbox().Home().string() + "/")) << instance.Log();
    // A scan stopped half-way keeps no cache: stop once it is over.
    ASSERT_TRUE(instance.WaitForLog("tillet: full scan ended")) << instance.Log();
    StopInstance(instance);
    EXPECT_FALSE(tillet::FindRootCacheFile(sandbox().Home().string() + "/").empty());
}

struct OpenWhileStoppedCase {
    std::string name;
    int button;        // of the settings window
    std::string shown; // what the driven program says as it opens
    bool cleanup;      // the clean-up, which the box only informs about, goes on
    bool realWindows;  // shown by the real-window driver (drawn in memory), else held open headless
    friend void PrintTo(const OpenWhileStoppedCase& c, std::ostream* out) { *out << c.name; }
};

class TilletOpenWhileStoppedTest : public TilletProgramTest,
                                   public ::testing::WithParamInterface<OpenWhileStoppedCase> {};

// The stop request ends the settings window, and the box or chooser it shows with it; the program
// ends as on any stop, writing its settings, its watchers saving their caches.
TEST_P(TilletOpenWhileStoppedTest, TheStopRequestClosesTheBoxOrChooserAndTheProgramEndsAsOnAnyStop) {
    const OpenWhileStoppedCase& c = GetParam();
    if (c.realWindows) {
        sandbox().Env().Set("ZARNIK_WINDOWS", "1");
        sandbox().Env().Set("QT_QPA_PLATFORM", "offscreen");
    }
    testsupport::WriteFile(sandbox().Home() / "wc" / ".svn" / "entries", "10\n\ndir\n3\n");
    std::string home = sandbox().Home().string() + "/";
    TilletProcess instance(LogPath("instance"), {}, DRIVEN_TILLET_PROGRAM);
    ASSERT_TRUE(instance.WaitForLog("tillet: running")) << instance.Log();
    ASSERT_TRUE(DropFirstCache(home)) << instance.Log();
    EXPECT_EQ(RunTillet({}), 0);
    ASSERT_TRUE(instance.WaitForLog("settings window shown")) << instance.Log();

    ASSERT_TRUE(instance.Input("click " + std::to_string(c.button)));
    ASSERT_TRUE(instance.WaitForLog("driven: " + c.shown)) << instance.Log();
    EXPECT_EQ(RunTillet({"stop"}), 0);
    // A person answering what may still show changes nothing.
    instance.Input("answer " + std::to_string(1) /* OK */);
    EXPECT_EQ(instance.WaitForExit(), kStopRequestExit) << instance.Log();

    std::string log = instance.Log();
    EXPECT_NE(log.find("driven: closed"), std::string::npos) << log;
    EXPECT_NE(log.find("tillet: ended with 666"), std::string::npos) << log;
    for (const char* name : {"CheckSVN", "CheckCVS"}) {
        std::string value = "(missing)";
        tillet::RegReadString(HKEY_CURRENT_USER, tillet::SettingPath(name), value);
        EXPECT_EQ(value, "1") << name;
    }
    // A clean-up throws the caches away (the next start scans in full); otherwise the stopped
    // watcher saved its cache.
    EXPECT_EQ(tillet::FindRootCacheFile(home).empty(), c.cleanup) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Openings, TilletOpenWhileStoppedTest,
    ::testing::Values(
        OpenWhileStoppedCase{"Box", IDC_CLEANUP_RESTART, "box \"Information\" shown", true, false},
        OpenWhileStoppedCase{"Chooser", IDC_ADD_LOCATION, "folder chooser shown", false, false},
        OpenWhileStoppedCase{"BoxInAWindow", IDC_CLEANUP_RESTART, "box \"Information\" shown", true, true},
        OpenWhileStoppedCase{"ChooserInAWindow", IDC_ADD_LOCATION, "folder chooser shown", false, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(TilletProgramTest, TheCredentialCheckTellsTheSocketPeersUser) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(tillet::PeerIsUser(pair[0], ::geteuid()));
    EXPECT_FALSE(tillet::PeerIsUser(pair[0], ::geteuid() + 1));
    ::close(pair[0]);
    ::close(pair[1]);
}

TEST_F(TilletProgramTest, ARequestFromAnotherUserIsRefusedAndOneFromTheSameUserIsHandled) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "becoming another user needs root";
    // A folder that another user may enter, so that only the credential check stands in the way.
    std::filesystem::path folder = Path("open-runtime");
    std::filesystem::create_directories(folder);
    ::chmod(sandbox().Root().c_str(), 0755);
    ::chmod(folder.c_str(), 0777);
    tillet::InstanceLock lock;
    ASSERT_TRUE(lock.Acquire(folder.string()));
    std::string socket = (folder / "tillet.sock").string();
    ::chmod(socket.c_str(), 0777);
    std::atomic<int> handled{0};
    lock.Serve([&](tillet::Request) { ++handled; });

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(10);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ::_exit(11);
        // The refusal may come, and the socket close, before the request is written.
        (void)!::send(fd, "stop\n", 5, MSG_NOSIGNAL);
        char reply[16] = {};
        ssize_t got = ::read(fd, reply, sizeof reply - 1);
        ::_exit(got > 0 && std::strncmp(reply, "refused", 7) == 0 ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(handled, 0);

    EXPECT_EQ(tillet::SendRequest(folder.string(), tillet::Request::Show), tillet::SendResult::Done);
    EXPECT_EQ(handled, 1);
}

TEST_F(TilletProgramTest, TheRuntimeFolderIsPrivateToTheUser) {
    auto folder = tillet::RuntimeFolder();
    ASSERT_TRUE(folder);
    struct stat st {};
    ASSERT_EQ(::stat(folder->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::chmod(folder->c_str(), 0777);
    ASSERT_TRUE(tillet::RuntimeFolder());
    ASSERT_EQ(::stat(folder->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

} // namespace

// The real windows' thread ends before the program does: the libraries it draws with tear their
// state down at exit, and a thread still drawing then crashes the ending program.
TEST_F(TilletProgramTest, WithRealWindowsTheSettingsWindowShowsAndTheStopEndsTheProgramCleanly) {
    setenv("ZARNIK_WINDOWS", "1", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TilletProcess instance(LogPath("instance"), {});
    ASSERT_TRUE(instance.WaitForLog("tillet: running")) << instance.Log();
    EXPECT_EQ(RunTillet({}), 0);
    EXPECT_TRUE(instance.WaitForLog("settings window shown")) << instance.Log();
    StopInstance(instance);
    EXPECT_EQ(instance.Log().find("another thread"), std::string::npos) << instance.Log();
}

// Qt takes the windows' thread for the process's main thread and releases its data again at exit,
// after that thread ended: what its plugins left behind must still find it. Several watchers end
// before it, each its own thread.
TEST_F(TilletProgramTest, WithRealWindowsAndSeveralLocationsEveryStopEndsWithTheStopCode) {
    sandbox().Env().Set("ZARNIK_WINDOWS", "1");
    sandbox().Env().Set("QT_QPA_PLATFORM", "offscreen");
    std::string locations = sandbox().Home().string() + "/;1;";
    std::string last;
    for (const char* name : {"first", "second", "third"}) {
        last = sandbox().MakeDir(name).string() + "/";
        locations += last + ";1;";
    }
    ASSERT_TRUE(tillet::RegWriteString(HKEY_CURRENT_USER, tillet::SettingPath("CheckDrivers"), locations));
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        TilletProcess instance(LogPath("instance"), {});
        ASSERT_TRUE(instance.WaitForLog("tillet: running")) << instance.Log();
        EXPECT_TRUE(instance.WaitForLog("watching " + last)) << instance.Log();
        StopInstance(instance);
        if (HasFailure())
            return;
    }
}

namespace {

struct DisplayGoneCase {
    std::string name;
    int button;        // of the settings window, clicked before the display goes; 0: none
    std::string shown; // what the driven program says as the box or chooser opens
    bool cleanup;      // the clean-up, which the box only informs about, goes on and drops the caches
    friend void PrintTo(const DisplayGoneCase& c, std::ostream* out) { *out << c.name; }
};

class TilletDisplayGoneTest : public TilletProgramTest,
                              public ::testing::WithParamInterface<DisplayGoneCase> {};

// The display goes away at log-out, with the program idle or a box or chooser of its open: it ends
// as the stop request ends it, its watchers saving their caches, the instance lock free again.
TEST_P(TilletDisplayGoneTest, WhenTheDisplayGoesTheProgramEndsAsOnTheStopRequest) {
    const DisplayGoneCase& c = GetParam();
    std::optional<testsupport::XServer> server = testsupport::XServer::Start();
    ASSERT_TRUE(server) << "no Xvfb";
    sandbox().Env().Set("ZARNIK_WINDOWS", "1");
    sandbox().Env().Set("QT_QPA_PLATFORM", "xcb");
    sandbox().Env().Set("DISPLAY", server->Display());
    testsupport::WriteFile(sandbox().Home() / "wc" / ".svn" / "entries", "10\n\ndir\n3\n");
    std::string home = sandbox().Home().string() + "/";
    TilletProcess instance(LogPath("instance"), {}, c.button != 0 ? DRIVEN_TILLET_PROGRAM : TILLET_PROGRAM);
    ASSERT_TRUE(instance.WaitForLog("tillet: running")) << instance.Log();
    ASSERT_TRUE(DropFirstCache(home)) << instance.Log();
    if (c.button != 0) {
        EXPECT_EQ(RunTillet({}), 0);
        ASSERT_TRUE(instance.WaitForLog("settings window shown")) << instance.Log();
        ASSERT_TRUE(instance.Input("click " + std::to_string(c.button)));
        ASSERT_TRUE(instance.WaitForLog("driven: " + c.shown)) << instance.Log();
    }

    server->End();
    EXPECT_EQ(instance.WaitForExit(), kStopRequestExit) << instance.Log();
    std::string log = instance.Log();
    EXPECT_NE(log.find("tillet: ended with 666"), std::string::npos) << log;
    EXPECT_EQ(log.find("terminate called"), std::string::npos) << log;
    EXPECT_EQ(tillet::FindRootCacheFile(home).empty(), c.cleanup) << log;
    std::optional<std::string> folder = tillet::RuntimeFolder();
    ASSERT_TRUE(folder);
    tillet::InstanceLock lock;
    EXPECT_TRUE(lock.Acquire(*folder));
}

INSTANTIATE_TEST_SUITE_P(
    Moments, TilletDisplayGoneTest,
    ::testing::Values(DisplayGoneCase{"Idle", 0, "", false},
                      DisplayGoneCase{"BoxOpen", IDC_CLEANUP_RESTART, "box \"Information\" shown", true},
                      DisplayGoneCase{"ChooserOpen", IDC_ADD_LOCATION, "folder chooser shown", false}),
    [](const auto& info) { return info.param.name; });

} // namespace
