// Output lines: their prefixes and message kinds, when they reach the environment (progress mode,
// "/PROGRESS/SHOW", test mode), cancelling, and the banner.
#include "tests/provider/core/output_fixture.h"
#include "tests/support/case_name.h"

#include <gmock/gmock.h>

using outputtest::Environment;
using outputtest::OutputTest;
using outputtest::TextOutCall;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Writes one line of every kind.
void WriteOneOfEach(IKwSccOut* output) {
    // The writes must report success in every state the tests call this in, even with no
    // environment listening or after the session was cancelled.
    EXPECT_TRUE(output->WriteError("e"));
    EXPECT_TRUE(output->WriteWarning("w"));
    EXPECT_TRUE(output->WriteInfo("i"));
    EXPECT_TRUE(output->WriteStatus("s"));
}

std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Only errors and warnings get a prefix. The log holds the same prefixed text that the environment
// receives.
const std::vector<std::string> kOneOfEachLog = {">>> SVN Error >>> e", ">>> SVN Warning >>> w", "i", "s"};

// BeginUI turns progress mode on and EndUI turns it off, so the last status line finds the
// environment closed to it and goes to the log alone.
TEST_F(OutputTest, LinesReachTheEnvironmentWithTheirKindsDuringTheCall) {
    ASSERT_TRUE(session->BeginUI());
    WriteOneOfEach(output);
    ASSERT_TRUE(session->EndUI());
    output->WriteStatus("after the call");

    EXPECT_THAT(Environment::Lines(),
                ElementsAre(TextOutCall{">>> SVN Error >>> e", SCC_MSG_ERROR},
                            TextOutCall{">>> SVN Warning >>> w", SCC_MSG_WARNING},
                            TextOutCall{"i", SCC_MSG_INFO}, TextOutCall{"s", SCC_MSG_STATUS}));
    // The progress log has every line, the one after the call too, framed by attach and detach.
    EXPECT_THAT(progress.Kinds(), ElementsAre("attach", "log", "log", "log", "log", "detach", "log"));
    EXPECT_EQ(progress.Of("attach")[0].session, session);
    EXPECT_EQ(progress.Of("detach")[0].session, session);
    auto expected = kOneOfEachLog;
    expected.push_back("after the call");
    EXPECT_EQ(progress.Log(), expected);
}

// Two separate reasons keep lines from the environment: first progress mode is off, then it is on
// but there is no procedure to call.
TEST_F(OutputTest, WithoutProgressModeOrTextOutLinesGoOnlyToTheLog) {
    WriteOneOfEach(output);
    EXPECT_THAT(Environment::Calls(), IsEmpty());

    // Progress mode on, but the environment's procedure removed (the project was closed).
    void* textOut = nullptr;
    // GetInterface hands out a counted reference, so it is released once the procedure has been
    // removed.
    ASSERT_TRUE(output->GetInterface(IID_IKwSccTextOut, &textOut));
    static_cast<IKwSccTextOut*>(textOut)->SetTextOutProc(nullptr);
    static_cast<IKwSccTextOut*>(textOut)->Release();
    output->ShowProgress(true, nullptr);
    WriteOneOfEach(output);

    EXPECT_THAT(Environment::Calls(), IsEmpty());
    // Four lines from each of the two rounds.
    EXPECT_EQ(progress.Log().size(), 8u);
}

TEST_F(OutputTest, TheOwnerWindowGoesToTheProgressDialog) {
    // A made-up handle is enough, because the recording sink only stores it.
    HWND owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
    output->ShowProgress(true, owner);
    ASSERT_EQ(progress.Of("attach").size(), 1u);
    EXPECT_EQ(progress.Of("attach")[0].owner, owner);
}

struct ShowCase {
    const char* value;
    bool linesShown;
};

// GoogleTest picks this up to show the setting's value in failure messages.
void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << "value \"" << c.value << "\"";
}

class ProgressShowSetting : public OutputTest, public ::testing::WithParamInterface<ShowCase> {};

// The setting is compared as text, not as a number: "00" and the empty value still show lines. The
// log gets all four lines either way, while attach and detach come only when progress is shown.
TEST_P(ProgressShowSetting, OnlyExactlyZeroKeepsLinesFromTheEnvironment) {
    ASSERT_TRUE(WriteSetting("/PROGRESS/SHOW", GetParam().value));
    ASSERT_TRUE(session->BeginUI());
    WriteOneOfEach(output);
    ASSERT_TRUE(session->EndUI());

    EXPECT_EQ(Environment::Lines().size(), GetParam().linesShown ? 4u : 0u);
    EXPECT_EQ(progress.Log(), kOneOfEachLog);
    const size_t attached = GetParam().linesShown ? 1u : 0u;
    EXPECT_EQ(progress.Of("attach").size(), attached);
    EXPECT_EQ(progress.Of("detach").size(), attached);
}

// GoogleTest does not take arbitrary characters in test names, so the value passes through
// CaseName first.
INSTANTIATE_TEST_SUITE_P(Values, ProgressShowSetting,
                         ::testing::Values(ShowCase{"0", false}, ShowCase{"00", true}, ShowCase{"1", true},
                                           ShowCase{"yes", true}, ShowCase{"", true}),
                         [](const auto& info) { return "Value_" + testsupport::CaseName(info.param.value); });

// The start and stop messages carry a null text and frame the progress mode. The status line
// written between them is held back by the setting, but the two messages are not.
TEST_F(OutputTest, CancelModeMessagesAreSentEvenWhenProgressIsNotShown) {
    ASSERT_TRUE(WriteSetting("/PROGRESS/SHOW", "0"));
    session->SetIdeCancelMode();
    output->ShowProgress(true, nullptr);
    output->WriteStatus("hidden");
    output->ShowProgress(false, nullptr);

    EXPECT_THAT(Environment::Calls(), ElementsAre(TextOutCall{std::nullopt, SCC_MSG_STARTCANCEL},
                                                  TextOutCall{std::nullopt, SCC_MSG_STOPCANCEL}));
}

// The counterpart of the test above: switching progress mode on and off sends nothing by itself.
TEST_F(OutputTest, WithoutCancelModeNoCancelModeMessages) {
    output->ShowProgress(true, nullptr);
    output->ShowProgress(false, nullptr);
    EXPECT_THAT(Environment::Calls(), IsEmpty());
}

// Test mode wins over cancel mode: there is no attach, no detach and not even the start and stop
// messages, yet the log still gets every line.
TEST_F(OutputTest, TestModeLeavesProgressModeOff) {
    TestMode = 1;
    session->SetIdeCancelMode();
    ASSERT_TRUE(session->BeginUI());
    WriteOneOfEach(output);
    ASSERT_TRUE(session->EndUI());

    EXPECT_THAT(Environment::Calls(), IsEmpty());
    EXPECT_THAT(progress.Kinds(), ElementsAre("log", "log", "log", "log"));
    EXPECT_EQ(progress.Log(), kOneOfEachLog);
}

// A cancel from the session silences the log too, unlike a cancel answered by the environment,
// which the next test covers.
TEST_F(OutputTest, AfterTheUserCancelledNothingMoreIsWrittenAnywhere) {
    ASSERT_TRUE(session->BeginUI());
    output->WriteStatus("before");
    session->Cancel();
    WriteOneOfEach(output);

    EXPECT_THAT(Environment::Lines(), ElementsAre(TextOutCall{"before", SCC_MSG_STATUS}));
    EXPECT_EQ(progress.Log(), std::vector<std::string>{"before"});

    // The next call starts uncancelled.
    ASSERT_TRUE(session->EndUI());
    ASSERT_TRUE(session->BeginUI());
    output->WriteStatus("next call");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(Environment::Lines().back(), (TextOutCall{"next call", SCC_MSG_STATUS}));
}

TEST_F(OutputTest, TheEnvironmentAskingToStopEndsProgressModeOnly) {
    ASSERT_TRUE(session->BeginUI());
    // Index 0 is the line "first": SetUp emptied the record and turned the banner off, and without
    // cancel mode no start message comes before it.
    Environment::AnswerCancelAt() = 0;
    output->WriteStatus("first");
    output->WriteStatus("second");

    // Only the first line reached the environment; the log has both, as the call was not cancelled.
    EXPECT_THAT(Environment::Lines(), ElementsAre(TextOutCall{"first", SCC_MSG_STATUS}));
    // The detach stands before both log entries because a line goes to the environment first. The
    // cancel answer ends progress mode, and only then is that same line logged.
    EXPECT_THAT(progress.Kinds(), ElementsAre("attach", "detach", "log", "log"));
    EXPECT_EQ(progress.Log(), (std::vector<std::string>{"first", "second"}));
    // Starts as true so that the check passes only if PollCancel really writes false.
    bool cancelled = true;
    session->PollCancel(&cancelled);
    EXPECT_FALSE(cancelled);
}

// BannerPending belongs to the process, not to the session. It is cleared when the banner goes
// out, which takes a line that really reaches the environment.
TEST_F(OutputTest, TheBannerPrecedesTheFirstLineOfTheProcessOnly) {
    BannerPending = true;
    // A line that reaches only the log leaves the banner for later.
    output->WriteStatus("log only");
    EXPECT_TRUE(BannerPending);

    ASSERT_TRUE(session->BeginUI());
    output->WriteStatus("first");
    output->WriteStatus("second");

    const std::string title = "\\                Zarnik Halvyn";
    // Looks at Calls() because Lines() filters banner lines out. Each of the first five is 54
    // characters wide: 27 pairs, or a backslash, 52 characters and a closing slash. The title is
    // padded to 53 before its slash.
    EXPECT_THAT(Environment::Calls(),
                ElementsAre(TextOutCall{Repeat("/\\", 27), 1},
                            TextOutCall{title + std::string(53 - title.size(), ' ') + "/", 1},
                            TextOutCall{"\\" + std::string(52, ' ') + "/", 1},
                            TextOutCall{"/     Thanks to all GNU projects related to SVN      \\", 1},
                            TextOutCall{Repeat("\\/", 27), 1}, TextOutCall{" ", 1},
                            TextOutCall{"first", SCC_MSG_STATUS}, TextOutCall{"second", SCC_MSG_STATUS}));
    // The sixth banner line is a single space and is left out of the width check.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(Environment::Calls()[i].text->size(), 54u) << i;
    // The banner lines are not part of the operation's log.
    EXPECT_EQ(progress.Log(), (std::vector<std::string>{"log only", "first", "second"}));

    // Another session of the same process writes none.
    COrbelCvs* other = MakeSession();
    // Emptied so that a second banner could not hide among the first session's lines.
    Environment::Calls().clear();
    ASSERT_TRUE(other->BeginUI());
    Output(other)->WriteInfo("other");
    EXPECT_THAT(Environment::Calls(), ElementsAre(TextOutCall{"other", SCC_MSG_INFO}));
}

TEST_F(OutputTest, BothInterfacesAreTheSameCountedObject) {
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_TRUE(output->GetInterface(IID_IKwSccOut, &first));
    ASSERT_TRUE(output->GetInterface(IID_IKwSccTextOut, &second));
    EXPECT_EQ(first, static_cast<void*>(output));
    // The two interface pointers may differ in address although they belong to one object, so both
    // are cast to the class before they are compared.
    EXPECT_EQ(static_cast<CSccOut*>(static_cast<IKwSccTextOut*>(second)), static_cast<CSccOut*>(output));
    // The session's reference and the two just taken.
    EXPECT_EQ(static_cast<CRoot<CSccOut>*>(static_cast<CSccOut*>(output))->GetRefCountForTesting(), 3);
    // Both references are given back, which leaves the session's own as the last one.
    static_cast<IKwSccOut*>(first)->Release();
    static_cast<IKwSccTextOut*>(second)->Release();

    void* none = nullptr;
    // An unknown id fails and leaves the result null; a null result pointer is refused even for a
    // known id.
    EXPECT_FALSE(output->GetInterface(0x3000003, &none));
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(output->GetInterface(IID_IKwSccOut, nullptr));
}

// Without a session the call fails and the caller's pointer stays null.
TEST_F(OutputTest, CreateSccOutNeedsBothArguments) {
    IKwSccOut* made = nullptr;
    EXPECT_FALSE(CreateSccOut(&made, nullptr));
    EXPECT_EQ(made, nullptr);
    EXPECT_FALSE(CreateSccOut(nullptr, session));
}

} // namespace
