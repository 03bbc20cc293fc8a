// The host's driver for the provider's boxes: the answer rules of answer-boxes, and what the transcript
// shows of each box, through the dialog layer's own message box.
#include "host/ui_driver.h"
#include "platform/ui/dialog.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/xmsgbox.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The driver in force for one test, its transcript lines kept; settings stay in the sandbox.
class UiDriverTest : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        driver_ = std::make_shared<host::UiDriver>();
        driver_->SetSink([this](const std::string& line) { lines_.push_back(line); });
        previous_ = ui::SetDriver(driver_);
    }
    void TearDown() override {
        ui::SetDriver(previous_);
        SandboxTest::TearDown();
    }

    host::UiDriver& driver() { return *driver_; }
    std::vector<std::string> lines_;

private:
    std::shared_ptr<host::UiDriver> driver_;
    std::shared_ptr<ui::Driver> previous_;
};

int Answer(const std::string& word) {
    return *host::ParseBoxAnswer(word);
}

TEST_F(UiDriverTest, AnswerRules) {
    struct Case {
        const char* name;
        std::vector<std::string> rule; // empty: none set
        UINT style;
        std::vector<int> answers; // of boxes shown one after another
    };
    const Case cases[] = {
        {"no rule presses the default button", {}, MB_YESNO | MB_DEFBUTTON2, {IDNO, IDNO}},
        {"default presses the default button", {"default"}, MB_OKCANCEL, {IDOK}},
        {"a button of the box is pressed", {"cancel"}, MB_OKCANCEL, {IDCANCEL, IDCANCEL}},
        {"yes", {"yes"}, MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES}},
        {"a button the box lacks gives its default", {"cancel"}, MB_YESNO | MB_DEFBUTTON2, {IDNO}},
        {"a queue, its last answer standing", {"yes", "no"}, MB_YESNO, {IDYES, IDNO, IDNO}},
        {"retry", {"retry"}, MB_ABORTRETRYIGNORE, {IDRETRY}},
        {"default then a button", {"default", "cancel"}, MB_RETRYCANCEL, {IDRETRY, IDCANCEL}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> rule;
        for (const std::string& word : c.rule)
            rule.push_back(Answer(word));
        if (!c.rule.empty())
            driver().SetBoxAnswers(rule);
        std::vector<int> got;
        for (size_t i = 0; i < c.answers.size(); ++i)
            got.push_back(ui::MessageBox(nullptr, "Go on?", "Question", c.style));
        EXPECT_EQ(got, c.answers);
        driver().SetBoxAnswers({}); // back to the default button
    }
}

TEST_F(UiDriverTest, TheTranscriptShowsCaptionTextButtonsAndTheAnswer) {
    driver().SetBoxAnswers({IDNO});
    EXPECT_EQ(ui::MessageBox(nullptr, "Revert a.c?", "SVN", MB_YESNOCANCEL | MB_DEFBUTTON1), IDNO);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0],
              "box \"SVN\": \"Revert a.c?\"; buttons \"Yes\" (default) \"No\" \"Cancel\" -> no \"No\"");

    lines_.clear();
    driver().SetBoxAnswers({IDCANCEL});
    EXPECT_EQ(ui::MessageBox(nullptr, "It failed.", "SVN error", MB_OK | MB_ICONERROR), IDOK);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0],
              "box \"SVN error\": \"It failed.\"; buttons \"OK\" (default) -> ok \"OK\" (the box has no "
              "button for cancel: its default answers)");
}

TEST_F(UiDriverTest, CheckTicksTheKitsCheckBoxOnlyWhenTheBoxHasOne) {
    // The kit remembers a ticked answer under the user's key: keep it in a key of this test's own.
    XMSGBOXPARAMS params;
    params.registryKey = "Software\\Zarnik Software\\HostUiDriverTest";
    params.valueName = "check-test";
    driver().SetBoxAnswers({IDYES}, true);
    int answer = XMessageBox(nullptr, "Overwrite?", "SVN", MB_YESNO | MB_DONOTASKAGAIN, &params);
    EXPECT_EQ(answer & 0xFF, IDYES);
    EXPECT_NE(answer, IDYES) << "the check box's flag is missing";
    ASSERT_FALSE(lines_.empty());
    EXPECT_NE(lines_[0].find("; check box "), std::string::npos) << lines_[0];
    EXPECT_NE(lines_[0].find("-> yes \"Yes\", check box ticked"), std::string::npos) << lines_[0];
    ui::ForgetXMessageBoxAnswer(params.valueName, params.registryKey);

    lines_.clear();
    EXPECT_EQ(ui::MessageBox(nullptr, "Go on?", "Question", MB_YESNO), IDYES);
    ASSERT_EQ(lines_.size(), 1u);
    EXPECT_EQ(lines_[0].find("check box"), std::string::npos) << lines_[0];
}

// A dialog with OK and Cancel; the OK button disabled when asked.
ui::DialogTemplate PickTemplate(bool okDisabled) {
    ui::DialogTemplate dialog;
    dialog.id = 4711;
    dialog.caption = "Pick";
    dialog.cx = 120;
    dialog.cy = 40;
    dialog.controls = {ui::rc::DefPushButton("OK", IDOK, 10, 20, 50, 14, okDisabled ? WS_DISABLED : 0),
                       ui::rc::PushButton("Cancel", IDCANCEL, 64, 20, 50, 14)};
    return dialog;
}

TEST_F(UiDriverTest, DialogsAreCancelledUntilTheScriptAnswersOk) {
    {
        CDialog dialog(PickTemplate(false));
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(lines_, (std::vector<std::string>{"dialog 4711 \"Pick\" opened -> cancel",
                                                "dialog 4711 \"Pick\" ended with 2"}));

    lines_.clear();
    driver().SetDialogAnswer(4712, IDOK); // another dialog's rule changes nothing here
    driver().SetDialogAnswer(4711, IDOK);
    {
        CDialog dialog(PickTemplate(false));
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    EXPECT_EQ(lines_, (std::vector<std::string>{"dialog 4711 \"Pick\" opened -> ok",
                                                "dialog 4711 \"Pick\" ended with 1"}));

    // A disabled OK button cannot be pressed: the transcript says why, and the dialog is cancelled.
    lines_.clear();
    {
        CDialog dialog(PickTemplate(true));
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    ASSERT_EQ(lines_.size(), 3u);
    EXPECT_EQ(lines_[1].rfind("dialog not answered: dialog 4711 \"Pick\": step 1", 0), 0u) << lines_[1];
    EXPECT_EQ(lines_[2], "dialog 4711 \"Pick\" ended with 2");

    lines_.clear();
    driver().SetDialogAnswer(4711, IDCANCEL);
    {
        CDialog dialog(PickTemplate(false));
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    EXPECT_EQ(lines_.front(), "dialog 4711 \"Pick\" opened -> cancel");
}

TEST(BoxAnswerWords, ReadBackAndUnknownWords) {
    for (const char* word : {"default", "ok", "cancel", "yes", "no", "yes-to-all", "custom4"})
        EXPECT_EQ(host::BoxAnswerName(*host::ParseBoxAnswer(word)), word);
    EXPECT_FALSE(host::ParseBoxAnswer("OK"));
    EXPECT_FALSE(host::ParseBoxAnswer(""));
    EXPECT_FALSE(host::ParseBoxAnswer("maybe"));
}

} // namespace
