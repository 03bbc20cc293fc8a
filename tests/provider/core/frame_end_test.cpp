// The end of a frame runs on every way out, also when the box that reports a failure fails itself:
// the translator comes off the environment's thread and the progress mode ends.
#include "provider/core/process_state.h"
#include "provider/core/sccout.h"
#include "provider/core/win32_exception.h"
#include "tests/provider/core/exports_fixture.h"
#include "tests/provider/core/stand_in_session.h"
#include "tests/support/files.h"

#include "scc/scc.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace exportstest {
namespace {

// A session whose boxes cannot be shown, and whose status and working-copy questions fail.
class BrokenBoxSession : public StandInSession {
public:
    // Both counters belong to the test; a difference between them after a call means a progress
    // mode left running.
    int uiBegun = 0;
    int uiEnded = 0;
    // Throws before the answer is written, so a failure reported through this box raises a second
    // exception while the first is still being handled.
    bool MessageBox(const char*, const char*, UINT, int*) override { throw std::runtime_error("no box"); }
    bool IsControlled(const char*) override { throw std::runtime_error("status broke"); }
    bool BeginUI() override {
        // Counted before the base call, so an attempt shows even if that call throws.
        ++uiBegun;
        return COrbelCvs::BeginUI();
    }
    bool EndUI() override {
        ++uiEnded;
        return COrbelCvs::EndUI();
    }
};

class FrameEnd : public InProcessTest {
protected:
    void SetUp() override {
        InProcessTest::SetUp();
        // Boxes are shown only outside test mode.
        TestMode = 0;
        session_.onQueryInfo = [] { throw std::runtime_error("status broke"); };
        IKwSccOut* output = nullptr;
        ASSERT_TRUE(CreateSccOut(&output, &session_));
        session_.Output = RootPtr<IKwSccOut>::Adopt(output);
        file_ = Path("w/a.c").string();
        testsupport::WriteFile(file_, "int a;\n");
    }
    void TearDown() override {
        // Released here by hand because session_ is a member and would otherwise keep its output
        // until after the base fixture has been taken down.
        session_.Output.Reset();
        InProcessTest::TearDown();
    }
    BrokenBoxSession session_;
    std::string file_;
};

TEST_F(FrameEnd, AFailingBoxLeavesNoTranslatorOnTheThread) {
    LPCSTR names[] = {file_.c_str()};
    LONG status[1] = {};
    struct Case {
        const char* name;
        std::function<SCCRTN()> call;
    } cases[] = {
        {"plain frame", [&] { return SccQueryInfo(&session_, 1, names, status); }},
        {"full frame", [&] { return SccDiff(&session_, nullptr, file_.c_str(), SCC_DIFF_QD_TIME, nullptr); }},
        {"late translator", [&] { return SccEnumChangedFiles(&session_, nullptr, 1, nullptr, status); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a value the check below rejects: if the call throws, the assignment is skipped
        // and the comparison fails as well.
        SCCRTN result = SCC_OK;
        EXPECT_NO_THROW(result = c.call());
        EXPECT_EQ(result, SCC_E_NONSPECIFICERROR);
        // Checked after each call, not once at the end, so a translator left behind is blamed on
        // the case that left it.
        EXPECT_EQ(Win32Exception::InstallDepthForTesting(), 0);
    }
}

TEST_F(FrameEnd, OpenProjectEndsItsProgressModeWhenItsBoxFails) {
    char user[SCC_USER_SIZE] = "bob";
    char project[SCC_PRJPATH_SIZE] = "app";
    char aux[SCC_AUXPATH_SIZE] = "file:///r";
    SCCRTN result = SCC_OK;
    EXPECT_NO_THROW(result =
                        SccOpenProject(&session_, nullptr, user, project, "/w/app", aux, "", nullptr, 0));
    EXPECT_EQ(result, SCC_E_NONSPECIFICERROR);
    // Exactly one begin proves that the opening had entered its progress mode before it failed.
    // With zero begins, a matching zero ends would say nothing about the clean-up.
    EXPECT_EQ(session_.uiBegun, 1);
    EXPECT_EQ(session_.uiEnded, 1);
    EXPECT_EQ(Win32Exception::InstallDepthForTesting(), 0);
}

} // namespace
} // namespace exportstest
