// SccRunScc: the configured GUI program starts from an argument vector, its placeholders filled in
// per argument, never through a shell.
#include "provider/core/gui_launcher.h"
#include "tests/provider/core/exports_fixture.h"
#include "tests/provider/core/stand_in_session.h"
#include "tests/support/files.h"

#include "scc/scc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace exportstest {
namespace {

// A program that writes its arguments, each ended by a zero byte, into a file, which appears
// whole (renamed into place).
std::filesystem::path WriteRecorder(const std::filesystem::path& folder) {
    std::filesystem::path script = folder / "record args.sh";
    std::filesystem::path out = folder / "args";
    testsupport::WriteFile(script, "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + out.string() + ".tmp' && mv '" +
                                       out.string() + ".tmp' '" + out.string() + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

// The recorded arguments; fails the test when the program has not written them in time.
std::vector<std::string> RecordedArguments(const std::filesystem::path& folder) {
    std::filesystem::path out = folder / "args";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(out) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!std::filesystem::exists(out)) {
        ADD_FAILURE() << "the program did not record its arguments";
        return {};
    }
    std::string text = testsupport::ReadFile(out);
    std::vector<std::string> arguments;
    size_t start = 0;
    for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        arguments.push_back(text.substr(start, end - start));
    return arguments;
}

class RunSccInProcess : public InProcessTest {};

TEST_F(RunSccInProcess, AProjectPathWithBlanksQuotesAndSemicolonsArrivesAsOneArgument) {
    std::filesystem::path script = WriteRecorder(Path("gui"));
    StandInSession session;
    session.options["/LAUNCHEXE"] = "\"" + script.string() + "\" %Path --url=%URL %Path";
    session.projectPath = "/srv/my \"proj\"; touch " + Path("pwned").string() + " /a b";
    session.projectUrlOfPath = "file:///r/a b?x=1&y=2";
    EXPECT_EQ(SccRunScc(&session, nullptr, 0, nullptr), SCC_OK);
    EXPECT_EQ(
        RecordedArguments(Path("gui")),
        (std::vector<std::string>{session.projectPath, "--url=file:///r/a b?x=1&y=2", session.projectPath}));
    EXPECT_FALSE(std::filesystem::exists(Path("pwned")));
    EXPECT_TRUE(session.boxes.empty());
}

TEST_F(RunSccInProcess, AFolderNotUnderControlGivesAnEmptyUrl) {
    std::filesystem::path script = WriteRecorder(Path("gui"));
    StandInSession session;
    session.options["/LAUNCHEXE"] = "\"" + script.string() + "\" %URL| %Path";
    session.projectPath = "/w";
    EXPECT_EQ(SccRunScc(&session, nullptr, 0, nullptr), SCC_OK);
    EXPECT_EQ(RecordedArguments(Path("gui")), (std::vector<std::string>{"|", "/w"}));
}

TEST_F(RunSccInProcess, UnconfiguredOrUnstartableProgramsAreReportedAndStillSucceed) {
    struct Case {
        const char* commandLine;
        const char* caption;
        UINT style;
    } cases[] = {
        {"", "Information", MB_ICONINFORMATION},
        {"ab", "Information", MB_ICONINFORMATION},
        {"/nonexistent/gui %Path", "Error", MB_ICONERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine);
        StandInSession session;
        session.options["/LAUNCHEXE"] = c.commandLine;
        EXPECT_EQ(SccRunScc(&session, nullptr, 0, nullptr), SCC_OK);
        ASSERT_EQ(session.boxes.size(), 1u);
        EXPECT_EQ(session.boxes[0].caption, c.caption);
        EXPECT_EQ(session.boxes[0].style, c.style);
    }
}

TEST(LaunchArguments, PlaceholdersAreFilledPerArgument) {
    EXPECT_EQ(LaunchArguments("gui %Path", "a b", ""), (std::vector<std::string>{"gui", "a b"}));
    // Case-sensitive, and a value is never searched for placeholders again.
    EXPECT_EQ(LaunchArguments("gui %path %Path", "%URL", "u"),
              (std::vector<std::string>{"gui", "%path", "%URL"}));
    EXPECT_EQ(LaunchArguments("\"C:/Program Files/gui\" /p:%Path", "x", ""),
              (std::vector<std::string>{"C:/Program Files/gui", "/p:x"}));
}

class RunSccThroughTheHost : public HostTest {};

TEST_F(RunSccThroughTheHost, TheConfiguredProgramGetsItsArgumentsUntouchedByAnyShell) {
    std::filesystem::path script = WriteRecorder(Path("gui"));
    Initialize();
    SetTestMode();
    SetOption("/LAUNCHEXE", "\"" + script.string() + "\" \"one arg; $(touch " + Path("pwned").string() +
                                ")\" two|three `x`");
    EXPECT_EQ(env().RunScc({"/w/a.c"}), SCC_OK);
    EXPECT_EQ(
        RecordedArguments(Path("gui")),
        (std::vector<std::string>{"one arg; $(touch " + Path("pwned").string() + ")", "two|three", "`x`"}));
    EXPECT_FALSE(std::filesystem::exists(Path("pwned")));
}

TEST_F(RunSccThroughTheHost, AnUnconfiguredProgramStartsNothingAndSucceeds) {
    Initialize();
    SetTestMode();
    SetOption("/LAUNCHEXE", "ab");
    EXPECT_EQ(env().RunScc({}), SCC_OK);
}

} // namespace
} // namespace exportstest
