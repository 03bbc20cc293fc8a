// The commit message rules end to end, as one table: the "/SVN/ASKMESSAGE" setting, the
// environment's comment, what the session remembers of the last dialog and the project folder's
// issue-tracker properties decide whether the commit message dialog asks and which log reaches
// the repository. Each row is one SccCheckin through the host on a fresh liborbel.so.
#include "tests/provider/operations/file_ops_fixture.h"

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace providertest {
namespace {

constexpr const char* kTwoStepExpression = "[Ii]ssues?:?(\\s*(,|and)?\\s*#\\d+)+\n(\\d+)";

// The project folders of the shared repository: each is opened as a project of its own, and its
// issue-tracker properties come from it or the folder above.
constexpr const char* kPlain = "plain";
constexpr const char* kTracked = "tracked";        // "Issue: %BUGID%"
constexpr const char* kTrackedSub = "tracked/sub"; // inherits from "tracked"
constexpr const char* kPrepended = "prepended";    // "Issue: %BUGID%", appending off
constexpr const char* kRegex = "regex";            // the two-step expression
constexpr const char* kBoth = "both";              // the template and the two-step expression
constexpr const char* kLettered = "lettered";      // "Ticket %BUGID%", any id text, a warning for none

// What the session remembers when the row's check-in starts: the message (and, in a folder with a
// template, the issue id) confirmed in the dialog of an earlier check-in of the same batch.
struct Remembered {
    const char* message = nullptr; // nullptr: nothing remembered
    const char* bugId = nullptr;   // typed into the issue id field, when the folder shows one
};

// What the person does when the dialog shows.
struct Answer {
    const char* message = nullptr; // nullptr: the proposed text stays
    const char* bugId = nullptr;   // typed into the issue id field
    bool doNotAskAgain = false;    // "Do not show this window again (allow empty log messages)"
    bool confirmNoIssueId = false; // Yes to "Continue with empty Bug-ID?"
    bool cancel = false;           // the close box
};

struct Row {
    const char* sentence; // the test's name
    const char* folder;
    const char* ask; // "/SVN/ASKMESSAGE"; nullptr: not set
    const char* comment;
    Remembered remembered;
    Answer answer;
    // Expected.
    bool asks = false;
    const char* proposed = ""; // the message field as the dialog opens
    bool issueIdField = false;
    std::optional<std::string> log; // nullopt: nothing committed
    const char* askAfter = nullptr; // the setting afterwards; nullptr: as the row set it
};

std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << row.sentence;
}

// clang-format off
const Row kRows[] = {
    // No issue tracker.
    {.sentence = "AGivenCommentIsCommittedAsItIsWithoutAsking",
     .folder = kPlain, .ask = "1", .comment = "Fix the parser",
     .log = "Fix the parser"},
    {.sentence = "AnEmptyCommentWithTheDefaultSettingAsksForTheMessage",
     .folder = kPlain, .ask = nullptr, .comment = "",
     .answer = {.message = "Typed here"},
     .asks = true, .log = "Typed here"},
    {.sentence = "AnEmptyCommentTakesTheRememberedMessageWithoutAsking",
     .folder = kPlain, .ask = "1", .comment = "",
     .remembered = {.message = "Earlier message"},
     .log = "Earlier message"},
    {.sentence = "AGivenCommentWinsOverTheRememberedMessage",
     .folder = kPlain, .ask = "1", .comment = "Given",
     .remembered = {.message = "Earlier message"},
     .log = "Given"},
    {.sentence = "AnUnknownSettingAsksForAnEmptyCommentAsTheDefaultDoes",
     .folder = kPlain, .ask = "7", .comment = "",
     .answer = {.message = "Typed here"},
     .asks = true, .log = "Typed here"},
    {.sentence = "AnUnknownSettingTakesTheRememberedMessageAsTheDefaultDoes",
     .folder = kPlain, .ask = "7", .comment = "",
     .remembered = {.message = "Earlier message"},
     .log = "Earlier message"},
    {.sentence = "WithTheQuestionOffAnEmptyCommentIsCommittedEmpty",
     .folder = kPlain, .ask = "0", .comment = "",
     .log = ""},
    {.sentence = "WithTheQuestionOffTheRememberedMessageIsNotUsed",
     .folder = kPlain, .ask = "0", .comment = "",
     .remembered = {.message = "Earlier message"},
     .log = ""},
    {.sentence = "AlwaysAskingShowsTheCommentForConfirmation",
     .folder = kPlain, .ask = "2", .comment = "Given",
     .asks = true, .proposed = "Given", .log = "Given"},
    {.sentence = "AlwaysAskingProposesTheRememberedMessageForAnEmptyComment",
     .folder = kPlain, .ask = "2", .comment = "",
     .remembered = {.message = "Earlier message"},
     .answer = {.message = "Rewritten"},
     .asks = true, .proposed = "Earlier message", .log = "Rewritten"},
    {.sentence = "CancellingTheDialogCommitsNothing",
     .folder = kPlain, .ask = "2", .comment = "Given",
     .answer = {.cancel = true},
     .asks = true, .proposed = "Given", .log = std::nullopt},
    {.sentence = "TickingDoNotAskAgainCommitsAnEmptyMessageAndSwitchesTheQuestionOff",
     .folder = kPlain, .ask = "1", .comment = "",
     .answer = {.message = "", .doNotAskAgain = true},
     .asks = true, .log = "", .askAfter = "0"},

    // An issue line template: "Issue: %BUGID%".
    {.sentence = "ACommentWithoutAnIssueIdAsksForOneAndTheIssueLineFollowsIt",
     .folder = kTracked, .ask = "1", .comment = "Fix it",
     .answer = {.bugId = "12"},
     .asks = true, .proposed = "Fix it", .issueIdField = true, .log = "Fix it\nIssue: 12\n"},
    {.sentence = "WithTheQuestionOffAnEmptyCommentStillAsksForTheMissingIssueId",
     .folder = kTracked, .ask = "0", .comment = "",
     .answer = {.message = "Typed here", .bugId = "12,34"},
     .asks = true, .issueIdField = true, .log = "Typed here\nIssue: 12,34\n"},
    {.sentence = "ACommentHoldingTheIssueLineIsCommittedAsItIsWithoutAsking",
     .folder = kTracked, .ask = "1", .comment = "Issue: 12",
     .log = "Issue: 12"},
    {.sentence = "TheRememberedIssueIdAddsItsLineToTheCommentWithoutAsking",
     .folder = kTracked, .ask = "1", .comment = "Fix it",
     .remembered = {.message = "Earlier message", .bugId = "12"},
     .log = "Fix it\nIssue: 12\n"},
    {.sentence = "AnEmptyCommentTakesTheRememberedMessageAndIssueIdWithoutAsking",
     .folder = kTracked, .ask = "1", .comment = "",
     .remembered = {.message = "Earlier message", .bugId = "12"},
     .log = "Earlier message\nIssue: 12\n"},
    {.sentence = "WithTheQuestionOffAnEmptyCommentGetsOnlyTheRememberedIssueLine",
     .folder = kTracked, .ask = "0", .comment = "",
     .remembered = {.message = "Earlier message", .bugId = "12"},
     .log = "\nIssue: 12\n"},
    {.sentence = "TheRememberedIssueLineIsAddedEvenWhenTheCommentHoldsOne",
     .folder = kTracked, .ask = "1", .comment = "Issue: 12",
     .remembered = {.message = "Earlier message", .bugId = "34"},
     .log = "Issue: 12\nIssue: 34\n"},
    {.sentence = "ARememberedEmptyIssueIdMeansNoQuestionAndNoIssueLine",
     .folder = kTracked, .ask = "1", .comment = "Fix it",
     .remembered = {.message = "Earlier message", .bugId = ""},
     .log = "Fix it"},
    {.sentence = "AlwaysAskingTakesTheIssueIdAsTypedNotAsRemembered",
     .folder = kTracked, .ask = "2", .comment = "Fix it",
     .remembered = {.message = "Earlier message", .bugId = "12"},
     .asks = true, .proposed = "Fix it", .issueIdField = true, .log = "Fix it"},
    {.sentence = "AFolderBelowTakesTheIssueTrackerOfItsParent",
     .folder = kTrackedSub, .ask = "1", .comment = "Fix it",
     .answer = {.bugId = "9"},
     .asks = true, .proposed = "Fix it", .issueIdField = true, .log = "Fix it\nIssue: 9\n"},
    {.sentence = "WithAppendingOffTheIssueLineComesFirst",
     .folder = kPrepended, .ask = "1", .comment = "Fix it",
     .answer = {.bugId = "7"},
     .asks = true, .proposed = "Fix it", .issueIdField = true, .log = "Issue: 7\nFix it"},
    {.sentence = "AnIssueIdOfLettersIsTakenWhenTheTrackerAllowsThem",
     .folder = kLettered, .ask = "1", .comment = "Fix it",
     .answer = {.bugId = "PRJ-12"},
     .asks = true, .proposed = "Fix it", .issueIdField = true, .log = "Fix it\nTicket PRJ-12\n"},
    {.sentence = "AnEmptyIssueIdConfirmedAfterTheWarningAddsNoLine",
     .folder = kLettered, .ask = "1", .comment = "Fix it",
     .answer = {.bugId = "", .confirmNoIssueId = true},
     .asks = true, .proposed = "Fix it", .issueIdField = true, .log = "Fix it"},

    // The two-step expression: "Issue #12", "issues #12 and #34".
    {.sentence = "AMessageWhoseIdsTheExpressionFindsIsCommittedWithoutAsking",
     .folder = kRegex, .ask = "1", .comment = "Fixes issues #12 and #34",
     .log = "Fixes issues #12 and #34"},
    {.sentence = "AMessageWithoutAnIdAsksEvenWithTheQuestionOff",
     .folder = kRegex, .ask = "0", .comment = "No id here",
     .answer = {.message = "Issue #7 too"},
     .asks = true, .proposed = "No id here", .log = "Issue #7 too"},
    {.sentence = "TheIdsAreLookedForInTheCommentNotInTheRememberedMessage",
     .folder = kRegex, .ask = "1", .comment = "",
     .remembered = {.message = "Fixes issue #12"},
     .asks = true, .proposed = "Fixes issue #12", .log = "Fixes issue #12"},

    // Both: the expression decides whether the message holds an id.
    {.sentence = "WithBothAnIdTheExpressionFindsNeedsNoQuestion",
     .folder = kBoth, .ask = "1", .comment = "Fixes issue #12",
     .log = "Fixes issue #12"},
    {.sentence = "WithBothTheTemplatesLineAloneIsNoIdAndTheTypedIdIsAdded",
     .folder = kBoth, .ask = "1", .comment = "Issue: 12",
     .answer = {.bugId = "5"},
     .asks = true, .proposed = "Issue: 12", .issueIdField = true, .log = "Issue: 12\nIssue: 5\n"},
};
// clang-format on

// One repository for the whole table, its project folders carrying the tracker properties, and
// one working copy of it; each row changes files of its own folder and opens that folder as the
// project of a fresh provider.
class CommitMessageTest : public testsupport::SandboxTest, public ::testing::WithParamInterface<Row> {
protected:
    static void SetUpTestSuite() {
        shared_ = std::make_unique<Shared>();
        Shared& s = *shared_;
        s.repo.emplace(testsupport::Repository::Create(s.svn, s.sandbox.Path("repo")));
        // The folders, their files and the trackers in one commit.
        const std::filesystem::path content = s.sandbox.Path("content.txt");
        testsupport::WriteFile(content, "first\n");
        std::vector<std::string> argv = {"svnmucc",      "--non-interactive",
                                         "--config-dir", s.svn.configDir().string(),
                                         "-m",           "issue trackers",
                                         "-U",           s.repo->Url(),
                                         "mkdir",        "project"};
        auto add = [&](std::initializer_list<std::string> steps) { argv.insert(argv.end(), steps); };
        for (const char* folder : {kPlain, kTracked, kTrackedSub, kPrepended, kRegex, kBoth, kLettered}) {
            const std::string at = std::string("project/") + folder;
            add({"mkdir", at, "put", content.string(), at + "/work.txt", "put", content.string(),
                 at + "/earlier.txt"});
        }
        auto propset = [&](const char* name, const char* value, const char* folder) {
            add({"propset", name, value, std::string("project/") + folder});
        };
        propset("bugtraq:message", "Issue: %BUGID%", kTracked);
        propset("bugtraq:message", "Issue: %BUGID%", kPrepended);
        propset("bugtraq:append", "no", kPrepended);
        propset("bugtraq:logregex", kTwoStepExpression, kRegex);
        propset("bugtraq:message", "Issue: %BUGID%", kBoth);
        propset("bugtraq:logregex", kTwoStepExpression, kBoth);
        propset("bugtraq:message", "Ticket %BUGID%", kLettered);
        propset("bugtraq:number", "no", kLettered);
        propset("bugtraq:warnifnoissue", "yes", kLettered);
        testsupport::RunTool(argv);
        s.wc.emplace(s.repo->Checkout(s.sandbox.Path("wc"), "project"));
    }
    static void TearDownTestSuite() { shared_.reset(); }

    void SetUp() override {
        SandboxTest::SetUp();
        provider_.emplace(CopyArtifact("liborbel.so", Path("provider")));
        env_.emplace(*provider_);
        driver_.emplace();
    }
    void TearDown() override {
        env_.reset();
        provider_.reset();
        driver_.reset();
    }

    // The project on the folder, outside test mode: settings come from the sandbox's registry and
    // the dialog reaches the driver.
    void Open(const std::string& folder) {
        ASSERT_EQ(env_->Initialize("Zarnik Test Host").result, SCC_OK);
        host::OpenProjectResult opened = env_->OpenProject(
            {"tester", "project", wc().Path(folder).string(), repo().Url("project/" + folder)},
            host::Comment::None(), 0);
        ASSERT_EQ(opened.result, SCC_OK);
    }

    // A check-in of the folder's file `name` with fresh content.
    SCCRTN CheckIn(const std::string& folder, const std::string& name, const std::string& comment) {
        const std::string rel = folder + "/" + name;
        wc().Write(rel, std::string(GetParam().sentence) + "\n");
        return env_->Checkin({wc().Path(rel).string()}, host::Comment::Of(comment), 0);
    }

    // The dialogs of the commit message shown so far.
    std::vector<ui::DialogRecord> Shown() {
        std::vector<ui::DialogRecord> shown;
        for (ui::DialogRecord& record : driver_->driver().Dialogs())
            if (record.templateId == kCommitMessageDialog)
                shown.push_back(std::move(record));
        return shown;
    }

    // The log of the youngest revision exactly as stored.
    std::string YoungestLog() {
        return svn().Run({"propget", "--revprop", "-r", "HEAD", "--strict", "svn:log", repo().Url()});
    }

    // "/SVN/ASKMESSAGE" as stored; empty when it is not set.
    static std::string AskSetting() {
        std::string value;
        HKEY key = nullptr;
        if (win::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Zarnik Software\\Halvyn64\\SVN", 0, KEY_READ,
                               &key) != ERROR_SUCCESS)
            return value;
        char buffer[64] = {};
        DWORD size = sizeof(buffer) - 1;
        if (win::RegQueryValueExA(key, "ASKMESSAGE", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                                  &size) == ERROR_SUCCESS)
            value = buffer;
        win::RegCloseKey(key);
        return value;
    }

    host::Environment& env() { return *env_; }
    DriverScope& ui() { return *driver_; }
    static const testsupport::Svn& svn() { return shared_->svn; }
    static const testsupport::Repository& repo() { return *shared_->repo; }
    static const testsupport::WorkingCopy& wc() { return *shared_->wc; }

private:
    struct Shared {
        testsupport::Sandbox sandbox{"commit-message"};
        testsupport::Svn svn{sandbox};
        std::optional<testsupport::Repository> repo;
        std::optional<testsupport::WorkingCopy> wc;
    };
    static inline std::unique_ptr<Shared> shared_;

    std::optional<host::Provider> provider_;
    std::optional<host::Environment> env_;
    std::optional<DriverScope> driver_;
};

TEST_P(CommitMessageTest, Rule) {
    const Row& row = GetParam();
    Open(row.folder);

    // The remembered message comes from a dialog earlier in the same batch, which keeps the
    // session's values between the two calls.
    const bool remember = row.remembered.message != nullptr;
    if (remember) {
        ASSERT_NE(row.ask, nullptr) << "a row that remembers sets the question's setting";
        ASSERT_EQ(env().BeginBatch(), SCC_OK);
        WriteSetting("SVN", "ASKMESSAGE", "2");
        testui::Script earlier = testui::Script().SetText(kMessageEdit, row.remembered.message);
        if (row.remembered.bugId != nullptr)
            earlier.SetText(kBugIdEdit, row.remembered.bugId);
        ui().driver().OnDialog(kCommitMessageDialog, earlier.Click(IDOK));
        ASSERT_EQ(CheckIn(row.folder, "earlier.txt", ""), SCC_OK);
    }
    if (row.ask != nullptr)
        WriteSetting("SVN", "ASKMESSAGE", row.ask);
    const size_t shownBefore = Shown().size();

    if (row.asks) {
        testui::Script script;
        if (row.answer.message != nullptr)
            script.SetText(kMessageEdit, row.answer.message);
        if (row.answer.bugId != nullptr)
            script.SetText(kBugIdEdit, row.answer.bugId);
        if (row.answer.doNotAskAgain)
            script.Check(kDisableCheck);
        if (row.answer.cancel)
            script.Close();
        else
            script.Click(IDOK);
        ui().driver().OnDialog(kCommitMessageDialog, script);
    }
    if (row.answer.confirmNoIssueId)
        ui().driver().AnswerBox(testui::BoxAnswer::Press(IDYES).Containing("Continue with empty Bug-ID?"));
    if (!row.log)
        ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    const long before = repo().Head();
    const SCCRTN result = CheckIn(row.folder, "work.txt", row.comment);
    if (remember) {
        EXPECT_EQ(env().EndBatch(), SCC_OK);
    }

    const std::vector<ui::DialogRecord> shown = Shown();
    ASSERT_EQ(shown.size() - shownBefore, row.asks ? 1u : 0u) << "whether the dialog asked";
    if (row.asks) {
        const ui::WindowState& opened = shown.back().opened;
        ASSERT_NE(opened.Find(kMessageEdit), nullptr);
        EXPECT_EQ(opened.Find(kMessageEdit)->text, row.proposed);
        const ui::ControlState* issueId = opened.Find(kBugIdEdit);
        EXPECT_EQ(issueId != nullptr, row.issueIdField);
        if (issueId != nullptr) {
            EXPECT_EQ(issueId->text, "") << "the issue id field starts empty";
        }
    }
    size_t noIssueIdWarnings = 0;
    for (const ui::BoxRecord& box : ui().Boxes())
        noIssueIdWarnings += box.request.text == "Continue with empty Bug-ID?" ? 1 : 0;
    EXPECT_EQ(noIssueIdWarnings, row.answer.confirmNoIssueId ? 1u : 0u);
    if (row.log) {
        ASSERT_EQ(result, SCC_OK);
        EXPECT_EQ(repo().Head(), before + 1);
        EXPECT_EQ(YoungestLog(), *row.log);
    } else {
        EXPECT_EQ(result, SCC_E_NONSPECIFICERROR);
        EXPECT_EQ(repo().Head(), before);
        std::string text;
        for (const ui::BoxRecord& box : ui().Boxes())
            if (box.request.caption == "SVN error")
                text = box.request.text;
        EXPECT_EQ(text, "Operation canceled");
    }
    const char* askAfter = row.askAfter != nullptr ? row.askAfter : (row.ask != nullptr ? row.ask : "");
    EXPECT_EQ(AskSetting(), askAfter);
}

INSTANTIATE_TEST_SUITE_P(Checkin, CommitMessageTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.sentence);
                         });

} // namespace
} // namespace providertest
