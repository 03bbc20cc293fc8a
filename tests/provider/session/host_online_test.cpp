// On-line and off-line end to end, with svnserve on 127.0.0.1 stopped and started again: the status
// flags, the off-line gate of a file operation with its boxes, opening a project while the server is
// away, and coming back on-line through the checks the environment's calls force.
#include "tests/provider/session/host_fixture_extra.h"

#include "tests/support/host/user_settings.h"

#include <string>
#include <vector>

namespace providertest {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr const char* kOfflineCaption = "Offline mode";
constexpr const char* kOfflineQuestion = "Are you still offline?";
constexpr const char* kStillUnreachable = "Sorry, but SVN repository still cannot be reached.";

void WriteSetting(const char* name, const char* value) {
    providertest::WriteSetting("SVN", name, value);
}

class HostOnlineTest : public HostServerProjectTest {
protected:
    // a.txt modified here, stale.txt newer in the repository.
    void ServeChangedWorkingCopy() {
        ServeWorkingCopy({{"a.txt", "a\n"}, {"stale.txt", "s\n"}});
        testsupport::WorkingCopy other = repo().Checkout(Path("other"), "project");
        other.Write("stale.txt", "s2\n");
        other.Commit("newer", "stale.txt");
        swc().Write("a.txt", "a2\n");
    }
    // Settings of a run outside test mode; the background check is switched off, so that only the
    // environment's calls change the on-line state here.
    static void WriteSettings(const char* sessionTime) {
        WriteSetting("SERVERSTATUS", "1");
        WriteSetting("PLUGINSESSION_TIME", sessionTime);
        WriteUserValue("Software\\Zarnik Software\\Halvyn\\SVN", "AUTOONLINE", "0");
    }

    // The flags of a.txt and stale.txt in one call, in a new burst of calls (after a pause longer
    // than a session time of 10 ms).
    std::vector<LONG> FlagsInNewBurst() {
        PauseLongerThan(lastCall_, milliseconds(10));
        host::StatusResult result =
            env().QueryInfo({swc().Path("a.txt").string(), swc().Path("stale.txt").string()});
        lastCall_ = steady_clock::now();
        EXPECT_EQ(result.result, SCC_OK);
        return result.status;
    }
    SCCRTN GetA() {
        SCCRTN result = env().Get({swc().Path("a.txt").string()}, 0);
        lastCall_ = steady_clock::now();
        return result;
    }
    static bool Has(const std::vector<std::string>& captions, const std::string& caption) {
        return std::find(captions.begin(), captions.end(), caption) != captions.end();
    }

    steady_clock::time_point lastCall_;
    const std::vector<LONG> online_ = {0x1803, 0x21};
    // Local status only: the file stays modified, the out-of-date mark needs the server.
    const std::vector<LONG> offline_ = {0x1803, 0x1};
};

TEST_F(HostOnlineTest, InTestModeEveryBurstAsksTheServer) {
    ServeChangedWorkingCopy();
    OpenServedProject(true);
    SetOption("/SVN/SERVERSTATUS", "1");
    SetOption("/SVN/PLUGINSESSION_TIME", "10");
    EXPECT_EQ(FlagsInNewBurst(), online_);
    EXPECT_EQ(StatusRequestsIn(server().Log(), "/project"), 1u);

    server().Stop();
    EXPECT_EQ(FlagsInNewBurst(), offline_);
    // SccQueryInfoEx asks for the server's status, and gets the local one.
    host::StatusResult forced =
        env().QueryInfoEx({swc().Path("a.txt").string(), swc().Path("stale.txt").string()});
    lastCall_ = steady_clock::now();
    EXPECT_EQ(forced.result, SCC_OK);
    EXPECT_EQ(forced.status, offline_);
    // Refused without a box: test mode shows none and does not ask.
    EXPECT_EQ(GetA(), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(boxes().TakeCaptions(), std::vector<std::string>{});

    server().Start();
    EXPECT_EQ(FlagsInNewBurst(), online_);
    EXPECT_EQ(StatusRequestsIn(server().Log(), "/project"), 2u);
}

TEST_F(HostOnlineTest, TheGateAsksWhileOffLineAndAForcedCheckBringsTheProjectBack) {
    ServeChangedWorkingCopy();
    WriteSettings("3600000");
    OpenServedProject(false);
    EXPECT_EQ(FlagsInNewBurst(), online_);

    server().Stop();
    // The project's on-line answer stands until something checks again: the gate lets the get
    // through, and the get finds nothing it could bring.
    EXPECT_EQ(GetA(), SCC_OK);
    EXPECT_EQ(boxes().TakeCaptions(), std::vector<std::string>{});

    // SccPopulateList checks the server, whatever the project's answer was.
    host::StatusResult listed =
        env().PopulateList(SCC_COMMAND_CHECKOUT, {swc().Path("a.txt").string()}, 0, true);
    EXPECT_EQ(listed.result, SCC_OK);
    lastCall_ = steady_clock::now();

    // Off-line now. NO forces a check; the server is still away: a second box, and a refusal.
    boxes().driver().AnswerBox(
        testui::BoxAnswer::Press(IDNO).ForCaption(kOfflineCaption).Containing(kOfflineQuestion));
    boxes().driver().AnswerBox(
        testui::BoxAnswer::Press(IDOK).ForCaption(kOfflineCaption).Containing(kStillUnreachable));
    EXPECT_EQ(GetA(), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(boxes().TakeCaptions(), (std::vector<std::string>{kOfflineCaption, kOfflineCaption}));
    std::vector<ui::BoxRecord> shown = boxes().Boxes();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0].request.style, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
    EXPECT_NE(shown[0].request.text.find("Press 'NO' to force server status check"), std::string::npos);
    EXPECT_EQ(shown[1].request.style, 0x40030u);

    // NO stored nothing, so the next get asks again; YES is remembered for the rest of the burst.
    boxes().driver().AnswerBox(
        testui::BoxAnswer::Press(IDYES).ForCaption(kOfflineCaption).Containing(kOfflineQuestion));
    EXPECT_EQ(GetA(), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(boxes().TakeCaptions(), std::vector<std::string>{kOfflineCaption});
    EXPECT_EQ(GetA(), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(boxes().TakeCaptions(), std::vector<std::string>{});

    // New bursts: status is local only, and stays so after the server is back, until a check.
    WriteSetting("PLUGINSESSION_TIME", "10");
    EXPECT_EQ(FlagsInNewBurst(), offline_);
    server().Start();
    EXPECT_EQ(FlagsInNewBurst(), offline_);
    EXPECT_EQ(StatusRequestsIn(server().Log(), "/project"), 1u);

    // The remembered YES went with the burst: the gate asks, NO finds the server and the get runs
    // (it succeeds, or fails with the error box; either way it was not refused).
    PauseLongerThan(lastCall_, milliseconds(10));
    boxes().driver().AnswerBox(
        testui::BoxAnswer::Press(IDNO).ForCaption(kOfflineCaption).Containing(kOfflineQuestion));
    boxes().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    SCCRTN got = GetA();
    std::vector<std::string> captions = boxes().TakeCaptions();
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions[0], kOfflineCaption);
    EXPECT_EQ(std::count(captions.begin(), captions.end(), kOfflineCaption), 1);
    EXPECT_TRUE(got == SCC_OK || Has(captions, "SVN error")) << "the get was refused";

    // Back on-line: the next burst asks the server for the folder's status again.
    const size_t before = StatusRequestsIn(server().Log(), "/project");
    EXPECT_EQ(FlagsInNewBurst(), online_);
    EXPECT_EQ(StatusRequestsIn(server().Log(), "/project"), before + 1);
}

TEST_F(HostOnlineTest, AProjectOpenedWhileTheServerIsAwayComesBackAfterAForcedCheck) {
    ServeChangedWorkingCopy();
    WriteSettings("10");
    server().Stop();
    // The working copy itself says where the project belongs: no server needed to open it.
    OpenServedProject(false);
    EXPECT_EQ(FlagsInNewBurst(), offline_);
    server().Start();
    EXPECT_EQ(FlagsInNewBurst(), offline_);
    EXPECT_EQ(StatusRequestsIn(server().Log(), "/project"), 0u);

    PauseLongerThan(lastCall_, milliseconds(10));
    host::StatusResult listed =
        env().PopulateList(SCC_COMMAND_CHECKOUT, {swc().Path("a.txt").string()}, 0, true);
    lastCall_ = steady_clock::now();
    EXPECT_EQ(listed.result, SCC_OK);
    EXPECT_EQ(listed.status, std::vector<LONG>{0x1803});

    EXPECT_EQ(FlagsInNewBurst(), online_);
    EXPECT_GE(StatusRequestsIn(server().Log(), "/project"), 1u);
    EXPECT_EQ(boxes().TakeCaptions(), std::vector<std::string>{});
}

TEST_F(HostOnlineTest, FolderStatusComesFromTheKnownModulesWhileTheServerIsAway) {
    ServeWorkingCopy({{"a.txt", "a\n"}, {"sub/b.txt", "b\n"}, {"sub/deep/c.txt", "c\n"}});
    std::filesystem::create_directories(swc().Path("local/inner"));
    OpenServedProject(true);
    // "local/inner": the server's word is that not even its parent is there.
    host::StatusResult folders = env().DirQueryInfo(
        {swc().Path("sub").string(), swc().Path("local").string(), swc().Path("local/inner").string()});
    EXPECT_EQ(folders.result, SCC_OK);
    EXPECT_EQ(folders.status, (std::vector<LONG>{1, 0, 0}));

    server().Stop();
    // The project folder's listing is known already; the sub-folder's would need the server, which
    // cannot answer: no answer, not "not in the repository".
    folders = env().DirQueryInfo({swc().Path("sub").string(), swc().Path("sub/deep").string()});
    EXPECT_EQ(folders.result, SCC_OK);
    EXPECT_EQ(folders.status, (std::vector<LONG>{1, -1}));

    server().Start();
    folders = env().DirQueryInfo({swc().Path("sub/deep").string()});
    EXPECT_EQ(folders.result, SCC_OK);
    EXPECT_EQ(folders.status, (std::vector<LONG>{1}));
}

} // namespace
} // namespace providertest
