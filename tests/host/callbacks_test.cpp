// The environment's callbacks: output lines with their message types and the host's answers, the
// background records, and the populate, query-changes and QueryInfoEx callbacks.
#include "tests/host/host_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::OutputLine;
using hosttest::RecorderTest;

// "TYPE:text", "TYPE" for a null text, "TYPE>answer" when the host answered other than OK.
std::vector<std::string> Lines(const std::vector<OutputLine>& lines) {
    std::vector<std::string> out;
    for (const OutputLine& line : lines) {
        std::string text = std::to_string(line.type);
        // hasText keeps a null text apart from an empty one: type 1 gives "1" for null and "1:"
        // for empty.
        if (line.hasText)
            text += ":" + line.text;
        // Comes after the text, so a cancelled poll without text reads "5>-1" and a refused line
        // "1:get /w/a.c>-1".
        if (line.answer != SCC_MSG_RTN_OK)
            text += ">" + std::to_string(line.answer);
        out.push_back(text);
    }
    return out;
}

// The first line comes from OpenProject and the rest from Get: 6 and 7 bracket the run, and each
// file brings its own line followed by a cancel poll of type 5. No entry has a ">", so the
// comparison also proves that every line was answered OK.
TEST_F(RecorderTest, OutputLinesArriveWithTheirTypesInOrder) {
    Initialized();
    ASSERT_EQ(env().OpenProject({"u", "p", "/w", "a"}, host::Comment::None(), 0).result, SCC_OK);
    EXPECT_EQ(env().Get({"/w/a.c", "/w/b.c"}, 0), SCC_OK);
    EXPECT_EQ(Lines(Recorded<OutputLine>()),
              (std::vector<std::string>{"4:project opened", "6", "1:get /w/a.c", "5", "1:get /w/b.c", "5",
                                        "2:a warning", "3:an error", "4:a status", "7"}));
}

// The poll after the first file is answered with -1, so /w/b.c and the warning, error and status
// lines do not appear, but the closing 7 still does. The list has no "project opened" line, so the
// test relies on OpenedProject leaving none to read.
TEST_F(RecorderTest, CancelQueriesAreAnsweredNotCancelledUnlessATestAsks) {
    OpenedProject();
    host::Answers answers;
    answers.cancelled = true;
    env().SetAnswers(answers);
    EXPECT_EQ(env().Get({"/w/a.c", "/w/b.c"}, 0), SCC_I_OPERATIONCANCELED);
    EXPECT_EQ(Lines(Recorded<OutputLine>()), (std::vector<std::string>{"6", "1:get /w/a.c", "5>-1", "7"}));
}

TEST_F(RecorderTest, OrdinaryLinesGetTheAnswerATestSets) {
    OpenedProject();
    host::Answers answers;
    // Refusing ordinary lines does not stop the run: the warning, error and status lines still
    // follow. Only the answer to the poll cancels, as the test above shows.
    answers.outputAnswer = SCC_MSG_RTN_CANCEL;
    env().SetAnswers(answers);
    env().Get({"/w/a.c"}, 0);
    // The cancel-mode brackets and the cancel poll keep their own answers.
    EXPECT_EQ(Lines(Recorded<OutputLine>()),
              (std::vector<std::string>{"6", "1:get /w/a.c>-1", "5", "2:a warning>-1", "3:an error>-1",
                                        "4:a status>-1", "7"}));
}

TEST_F(RecorderTest, BackgroundMessagesAreReadAsTheirRecords) {
    OpenedProject();
    EXPECT_EQ(env().BackgroundGet({"/w/a.c"}, 0, 77), SCC_OK);
    std::vector<OutputLine> lines = Recorded<OutputLine>();
    // Has to be an ASSERT, because the checks below index into the vector. One file gives four
    // records: before the file, the cancel poll, after the file, and the closing message.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].type, SCC_MSG_BACKGROUND_ON_BEFORE_GET_FILE);
    EXPECT_TRUE(lines[0].background);
    EXPECT_EQ(lines[0].operationId, 77u);
    EXPECT_EQ(lines[0].file, "/w/a.c");
    EXPECT_EQ(lines[1].type, SCC_MSG_BACKGROUND_IS_CANCELLED);
    EXPECT_EQ(lines[1].operationId, 77u);
    EXPECT_EQ(lines[1].answer, SCC_MSG_RTN_OK);
    EXPECT_EQ(lines[2].type, SCC_MSG_BACKGROUND_ON_AFTER_GET_FILE);
    EXPECT_EQ(lines[2].file, "/w/a.c");
    EXPECT_EQ(lines[2].fileResult, SCC_OK);
    EXPECT_EQ(lines[3].type, SCC_MSG_BACKGROUND_ON_MESSAGE);
    EXPECT_EQ(lines[3].text, "background get done");
    EXPECT_FALSE(lines[3].isError);

    // Puts the records of the first run behind, so the size check below counts only the cancelled
    // one.
    SkipRecords();
    host::Answers answers;
    answers.cancelled = true;
    env().SetAnswers(answers);
    EXPECT_EQ(env().BackgroundGet({"/w/a.c", "/w/b.c"}, 0, 78), SCC_I_OPERATIONCANCELED);
    lines = Recorded<OutputLine>();
    // Cancelled at the first poll: only the before record and the poll of /w/a.c remain, with no
    // after record, no closing message and nothing for /w/b.c.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].answer, SCC_MSG_RTN_CANCEL);
}

// A text-out callback receives only a text and a type, with no caller data, so the function
// pointer alone can tell which environment a line belongs to. That is why the two pointers must
// differ although both environments share one provider.
TEST_F(RecorderTest, EachEnvironmentReceivesOnlyItsOwnLines) {
    OpenedProject();
    host::Environment second(provider());
    ASSERT_EQ(second.Initialize("second").result, SCC_OK);
    ASSERT_NE(second.recorder().TextOutProc(), env().recorder().TextOutProc());
    ASSERT_EQ(second.OpenProject({"u", "p", "/v", "a"}, host::Comment::None(), 0).result, SCC_OK);
    second.Get({"/v/x.c"}, 0);
    EXPECT_TRUE(Recorded<OutputLine>().empty());
    // One line from OpenProject and seven from Get of a single file: 6, the file, its poll, the
    // warning, the error, the status and 7.
    EXPECT_EQ(providertest::Recorded<OutputLine>(second.recorder()).size(), 8u);
}

TEST_F(RecorderTest, ATextOutCallAfterTheEnvironmentIsGoneIsDropped) {
    // Fetched while the environment still exists; after the reset there is no recorder left to
    // ask.
    LPTEXTOUTPROC proc = env().recorder().TextOutProc();
    env_.reset();
    // A writable array, because the callback takes a non-const LPSTR.
    char text[] = "too late";
    EXPECT_EQ(proc(text, SCC_MSG_INFO), SCC_MSG_RTN_OK);
}

TEST_F(RecorderTest, PopulateListRecordsAddsAndRemovesWithTheirStatus) {
    Initialized();
    // The part after "#" in a name sets the status that comes back: 0x1003 arrives as an add, 0 as
    // a remove. The suffix stays part of the recorded file name.
    host::StatusResult r = env().PopulateList(SCC_COMMAND_ADD, {"/w/a.c#0x1003", "/w/new.c#0"}, 0, true);
    EXPECT_EQ(r.status, (std::vector<LONG>{0x1003, 0}));
    std::vector<host::PopulateEntry> entries = Recorded<host::PopulateEntry>();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].add);
    EXPECT_EQ(entries[0].status, 0x1003);
    EXPECT_EQ(entries[0].file, "/w/a.c#0x1003");
    EXPECT_FALSE(entries[1].add);
    EXPECT_EQ(entries[1].status, 0);

    SkipRecords();
    host::Answers answers;
    // The callback asks to stop at the first entry, which is itself still recorded, so three files
    // leave one record.
    answers.stopPopulateAfter = 1;
    env().SetAnswers(answers);
    env().PopulateList(SCC_COMMAND_GET, {"/w/a", "/w/b", "/w/c"}, 0, false);
    EXPECT_EQ(Recorded<host::PopulateEntry>().size(), 1u);
}

TEST_F(RecorderTest, PopulateDirListRecordsFoldersAndFiles) {
    Initialized();
    // The expected file entry depends on the SCC_PDL_INCLUDEFILES flag passed here; the folder is
    // reported before the file.
    env().PopulateDirList({"/w"}, SCC_PDL_INCLUDEFILES);
    std::vector<host::DirEntry> entries = Recorded<host::DirEntry>();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].folder);
    EXPECT_EQ(entries[0].name, "/w/sub");
    EXPECT_FALSE(entries[1].folder);
    EXPECT_EQ(entries[1].name, "/w/file.txt");
}

TEST_F(RecorderTest, QueryChangesRecordsEachRecord) {
    Initialized();
    // A name without a suffix is reported as unchanged and has no latest name; "#8" selects the
    // renamed type, which brings one.
    env().QueryChanges({"/w/a.c", "/w/b.c#8"});
    std::vector<host::ChangeEntry> entries = Recorded<host::ChangeEntry>();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].size, sizeof(QUERYCHANGESDATA));
    EXPECT_EQ(entries[0].file, "/w/a.c");
    EXPECT_EQ(entries[0].changeType, static_cast<DWORD>(SCC_CHANGE_UNCHANGED));
    EXPECT_FALSE(entries[0].hasLatestName);
    EXPECT_EQ(entries[1].changeType, static_cast<DWORD>(SCC_CHANGE_RENAMED_TO));
    EXPECT_EQ(entries[1].latestName, "latest:/w/b.c#8");
}

TEST_F(RecorderTest, QueryInfoExRecordsPointAtTheEnvironmentsOwnNames) {
    Initialized();
    host::StatusResult r = env().QueryInfoEx({"/w/a.c", "/w/b.c#0x802"});
    EXPECT_EQ(r.result, SCC_OK);
    EXPECT_EQ(r.status, (std::vector<LONG>{SCC_STATUS_CONTROLLED, 0x802}));
    std::vector<host::InfoExEntry> entries = Recorded<host::InfoExEntry>();
    ASSERT_EQ(entries.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(entries[i].size, static_cast<DWORD>(QUERYINFOEX_RECORD_SIZE));
        EXPECT_EQ(entries[i].kind, static_cast<DWORD>(QUERYINFOEX_KIND_STATUSTEXT));
        EXPECT_TRUE(entries[i].reservedZero);
        // A record identifies its file by position in the list that was passed, so index 1 stands
        // for /w/b.c.
        EXPECT_EQ(entries[i].fileIndex, i);
    }
    EXPECT_EQ(entries[1].statusText, "ext:/w/b.c#0x802");

    SkipRecords();
    host::Answers answers;
    // The first record is answered FALSE, which ends the query with SCC_I_OPERATIONCANCELED before
    // the second file is reported.
    answers.stopInfoExAfter = 1;
    env().SetAnswers(answers);
    EXPECT_EQ(env().QueryInfoEx({"/w/a.c", "/w/b.c"}).result, SCC_I_OPERATIONCANCELED);
    entries = Recorded<host::InfoExEntry>();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].answer, FALSE);
}

// PopulateProc is called without a recorder object, so the callback has to find its recorder
// through the caller data. An unknown pointer must be answered with FALSE and leave the record
// count as it was.
TEST_F(RecorderTest, CallbacksWithForeignCallerDataRecordNothing) {
    Initialized();
    POPLISTFUNC populate = host::Recorder::PopulateProc();
    int stranger = 0;
    char name[] = "/w/a.c";
    const size_t before = env().recorder().RecordCount();
    EXPECT_EQ(populate(&stranger, TRUE, 1, name), FALSE);
    EXPECT_EQ(env().recorder().RecordCount(), before);
}

} // namespace
