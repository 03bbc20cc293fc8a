// The session object's own operations: counting, interfaces, parent window and progress mode,
// cancel, message boxes, user name, remembered open options and session values.
#include "provider/core/advanced_get_options.h"
#include "provider/core/context_factory.h"
#include "provider/core/message_box.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/session_value.h"
#include "provider/core/session_values_lookup.h"

#include "platform/win/timeapi.h"
#include "tests/provider/core/host_window.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

class SessionObject : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ASSERT_TRUE(CreateProviderContext(&context_, nullptr));
    }
    void TearDown() override {
        if (context_ != nullptr) {
            EXPECT_EQ(context_->Release(), 0);
        }
        SetMessageBoxHandler(nullptr);
        SetSessionValuesLookup(nullptr);
        TestMode = 0;
        CLockHolder hold(ProviderLock);
        ProcessUserName.Empty();
        RememberedOptionsPresent = false;
        LastProjectUrl.Empty();
    }
    IKwScc& session() { return *context_; }

    IKwScc* context_ = nullptr;
};

TEST_F(SessionObject, IsCountedAndAnswersNoInterface) {
    EXPECT_EQ(session().AddRef(), 2);
    EXPECT_EQ(session().Release(), 1);
    void* out = &out;
    EXPECT_FALSE(session().GetInterface(IID_IKwSccOut, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(session().GetInterface(IID_IKwSccTextOut, &out));
    EXPECT_FALSE(session().GetInterface(0, nullptr));
}

TEST_F(SessionObject, CountingFromSeveralThreadsLosesNothing) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([this] {
            for (int i = 0; i < 2000; ++i) {
                session().AddRef();
                session().Release();
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(session().AddRef(), 2);
    EXPECT_EQ(session().Release(), 1);
}

TEST_F(SessionObject, ParentWindowAndProgressModeWithoutAWindow) {
    HWND parent = reinterpret_cast<HWND>(0x1);
    session().SetParentWindow(nullptr);
    ASSERT_TRUE(session().GetParentWindow(parent));
    EXPECT_EQ(parent, nullptr);
    // Without a window, progress mode starts and ends all the same.
    EXPECT_TRUE(session().BeginUI());
    EXPECT_TRUE(session().EndUI());
}

TEST_F(SessionObject, ProgressModeDisablesTheEnvironmentsWindowUntilItEnds) {
    orbeltest::HostWindow host;
    session().SetParentWindow(host.Get());
    session().BeginUI();
    EXPECT_FALSE(win::IsWindowEnabled(host.Get()));
    session().EndUI();
    EXPECT_TRUE(win::IsWindowEnabled(host.Get()));
    session().SetParentWindow(nullptr);
    session().BeginUI();
    EXPECT_TRUE(win::IsWindowEnabled(host.Get()));
    session().EndUI();
}

TEST_F(SessionObject, CancelFromAnotherThreadIsSeenUntilTheNextCallStarts) {
    bool cancelled = true;
    session().BeginUI();
    session().PollCancel(&cancelled);
    EXPECT_FALSE(cancelled);
    std::thread([this] { session().Cancel(); }).join();
    session().PollCancel(&cancelled);
    EXPECT_TRUE(cancelled);
    session().EndUI();
    session().BeginUI();
    session().PollCancel(&cancelled);
    EXPECT_FALSE(cancelled);
    session().EndUI();
}

std::vector<std::string> g_shownBoxes;
HWND g_boxOwner = nullptr;
MessageBoxKind g_boxKind = MessageBoxKind::Plain;

int RecordingBox(MessageBoxKind kind, HWND owner, const char* text, const char* caption, UINT) {
    g_boxOwner = owner;
    g_boxKind = kind;
    g_shownBoxes.push_back(std::string(caption) + ": " + text);
    return IDNO;
}

TEST_F(SessionObject, MessageBoxesGoToTheInstalledHandlerButNeverInTestMode) {
    g_shownBoxes.clear();
    SetMessageBoxHandler(&RecordingBox);
    HWND window = reinterpret_cast<HWND>(0x1234);
    session().SetParentWindow(window);
    int pressed = 0;
    session().MessageBox("Keep it?", "Question", MB_YESNO, &pressed);
    EXPECT_EQ(pressed, IDNO);
    EXPECT_EQ(g_boxOwner, window);
    // The session's boxes are the kit's, which knows the extra buttons its callers ask for.
    EXPECT_EQ(g_boxKind, MessageBoxKind::Kit);
    EXPECT_EQ(g_shownBoxes, std::vector<std::string>{"Question: Keep it?"});

    TestMode = 1;
    session().MessageBox("Again?", "Question", MB_YESNO | MB_DEFBUTTON2, &pressed);
    EXPECT_EQ(pressed, IDNO);
    session().MessageBox("Go?", "Question", MB_OKCANCEL, &pressed);
    EXPECT_EQ(pressed, IDOK);
    EXPECT_EQ(g_shownBoxes.size(), 1u);
    session().SetParentWindow(nullptr);
}

TEST_F(SessionObject, DefaultAnswersFollowTheStyle) {
    EXPECT_EQ(DefaultMessageBoxAnswer(MB_OK | MB_ICONERROR), IDOK);
    EXPECT_EQ(DefaultMessageBoxAnswer(MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(DefaultMessageBoxAnswer(MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
    EXPECT_EQ(DefaultMessageBoxAnswer(MB_RETRYCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(DefaultMessageBoxAnswer(MB_ABORTRETRYIGNORE | MB_DEFBUTTON2), IDRETRY);
}

TEST_F(SessionObject, UserNameFallsBackToTheProcesssOne) {
    CStr name = "before";
    session().GetUserName(name);
    EXPECT_EQ(name, "");
    {
        CLockHolder hold(ProviderLock);
        ProcessUserName = "alice";
    }
    session().GetUserName(name);
    EXPECT_EQ(name, "alice");
}

TEST_F(SessionObject, RememberedOpenOptionsExpireAfterThirtySeconds) {
    CAdvancedGetOptions remembered;
    remembered.Revision = "120";
    bool present = true, expired = true;
    CAdvancedGetOptions out;
    session().GetRememberedOpenOptions(&present, &expired, out);
    EXPECT_FALSE(present);
    EXPECT_FALSE(expired);
    EXPECT_EQ(out.Revision, "HEAD");

    session().RememberOpenOptions(remembered);
    auto ageBy = [](DWORD milliseconds) {
        CLockHolder hold(ProviderLock);
        RememberedOptionsTick = win::GetTickCount() - milliseconds;
    };
    ageBy(29000);
    session().GetRememberedOpenOptions(&present, &expired, out);
    EXPECT_TRUE(present);
    EXPECT_FALSE(expired);
    EXPECT_EQ(out.Revision, "120");

    ageBy(31000);
    session().GetRememberedOpenOptions(&present, &expired, out);
    EXPECT_TRUE(expired);
    session().TouchRememberedOpenOptions();
    session().GetRememberedOpenOptions(&present, &expired, out);
    EXPECT_FALSE(expired);

    session().ForgetRememberedOpenOptions();
    session().GetRememberedOpenOptions(&present, &expired, out);
    EXPECT_FALSE(present);
}

TEST_F(SessionObject, RevisionStartsAtHead) {
    CStr revision;
    session().GetRevision(revision);
    EXPECT_EQ(revision, "HEAD");
    session().SetRevision("42");
    session().GetRevision(revision);
    EXPECT_EQ(revision, "42");
}

SessionValueMap g_openCallValues;

SessionValueMap* OpenCallOfProjectX(const CStr& url) {
    return url == "svn://h/x" ? &g_openCallValues : nullptr;
}

TEST_F(SessionObject, SessionValuesLiveOnlyInAnOpenCallsCache) {
    g_openCallValues.clear();
    CSessionValue value;
    // No project has a cache: nothing is kept, and the write still answers true.
    EXPECT_TRUE(session().SetSessionValue("SCC/OFFLINECHECKED", CSessionValue("Y")));
    EXPECT_FALSE(session().GetSessionValue("SCC/OFFLINECHECKED", value));

    SetSessionValuesLookup(&OpenCallOfProjectX);
    {
        CLockHolder hold(ProviderLock);
        LastProjectUrl = "svn://h/x";
    }
    EXPECT_TRUE(session().SetSessionValue("SCC/OFFLINECHECKED", CSessionValue("Y")));
    ASSERT_TRUE(session().GetSessionValue("SCC/OFFLINECHECKED", value));
    EXPECT_EQ(value.AsString(), "Y");
    EXPECT_FALSE(session().GetSessionValue("SCC/LASTMESSAGE", value));

    // The value handed out is a copy.
    value.SetString("N");
    CSessionValue again;
    session().GetSessionValue("SCC/OFFLINECHECKED", again);
    EXPECT_EQ(again.AsString(), "Y");
    g_openCallValues.clear();
}

TEST(SessionPaths, PathUnderAnyRoot) {
    EXPECT_FALSE(COrbelCvs::IsPathUnderAny({}, "/w/a.c"));
    EXPECT_TRUE(COrbelCvs::IsPathUnderAny({"/x", "/w"}, "/w/a.c"));
    // A folder in another letter case is another folder.
    EXPECT_FALSE(COrbelCvs::IsPathUnderAny({"/x", "/W"}, "/w/a.c"));
    EXPECT_FALSE(COrbelCvs::IsPathUnderAny({"/w/a"}, "/w/ab.c"));
}

TEST_F(SessionObject, AFailedOperationSaysWhy) {
    EXPECT_FALSE(session().Checkin({"/w/a.c"}, "fix", false, true));
    EXPECT_EQ(GetLastErrorText(), "Trying to checkin files in not controlled folder");
    // The call brackets never fail.
    EXPECT_TRUE(session().BeginCall());
    EXPECT_TRUE(session().EndCall());
}

} // namespace
