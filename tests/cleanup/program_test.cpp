// The built `brask` as a person runs it, on a display of the test's own.
#include "tests/support/testsupport.h"
#include "tests/support/x_server.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace {

class BraskProgramTest : public testsupport::SandboxTest {};

// The display goes away at log-out while the wizard shows: the program ends with the code the
// window system's library ends it with, without an abort.
TEST_F(BraskProgramTest, WhenTheDisplayGoesTheProgramEndsWithoutAnAbort) {
    std::optional<testsupport::XServer> server = testsupport::XServer::Start();
    ASSERT_TRUE(server) << "no Xvfb";
    sandbox().Env().Set("ZARNIK_WINDOWS", "1");
    sandbox().Env().Set("QT_QPA_PLATFORM", "xcb");
    sandbox().Env().Set("DISPLAY", server->Display());
    std::filesystem::path log = Path("brask.log");
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    testsupport::SpawnRequest request;
    request.argv = {BRASK_PROGRAM};
    request.stderrFd = fd;
    pid_t pid = testsupport::Spawn(request);
    ::close(fd);
    // The wizard's window is on the display.
    auto shown = [&] {
        return testsupport::RunProgram({"xwininfo", "-root", "-tree", "-display", server->Display()})
                   .out.find("\"Brask\"") != std::string::npos;
    };
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!shown() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(shown()) << testsupport::ReadFile(log);

    server->End();
    int status = 0;
    pid_t done = 0;
    end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (done != pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        FAIL() << "still running\n" << testsupport::ReadFile(log);
    }
    std::string said = testsupport::ReadFile(log);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status) << "\n" << said;
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    EXPECT_EQ(said.find("terminate called"), std::string::npos) << said;
}

} // namespace
