// SccDiff's quick answers, and that nothing thrown inside it reaches the environment.
#include "provider/core/process_state.h"
#include "provider/core/scc_frame.h"
#include "tests/provider/core/exports_fixture.h"
#include "tests/provider/core/stand_in_session.h"
#include "tests/support/files.h"

#include "scc/scc.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace exportstest {
namespace {

class DiffTest : public InProcessTest {
protected:
    void SetUp() override {
        InProcessTest::SetUp();
        // The base SetUp clears TestMode, so it has to be set after that call. The base TearDown
        // clears it again for the next test.
        TestMode = 1;
        file_ = Path("w/Main.c").string();
        project_ = Path("w/App.dsp").string();
        testsupport::WriteFile(file_, "int main;\n");
        testsupport::WriteFile(project_, "project\n");
    }
    std::string file_;
    std::string project_;
};

TEST_F(DiffTest, QuickAnswers) {
    // The name labels the row. The project flag, options, status, file status and differs are what
    // the session and the call are given; the result and the two lists are what must come out. An
    // empty list means that the query must not be made at all.
    struct Case {
        const char* name;
        bool project;
        LONG options;
        LONG status;
        bool fileStatus;
        bool differs;
        SCCRTN result;
        std::vector<bool> fromServer;             // GetFileStatus calls
        std::vector<std::pair<bool, bool>> diffs; // DiffFile calls (ignore case, ignore blanks)
    } cases[] = {
        {"uncontrolled", false, SCC_DIFF_QD_TIME, 0, false, false, SCC_E_FILENOTCONTROLLED, {}, {}},
        {"modified, by time",
         false,
         SCC_DIFF_QD_TIME,
         SCC_STATUS_CONTROLLED | SCC_STATUS_MODIFIED,
         false,
         false,
         SCC_I_FILEDIFFERS,
         {},
         {}},
        {"out of date, by checksum",
         false,
         SCC_DIFF_QD_CHECKSUM,
         SCC_STATUS_CONTROLLED | SCC_STATUS_OUTOFDATE,
         false,
         false,
         SCC_I_FILEDIFFERS,
         {},
         {}},
        {"unchanged, local status",
         false,
         SCC_DIFF_QD_TIME,
         SCC_STATUS_CONTROLLED,
         false,
         false,
         SCC_OK,
         {false},
         {}},
        {"changed by status text",
         false,
         SCC_DIFF_QD_TIME,
         SCC_STATUS_CONTROLLED,
         true,
         false,
         SCC_I_FILEDIFFERS,
         {false},
         {}},
        {"project file asks the server",
         true,
         SCC_DIFF_QD_TIME,
         SCC_STATUS_CONTROLLED,
         false,
         false,
         SCC_OK,
         {true},
         {}},
        {"contents differ",
         false,
         SCC_DIFF_QD_CONTENTS | SCC_DIFF_IGNORECASE,
         SCC_STATUS_CONTROLLED,
         false,
         true,
         SCC_I_FILEDIFFERS,
         {},
         {{true, false}}},
        {"contents same",
         false,
         SCC_DIFF_QD_CONTENTS | SCC_DIFF_IGNORESPACE,
         SCC_STATUS_CONTROLLED,
         false,
         false,
         SCC_OK,
         {},
         {{false, true}}},
    };
    // The rows show the order of the decisions. A status without the controlled bit ends the call,
    // and a modified or out-of-date bit answers "differs" with no further query. Otherwise a time
    // check asks GetFileStatus, going to the server only for the project file, and a contents
    // check asks DiffFile with the ignore options turned into its two flags.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a new session, so the recorded calls start empty and can't carry over from
        // the row before.
        StandInSession session;
        session.status = c.status;
        session.fileStatusAnswer = c.fileStatus;
        session.differs = c.differs;
        EXPECT_EQ(SccDiff(&session, nullptr, (c.project ? project_ : file_).c_str(), c.options, nullptr),
                  c.result);
        // Comparing the whole list checks the number of calls as well as their arguments: {true}
        // means exactly one query, made to the server.
        EXPECT_EQ(session.fileStatusFromServer, c.fromServer);
        EXPECT_EQ(session.diffFlags, c.diffs);
    }
}

TEST_F(DiffTest, AMissingFileIsReportedBeforeAnyStatusQuery) {
    StandInSession session;
    EXPECT_EQ(SccDiff(&session, nullptr, Path("w/none.c").c_str(), SCC_DIFF_QD_TIME, nullptr),
              SCC_E_FILENOTEXIST);
    // Had the status been asked first, the session would have recorded a call. The result code
    // alone would not show the order.
    EXPECT_TRUE(session.calls.empty());
}

TEST_F(DiffTest, NothingThrownInTheQuickPathEscapes) {
    // Only the first of these is a std::exception. An int, a FrameFailure and a string must be
    // stopped too, so handling standard exceptions alone is not enough.
    std::vector<std::function<void()>> throwers = {
        [] { throw std::runtime_error("status broke"); },
        [] { throw 42; },
        [] { throw FrameFailure{}; },
        [] { throw std::string("text"); },
    };
    for (size_t i = 0; i < throwers.size(); ++i) {
        SCOPED_TRACE(i);
        StandInSession session;
        session.onQueryInfo = throwers[i];
        // Starts as SCC_OK so that the expected error must come from the call's return and not
        // from the initial value.
        SCCRTN result = SCC_OK;
        EXPECT_NO_THROW(result = SccDiff(&session, nullptr, file_.c_str(), SCC_DIFF_QD_CONTENTS, nullptr));
        EXPECT_EQ(result, SCC_E_NONSPECIFICERROR);
        // In test mode nothing is shown.
        EXPECT_TRUE(session.boxes.empty());
    }
}

TEST_F(DiffTest, OutsideTestModeAnUnexpectedErrorIsShownAndTheCallStillReturns) {
    // Overrides the fixture's setting for this test alone, since a box is recorded only when the
    // provider is not in test mode.
    TestMode = 0;
    StandInSession session;
    session.onQueryInfo = [] { throw std::runtime_error("status broke"); };
    EXPECT_EQ(SccDiff(&session, nullptr, file_.c_str(), SCC_DIFF_QD_TIME, nullptr), SCC_E_NONSPECIFICERROR);
    // An ASSERT, because the next lines read the first box and must not run on an empty list.
    ASSERT_EQ(session.boxes.size(), 1u);
    EXPECT_EQ(session.boxes[0].caption, "Unexpected error");
    // The box holds the exception's own message and then a line number. The number is part of the
    // compared text, so the test fails when either of them changes.
    EXPECT_EQ(session.boxes[0].text, "status broke\nLine 993");
}

} // namespace
} // namespace exportstest
