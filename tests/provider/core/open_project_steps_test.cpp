// The steps of SccOpenProject between the parent window and the text-out procedure, on a session
// whose status and working-copy operations answer what the test sets.
#include "provider/core/process_state.h"
#include "provider/core/sccout.h"
#include "tests/support/ui/test_driver.h"
#include "platform/win/timeapi.h"
#include "tests/provider/core/host_window.h"
#include "tests/provider/core/exports_fixture.h"
#include "tests/provider/core/stand_in_session.h"

#include "scc/scc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace exportstest {
namespace {

#if defined(__SANITIZE_ADDRESS__)
using LeaksIgnored = __lsan::ScopedDisabler;
#else
// Without the address sanitizer there is no leak report to hold back; the empty type lets the test
// declare the same object in both builds.
struct LeaksIgnored {};
#endif

// Runs SccOpenProject in this process on a StandInSession that records the steps in calls. The
// session needs an Output before the first opening, and gives it up before the base fixture is
// taken down.
class OpenProjectSteps : public InProcessTest {
protected:
    void SetUp() override {
        InProcessTest::SetUp();
        TestMode = 1;
        IKwSccOut* output = nullptr;
        ASSERT_TRUE(CreateSccOut(&output, &session_));
        session_.Output = RootPtr<IKwSccOut>::Adopt(output);
    }
    void TearDown() override {
        session_.Output.Reset();
        InProcessTest::TearDown();
    }
    // The export takes writable buffers of fixed sizes, so the literals are copied into members
    // first. Tests can then look at aux_ and project_ to see whether the call changed them. Text
    // that is too long is cut, but always terminated.
    SCCRTN Open(const char* user, const char* aux, const char* project = "app") {
        std::snprintf(user_, sizeof user_, "%s", user);
        std::snprintf(aux_, sizeof aux_, "%s", aux);
        std::snprintf(project_, sizeof project_, "%s", project);
        return SccOpenProject(&session_, nullptr, user_, project_, "/w/app", aux_, "", nullptr, 0);
    }

    StandInSession session_;
    char user_[SCC_USER_SIZE] = {};
    char aux_[SCC_AUXPATH_SIZE] = {};
    char project_[SCC_PRJPATH_SIZE] = {};
};

TEST_F(OpenProjectSteps, TheUserNameComesFromTheArgumentOrTheAuxiliaryPath) {
    struct Case {
        const char* name;
        bool slickEdit;
        const char* user;
        const char* aux;
        const char* expected;
    } cases[] = {
        {"the argument", false, "bob", "file:///r|user:ann", "bob"},
        {"slickedit ignores the argument", true, "bob", "file:///r|user:ann", "ann"},
        {"an empty argument", false, "", "file:///r|user:ann", "ann"},
        {"none at all", false, "", "file:///r", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallerIsSlickEditOrLabView = c.slickEdit ? 1 : 0;
        // A controlled folder opens as a working copy, which keeps the server out of a test that
        // is only about names.
        session_.controlled = true;
        // The session is shared by all cases; without this, the "ann" of the third case could
        // stand in for the empty name expected by the fourth.
        session_.UserName.Empty();
        EXPECT_EQ(Open(c.user, c.aux), SCC_OK);
        EXPECT_EQ(session_.UserName, c.expected);
    }
}

TEST_F(OpenProjectSteps, AWorkingCopyOpensUnderItsOwnRepositoryRoot) {
    session_.controlled = true;
    session_.workingCopyUrl = "file:///real/trunk/app";
    session_.workingCopyRoot = "file:///real";
    EXPECT_EQ(Open("ann", "file:///stored|user:ann|rev:3"), SCC_OK);
    // A single step: a working copy is opened with no server check and no preparation of the
    // folder.
    EXPECT_EQ(session_.calls, std::vector<std::string>{"SetProject /w/app file:///real"});
    // Nothing of the environment's texts changes.
    EXPECT_STREQ(aux_, "file:///stored|user:ann|rev:3");
    EXPECT_STREQ(project_, "app");
}

TEST_F(OpenProjectSteps, AReachableRepositoryPreparesTheFolderAtTheRememberedRevision) {
    for (bool remembered : {false, true}) {
        SCOPED_TRACE(remembered);
        session_.calls.clear();
        // The session serves both rounds, so anything remembered has to go before the HEAD round
        // is meaningful.
        session_.ForgetRememberedOpenOptions();
        if (remembered) {
            CAdvancedGetOptions options;
            options.Revision = "120";
            session_.RememberOpenOptions(options);
        }
        EXPECT_EQ(Open("ann", "file:///r|user:ann"), SCC_OK);
        std::string at = remembered ? "120" : "HEAD";
        EXPECT_EQ(session_.calls,
                  (std::vector<std::string>{"SetProject /w/app file:///r", "IsOnline(force)", "SetProject -",
                                            "SetProject /w/app file:///r",
                                            "PrepareWorkingCopy file:///r/app /w/app at " + at}));
    }
}

TEST_F(OpenProjectSteps, InTestModeExpiredRememberedOptionsAreNeitherUsedNorRenewed) {
    // With an owner window the question would be asked; in test mode no one is there to answer it.
    orbeltest::HostWindow window;
    LPCSTR names[] = {"/w/app/a.c"};
    struct Case {
        const char* name;
        std::function<SCCRTN()> call;
    } cases[] = {
        {"SccOpenProject",
         [&] {
             return SccOpenProject(&session_, window.Get(), user_, project_, "/w/app", aux_, "", nullptr, 0);
         }},
        {"SccGet", [&] { return SccGet(&session_, window.Get(), 1, names, 0, nullptr); }},
    };
    std::snprintf(aux_, sizeof aux_, "%s", "file:///r|user:ann");
    std::snprintf(project_, sizeof project_, "%s", "app");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAdvancedGetOptions options;
        options.Revision = "120";
        session_.RememberOpenOptions(options);
        {
            // The tick is shared state under ProviderLock. The braces release the lock before the
            // export is called.
            CLockHolder hold(ProviderLock);
            // Moves the remembering 31 seconds into the past instead of waiting. The tick count is
            // unsigned, so the subtraction wraps instead of going negative soon after the system
            // starts.
            RememberedOptionsTick = win::GetTickCount() - 31000;
        }
        EXPECT_EQ(c.call(), SCC_OK);
        // The remembered revision was "120", so HEAD shows that the expired options were passed
        // over.
        EXPECT_EQ(session_.revision, "HEAD");
        bool present = false, expired = false;
        CAdvancedGetOptions kept;
        session_.GetRememberedOpenOptions(&present, &expired, kept);
        // Had the call renewed the options, their age would have started again and they would no
        // longer be expired.
        EXPECT_TRUE(expired);
    }
}

TEST_F(OpenProjectSteps, AnUnreachableRepositoryShowsTheConnectDialogWhoseCancelEndsTheOpeningQuietly) {
    auto driver = std::make_shared<testui::HeadlessDriver>();
    driver->SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
    std::shared_ptr<ui::Driver> previous = ui::SetDriver(driver);
    driver->OnDialog(1000, testui::Script().Click(IDCANCEL));
    session_.onlineAnswers = {false};
    EXPECT_EQ(Open("ann", "file:///r|user:ann"), SCC_E_UNKNOWNPROJECT);
    // Put back before the checks, because the fatal one below may leave the test early and the
    // next test must not inherit this driver.
    ui::SetDriver(previous);

    // The dialog showed the project's URL; its cancel shows no box.
    ui::DialogRecord shown = driver->LastDialog(1000);
    ASSERT_NE(shown.opened.Find(1000), nullptr);
    EXPECT_EQ(shown.opened.Find(1000)->text, "file:///r/app");
    EXPECT_EQ(shown.opened.Find(1003)->text, "/w/app");
    EXPECT_EQ(shown.result, IDCANCEL);
    EXPECT_TRUE(session_.boxes.empty());
    // Nothing was prepared, and the project is closed again.
    EXPECT_EQ(session_.calls,
              (std::vector<std::string>{"SetProject /w/app file:///r", "IsOnline(force)", "SetProject -"}));
    EXPECT_STREQ(aux_, "file:///r|user:ann");
}

TEST_F(OpenProjectSteps, AFaultInsideACallOfItsOwnStillEndsThatCall) {
    providertest::UnreadablePage page;
    ASSERT_TRUE(page.Ok());
    // Runs in the middle of the opening. The address is not null, but reading it faults, which is
    // a hardware exception and not a thrown one, so it tests a different way out.
    session_.onIsOnline = [&page] {
        // The fault abandons the open call that surrounds the check.
        volatile char read = *page.As<volatile char>();
        (void)read;
    };
    {
        // What the work had built when the fault abandoned it is lost for good: not this test's
        // concern.
        LeaksIgnored ignored;
        EXPECT_NE(Open("ann", "file:///r|user:ann"), SCC_OK);
    }
    // Without this, a run that began no call at all would pass the next check with 0 equal to 0.
    EXPECT_GE(session_.callsBegun, 1); // the call around the check
    EXPECT_EQ(session_.callsEnded, session_.callsBegun);
}

} // namespace
} // namespace exportstest
