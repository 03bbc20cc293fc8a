// The status query exports: what reaches the environment's arrays and callbacks.
#include "host/records.h"
#include "platform/ui/defs.h"
#include "platform/ui/dialogcore.h"
#include "provider/core/export_state.h"
#include "provider/core/process_state.h"
#include "tests/provider/core/exports_fixture.h"
#include "tests/provider/core/stand_in_session.h"
#include "tests/support/files.h"
#include "tests/support/host/recorded.h"

#include "scc/scc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace exportstest {
namespace {

// Drives the status exports in-process against a StandInSession, which supplies the statuses,
// listings and events and notes the calls made to it. Each test fills the session, calls one or
// more exports as the environment would, and compares the arrays written and the callback records
// kept by host::Recorder. Arrays start with values such as -1 or -7 that the expected results do
// not contain, so an element left unwritten shows up. The control key state is shared by the
// process and is released again in TearDown.
class StatusTest : public InProcessTest {
protected:
    void SetUp() override {
        InProcessTest::SetUp();
        TestMode = 1;
    }
    void TearDown() override {
        // A key left held would change the outcome of later tests that depend on it, so it is
        // released even when a test ends early.
        ui::HeldKeys()[VK_CONTROL] = false;
        InProcessTest::TearDown();
    }
    std::string P(const char* rel) { return Path(rel).string(); }
};

// Turns each record into one line such as "add 4097 /w/b.c", so that a whole sequence, its order
// included, is compared in one expectation.
std::vector<std::string> Describe(const std::vector<host::PopulateEntry>& entries) {
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(std::string(e.add ? "add " : "remove ") + std::to_string(e.status) + " " + e.file);
    return out;
}

TEST_F(StatusTest, QueryInfoExWritesEveryStatusFirstAndStopsWhenTheEnvironmentSaysSo) {
    StandInSession session;
    session.statusOf = {{"/w/a.c", 1}, {"/w/b.c", 0x1001}, {"/w/c.c", 0}};
    session.extendedText = {{"/w/a.c", "12"}};
    LPCSTR names[] = {"/w/a.c", "/w/b.c", "/w/c.c"};
    // The recorder gets the same pointers that the export receives, which is what lets a record be
    // traced back to its index in the caller's list.
    std::vector<LPCSTR> nameList(std::begin(names), std::end(names));
    for (bool stopAtFirst : {true, false}) {
        SCOPED_TRACE(stopAtFirst);
        host::Recorder recorder;
        if (stopAtFirst)
            recorder.SetAnswers({false, SCC_MSG_RTN_OK, std::nullopt, 1});
        recorder.BeginCall(&nameList);
        LONG status[3] = {-1, -1, -1};
        SCCRTN result = SccQueryInfoEx(&session, 3, names, status, host::Recorder::QueryInfoExProc(),
                                       recorder.CallerData());
        recorder.EndCall();
        EXPECT_EQ(result, stopAtFirst ? SCC_I_OPERATIONCANCELED : SCC_OK);
        // The array is complete even in the run that stops after one record, so statuses are
        // written before the callback is first called. A cancelled call still leaves the caller
        // with 1, 0x1001 and 0.
        EXPECT_EQ(std::vector<LONG>(status, status + 3), (std::vector<LONG>{1, 0x1001, 0}));
        auto records = providertest::Recorded<host::InfoExEntry>(recorder);
        // Fatal, because the code below indexes the records and a short list would be read past
        // its end.
        ASSERT_EQ(records.size(), stopAtFirst ? 1u : 3u);
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].size, QUERYINFOEX_RECORD_SIZE);
            EXPECT_EQ(records[i].kind, QUERYINFOEX_KIND_STATUSTEXT);
            EXPECT_TRUE(records[i].reservedZero);
            // The environment's own element, not a copy.
            EXPECT_EQ(records[i].fileIndex, static_cast<int>(i));
            EXPECT_TRUE(records[i].hasStatusText);
        }
        EXPECT_EQ(records[0].statusText, "12");
        // The stopped run has no second record. In the full run b.c has no extended text, and the
        // record then carries an empty text rather than none.
        if (!stopAtFirst) {
            EXPECT_EQ(records[1].statusText, "");
        }
    }
}

// With a count of 0 a null name list is accepted, the array keeps its -7 and the session is not
// asked.
TEST_F(StatusTest, QueryInfoWithNoFilesWritesNothing) {
    StandInSession session;
    LONG status[1] = {-7};
    EXPECT_EQ(SccQueryInfo(&session, 0, nullptr, status), SCC_OK);
    EXPECT_EQ(status[0], -7);
    EXPECT_TRUE(session.calls.empty());
}

// The check comes before any work: the call list stays empty after all four calls, including the
// one where the names are null as well.
TEST_F(StatusTest, AMissingStatusArrayFailsInsteadOfBeingWrittenThrough) {
    StandInSession session;
    LPCSTR names[] = {"/w/a.c"};
    EXPECT_EQ(SccQueryInfo(&session, 1, names, nullptr), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(SccDirQueryInfo(&session, 1, names, nullptr), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(SccQueryInfoEx(&session, 1, names, nullptr, nullptr, nullptr), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(SccQueryInfo(&session, 1, nullptr, nullptr), SCC_E_NONSPECIFICERROR);
    EXPECT_TRUE(session.calls.empty());
}

TEST_F(StatusTest, EventsComeOneByOneAndAnEmptyQueueLeavesTheBufferAlone) {
    StandInSession session;
    session.events = {{"/w/a b.c", 0x21}, {"/w/c.c", 1}};
    char name[MAX_PATH] = "untouched";
    LONG status = -1;
    LONG remaining = -1;
    EXPECT_EQ(SccGetEvents(&session, name, &status, &remaining), SCC_OK);
    EXPECT_STREQ(name, "/w/a b.c");
    EXPECT_EQ(status, 0x21);
    // The count excludes the event just handed over: two queued events give 1 here and 0 after the
    // next call.
    EXPECT_EQ(remaining, 1);
    EXPECT_EQ(SccGetEvents(&session, name, &status, &remaining), SCC_OK);
    EXPECT_STREQ(name, "/w/c.c");
    EXPECT_EQ(remaining, 0);
    // The buffer and both numbers are reset so that the third call, on the empty queue, shows what
    // it writes: status and remaining become 0, the name is left as it was, and the result is
    // still SCC_OK.
    std::strcpy(name, "untouched");
    status = remaining = -1;
    EXPECT_EQ(SccGetEvents(&session, name, &status, &remaining), SCC_OK);
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(remaining, 0);
}

TEST_F(StatusTest, QueryChangesHandsOneRecordPerFileWithItsFullPath) {
    StandInSession session;
    // One name has backslashes and the other a doubled slash; the records and the session both get
    // the cleaned form, "C:/w/a.c" and "/w/b.c".
    LPCSTR names[] = {"C:\\w\\a.c", "/w//b.c"};
    host::Recorder recorder;
    EXPECT_EQ(SccQueryChanges(&session, 2, names, host::Recorder::QueryChangesProc(), recorder.CallerData()),
              SCC_OK);
    auto records = providertest::Recorded<host::ChangeEntry>(recorder);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].file, "C:/w/a.c");
    EXPECT_EQ(records[1].file, "/w/b.c");
    for (const auto& r : records) {
        EXPECT_EQ(r.size, sizeof(QUERYCHANGESDATA));
        EXPECT_EQ(r.changeType, static_cast<DWORD>(SCC_CHANGE_DIFFERENT));
        EXPECT_FALSE(r.hasLatestName);
    }
    // One question per file, in the caller's order.
    EXPECT_EQ(session.calls, (std::vector<std::string>{"QueryChanges C:/w/a.c", "QueryChanges /w/b.c"}));
}

TEST_F(StatusTest, PopulateDirListReportsFoldersAndOnlyWithTheOptionFiles) {
    StandInSession session;
    // Names are relative to the listed folder and a trailing slash marks a folder. The export
    // joins them and drops the slash, so "a/" under "/c/w" is reported as "/c/w/a".
    session.listings["/c/w"] = {"a/", "a/b.txt", "c.txt"};
    // The second folder has no listing; it adds no records and does not make the call fail.
    LPCSTR folders[] = {"/c/w", "/c/unlisted"};
    for (LONG options : {SCC_PDL_INCLUDEFILES, SCC_PDL_ONELEVEL}) {
        SCOPED_TRACE(options);
        host::Recorder recorder;
        EXPECT_EQ(SccPopulateDirList(&session, 2, folders, host::Recorder::PopulateDirProc(),
                                     recorder.CallerData(), options),
                  SCC_OK);
        std::vector<std::string> seen;
        for (const auto& e : providertest::Recorded<host::DirEntry>(recorder))
            seen.push_back((e.folder ? "folder " : "file ") + e.name);
        if (options == SCC_PDL_INCLUDEFILES)
            EXPECT_EQ(seen,
                      (std::vector<std::string>{"folder /c/w/a", "file /c/w/a/b.txt", "file /c/w/c.txt"}));
        else
            EXPECT_EQ(seen, std::vector<std::string>{"folder /c/w/a"});
    }
}

TEST_F(StatusTest, PopulateListFollowsTheRulesOfEachCommand) {
    for (const char* name : {"w/a.c", "w/b.c", "w/c.c"})
        testsupport::WriteFile(Path(name), "x\n");
    const std::string a = P("w/a.c"), b = P("w/b.c"), c = P("w/c.c"), r = P("w/r.c");
    // Each case gives the files the environment already lists and the callback records that should
    // correct that list: "add" for a file it lacks, "remove" for one that does not fit the
    // command. The number is the file's status, for example 4097 = 0x1001 for controlled and
    // checked out by the user.
    struct Case {
        const char* name;
        LONG command;
        std::vector<std::string> files;
        bool withStatus;
        std::vector<std::string> seen;
    } cases[] = {
        {"get: repository entries and controlled neighbours",
         SCC_COMMAND_GET,
         {a},
         true,
         {"add 4097 " + b, "add 1 " + r}},
        {"get without a status array: only additions",
         SCC_COMMAND_GET,
         {a},
         false,
         {"add 4097 " + b, "add 1 " + r}},
        {"add: controlled files go", SCC_COMMAND_ADD, {a, c}, true, {"remove 1 " + a}},
        {"check-in: only files checked out by the user stay",
         SCC_COMMAND_CHECKIN,
         {a, b},
         true,
         {"remove 1 " + a}},
        {"check-out: every controlled neighbour is offered",
         SCC_COMMAND_CHECKOUT,
         {c},
         true,
         {"add 1 " + a, "add 4097 " + b, "remove 0 " + c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StandInSession session;
        // a is controlled, b is also checked out by the user and c is on disk but not controlled.
        // So a get that lists only a gains b but never c, and a check-in of a and b loses a.
        session.statusOf = {{a, SCC_STATUS_CONTROLLED},
                            {b, SCC_STATUS_CONTROLLED | SCC_STATUS_OUTBYUSER},
                            {c, SCC_STATUS_NOTCONTROLLED}};
        session.projectPath = P("w");
        // r exists only in the repository listing and is offered for a get, but not for a
        // check-out. The entry with the trailing slash is a folder and is never offered as a file.
        session.listings[P("w")] = {r, P("w/sub") + "/"};
        // These pointers refer to the strings in k.files, which outlive the call.
        std::vector<LPCSTR> names;
        for (const std::string& f : k.files)
            names.push_back(f.c_str());
        std::vector<LONG> status(names.size(), -1);
        host::Recorder recorder;
        EXPECT_EQ(SccPopulateList(&session, k.command, static_cast<LONG>(names.size()), names.data(),
                                  host::Recorder::PopulateProc(), recorder.CallerData(),
                                  k.withStatus ? status.data() : nullptr, 0),
                  SCC_OK);
        EXPECT_EQ(Describe(providertest::Recorded<host::PopulateEntry>(recorder)), k.seen);
    }
}

TEST_F(StatusTest, EnumChangedFilesHonoursTheWorkaroundAndTheControlKey) {
    // The server is asked exactly when (setting is "1") equals (control is held): "1" with the key
    // up skips it, and holding the key reverses either setting. Empty text and "1 " count as not
    // "1".
    struct Case {
        const char* setting;
        bool control;
        bool asks;
    } cases[] = {
        {"1", false, false}, {"1", true, true}, {"0", false, true},
        {"0", true, false},  {"", false, true}, {"1 ", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.setting + "] control " + (c.control ? "held" : "up"));
        ui::HeldKeys()[VK_CONTROL] = c.control;
        StandInSession session;
        session.options["/SVN/FAKESTATUS"] = c.setting;
        // A file the server was asked about comes back as 0, while the workaround reports 1
        // without asking, so the status tells which way was taken.
        session.fileStatusAnswer = false;
        LPCSTR names[] = {"/w/a.c", "/w/b.c"};
        LONG status[2] = {-1, -1};
        EXPECT_EQ(SccEnumChangedFiles(&session, nullptr, 2, names, status), SCC_OK);
        EXPECT_EQ(session.fileStatusFromServer.size(), c.asks ? 2u : 0u);
        LONG expected = c.asks ? 0 : 1;
        EXPECT_EQ(std::vector<LONG>(status, status + 2), (std::vector<LONG>{expected, expected}));
    }
    // Looked at once after the loop, not per case.
    EXPECT_TRUE(ChangedFilesEnumerated);
}

} // namespace
} // namespace exportstest
