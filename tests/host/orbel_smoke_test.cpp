// scc-host against the real provider: it loads, starts a session and ends it.
#include "tests/host/host_fixture.h"
#include "tests/support/artifacts.h"
#include "tests/support/files.h"
#include "tests/support/runner.h"

#include <gtest/gtest.h>

namespace {

// Runs a short script through scc-host and checks its exit status and the lines printed about the
// provider.
class OrbelSmokeTest : public testsupport::SandboxTest {};

TEST_F(OrbelSmokeTest, InitializeGetVersionUninitialize) {
    auto script = Path("smoke.scc");
    // 0x00010003 holds the major version in the high word and the minor in the low one, so it
    // stands for 1.3.
    testsupport::WriteFile(script, "initialize \"Microsoft Visual C++\"\n"
                                   "expect SCC_OK\n"
                                   "get-version\n"
                                   "expect 0x00010003\n"
                                   "uninitialize\n"
                                   "expect SCC_OK\n");
    testsupport::RunResult r = hosttest::RunOrbelScript(script);
    EXPECT_EQ(r.exitCode, 0) << r.Describe();
    EXPECT_EQ(r.out.find("host: the provider lacks"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  provider name: \"Zarnik Halvyn\"\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  capabilities: 0x5240F3FF "), std::string::npos) << r.out;
    // The script ends its own session, so the host must have nothing left to close and not print
    // its closing line.
    EXPECT_EQ(r.out.find("end of script"), std::string::npos) << r.out;
}

} // namespace
