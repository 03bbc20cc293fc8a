// Message boxes: the plain box's button sets and modality, and the XMessageBox kit's extra
// buttons, the caller's own buttons and remembered answers.
#include "tests/platform/ui/ui_fixture.h"

#include "platform/win/registry.h"

namespace {

using uitest::UiTest;

// Shows message boxes and choosers with nobody present: an answer is queued with the driver, the
// call returns the answer, and the driver's record tells which buttons, style and check box were
// asked for. Ids and Labels turn a recorded request into plain lists in button order, and LastBox
// fetches the newest record. Some tests put in a driver of their own that looks at or destroys the
// owner while the box is up, and set the previous driver again at the end. The last test runs once
// for each kind of box and chooser in its table.
std::vector<int> Ids(const ui::BoxRequest& request) {
    std::vector<int> ids;
    for (const ui::BoxButton& b : request.buttons)
        ids.push_back(b.id);
    return ids;
}

// Labels keep their & marks, so expected lists must spell them, as in "Y&es to All".
std::vector<std::string> Labels(const ui::BoxRequest& request) {
    std::vector<std::string> labels;
    for (const ui::BoxButton& b : request.buttons)
        labels.push_back(b.label);
    return labels;
}

class MessageBoxTest : public UiTest {
protected:
    // Includes boxes answered from memory. With no box at all it throws, since back() on an empty
    // vector is undefined.
    ui::BoxRecord LastBox() {
        std::vector<ui::BoxRecord> boxes = Driver().Boxes();
        if (boxes.empty())
            throw std::runtime_error("no box was shown");
        return boxes.back();
    }
};

TEST_F(MessageBoxTest, PlainStylesGiveTheirButtonsAndDefaultButton) {
    struct Case {
        UINT style;
        std::vector<int> ids;
        // An id, not a position, while the MB_DEFBUTTON styles count positions: MB_DEFBUTTON2 with
        // OK and Cancel gives IDCANCEL.
        int defaultButton;
        int press;
    };
    const Case cases[] = {
        {MB_OK, {IDOK}, IDOK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDOK},
        {MB_ABORTRETRYIGNORE | MB_ICONERROR, {IDABORT, IDRETRY, IDIGNORE}, IDABORT, IDIGNORE},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL, IDNO},
        {MB_YESNO | MB_DEFBUTTON4, {IDYES, IDNO}, IDYES, IDYES}, // out of range: the first
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDRETRY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // Queued before the call, which does not return until the box is answered.
        Driver().AnswerBox(c.press);
        EXPECT_EQ(ui::MessageBox(nullptr, "text", "caption", c.style), c.press);
        ui::BoxRecord box = LastBox();
        EXPECT_EQ(Ids(box.request), c.ids);
        EXPECT_EQ(box.request.defaultButton, c.defaultButton);
        EXPECT_FALSE(box.request.kit);
    }
}

// A driver that looks at the owner while the box is up.
class OwnerWatchingDriver : public testui::HeadlessDriver {
public:
    HWND Watched = nullptr;
    // Starts as true, so the test also fails if ShowBox is never reached.
    bool EnabledDuringBox = true;
    ui::BoxResponse ShowBox(const ui::BoxRequest& request) override {
        // Has to be read while the box is up, because the owner is enabled again once the call
        // returns.
        EnabledDuringBox = win::IsWindowEnabled(Watched) != FALSE;
        return testui::HeadlessDriver::ShowBox(request);
    }
};

TEST_F(MessageBoxTest, TheOwnersTopLevelWindowIsDisabledWhileTheBoxIsUp) {
    auto watcher = std::make_shared<OwnerWatchingDriver>();
    // SetDriver hands back the driver it replaces, kept here so that it can be restored at the
    // end.
    std::shared_ptr<ui::Driver> previous = ui::SetDriver(watcher);
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                               nullptr));
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, frame.m_hWnd, nullptr));
    // The box is given the child, but it is the child's top-level window that must be disabled, so
    // the frame is watched.
    watcher->Watched = frame.m_hWnd;
    // Goes to the watcher and not to Driver(), because the box asks whichever driver is set.
    watcher->AnswerBox(IDOK);
    child.MessageBox("owned by a child window", "Note");
    EXPECT_FALSE(watcher->EnabledDuringBox);
    EXPECT_TRUE(frame.IsWindowEnabled());
    ui::SetDriver(previous);
}

TEST_F(MessageBoxTest, TheKitAddsYesToAllAndNoToAll) {
    // The revert question's style: Yes, No, Cancel, the question icon, and both to-all buttons.
    const UINT style = 0x18000023;
    // The label is matched without its & mark, so this presses "Y&es to All".
    Driver().AnswerBox(testui::BoxAnswer::PressLabel("Yes to All"));
    EXPECT_EQ(
        XMessageBox(nullptr, "a.txt has been modified; revert changes?", "Undo Check Out question", style),
        IDYESTOALL);
    ui::BoxRecord box = LastBox();
    EXPECT_TRUE(box.request.kit);
    EXPECT_EQ(Labels(box.request),
              (std::vector<std::string>{"&Yes", "Y&es to All", "&No", "N&o to All", "Cancel"}));
    // 19 and 20 are the values of IDYESTOALL and IDNOTOALL, written out so that a changed constant
    // shows up here.
    EXPECT_EQ(Ids(box.request), (std::vector<int>{IDYES, 19, IDNO, 20, IDCANCEL}));
    EXPECT_EQ(box.request.style & MB_ICONMASK, static_cast<UINT>(MB_ICONQUESTION));
    EXPECT_TRUE(box.request.checkBox.empty());

    Driver().AnswerBox(IDNOTOALL);
    EXPECT_EQ(
        XMessageBox(nullptr, "b.txt has been modified; revert changes?", "Undo Check Out question", style),
        20);
}

TEST_F(MessageBoxTest, TheKitsOwnButtonSetsAndTheCallersButtons) {
    struct Case {
        UINT style;
        std::string custom;
        std::vector<std::string> labels;
        std::string press;
        int answer;
    };
    // The caller's text is split at its line breaks into buttons, which replace the set the style
    // would give. They answer by position, so the second, "In this session", returns IDCUSTOM2.
    const Case cases[] = {
        {MB_SKIPSKIPALLCANCEL, "", {"&Skip", "S&kip All", "Cancel"}, "Skip All", IDSKIPALL},
        {MB_IGNOREIGNOREALLCANCEL, "", {"&Ignore", "I&gnore All", "Cancel"}, "Ignore", IDIGNORE},
        {MB_CONTINUEABORT, "", {"&Continue", "&Abort"}, "Abort", IDABORT},
        {MB_ICONQUESTION,
         "At this time\nIn this session\nForever",
         {"At this time", "In this session", "Forever"},
         "In this session",
         IDCUSTOM2},
        {MB_ICONQUESTION,
         "At this time\nIn this session\nForever",
         {"At this time", "In this session", "Forever"},
         "Forever",
         IDCUSTOM3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        // Made anew for each case, so no custom buttons carry over; an empty text leaves the
        // style's own set.
        XMSGBOXPARAMS params;
        params.customButtons = c.custom;
        Driver().AnswerBox(testui::BoxAnswer::PressLabel(c.press));
        EXPECT_EQ(XMessageBox(nullptr, "Local files will be removed, are you sure want to do this?",
                              "Question", c.style, &params),
                  c.answer);
        EXPECT_EQ(Labels(LastBox().request), c.labels);
    }
}

TEST_F(MessageBoxTest, DontAskAgainRemembersTheAnswerAndTheBoxIsNotShownAgain) {
    const UINT style = MB_YESNO | MB_ICONQUESTION | MB_DONOTASKAGAIN;
    const char* text = "Overwrite the local file?";
    Driver().AnswerBox(testui::BoxAnswer::Press(IDYES).Checked());
    // A ticked answer comes back with the flag added, so a caller has to mask it off before
    // comparing with IDYES.
    EXPECT_EQ(XMessageBox(nullptr, text, "Question", style), IDYES | MB_DONOTASKAGAIN);
    EXPECT_EQ(LastBox().request.checkBox, "Don't ask me again");

    // With no key or name given, the answer goes under the kit's own key, with a value name made
    // from the text.
    std::optional<std::string> stored =
        win::RegistryReadString(HKEY_CURRENT_USER, ui::kXMessageBoxKey, ui::XMessageBoxValueName(text));
    ASSERT_TRUE(stored.has_value());
    // Stored as decimal text with the flag included, so a remembered answer equals the one first
    // returned.
    EXPECT_EQ(*stored, std::to_string(IDYES | MB_DONOTASKAGAIN));

    // No answer is queued: the remembered one is given without showing the box.
    EXPECT_EQ(XMessageBox(nullptr, text, "Question", style), IDYES | MB_DONOTASKAGAIN);
    EXPECT_TRUE(LastBox().remembered);
    // One box that was shown and one that was only remembered: the record counts both.
    EXPECT_EQ(Driver().Boxes().size(), 2u);

    // Another question is asked; an answer without the tick is not remembered.
    Driver().AnswerBox(IDNO);
    EXPECT_EQ(XMessageBox(nullptr, "Delete the local file?", "Question", style), IDNO);
    Driver().AnswerBox(IDNO);
    // The same question again needs its own queued answer, because the first one was given without
    // the tick.
    EXPECT_EQ(XMessageBox(nullptr, "Delete the local file?", "Question", style), IDNO);
    EXPECT_FALSE(LastBox().remembered);

    // With the stored value gone, the first question uses the queue again and can get a different
    // answer.
    testui::ForgetXMessageBoxAnswer(ui::XMessageBoxValueName(text));
    Driver().AnswerBox(IDNO);
    EXPECT_EQ(XMessageBox(nullptr, text, "Question", style), IDNO);
    EXPECT_FALSE(LastBox().remembered);
}

TEST_F(MessageBoxTest, ACallersKeyAndNameHoldTheAnswerAndACancelIsNeverRemembered) {
    XMSGBOXPARAMS params;
    params.registryKey = "Software\\Zarnik Software\\Halvyn64\\Questions";
    params.valueName = "RemoveLocal";
    const UINT style = MB_YESNOCANCEL | MB_DONOTSHOWAGAIN;
    Driver().AnswerBox(testui::BoxAnswer::Press(IDCANCEL).Checked());
    // The tick is ignored on a cancel: the answer has no flag and nothing is stored, so the
    // question can be asked again.
    EXPECT_EQ(XMessageBox(nullptr, "Remove?", "Question", style, &params), IDCANCEL);
    EXPECT_FALSE(
        win::RegistryReadString(HKEY_CURRENT_USER, params.registryKey, params.valueName).has_value());

    Driver().AnswerBox(testui::BoxAnswer::Press(IDNO).Checked());
    // Unlike the cancel, this ticked answer is stored under the caller's name, and the next call
    // finds it there with no answer queued.
    EXPECT_EQ(XMessageBox(nullptr, "Remove?", "Question", style, &params), IDNO | MB_DONOTSHOWAGAIN);
    EXPECT_EQ(LastBox().request.checkBox, "Don't show again");
    // The name, not the text, identifies the box.
    EXPECT_EQ(XMessageBox(nullptr, "Remove them?", "Question", style, &params), IDNO | MB_DONOTSHOWAGAIN);
    EXPECT_TRUE(LastBox().remembered);
}

TEST_F(MessageBoxTest, AnAnswerThatDoesNotFitTheBoxFails) {
    ExpectFailures();
    Driver().AnswerBox(testui::BoxAnswer::Press(IDYES).Checked());
    // A plain box has no check box to tick, so the answer is refused and the call returns
    // IDCANCEL, although a Yes/No box has no such button.
    EXPECT_EQ(ui::MessageBox(nullptr, "Plain question?", "Question", MB_YESNO), IDCANCEL);
    Driver().AnswerBox(testui::BoxAnswer::PressLabel("Yes to All"));
    EXPECT_EQ(XMessageBox(nullptr, "Revert?", "Question", MB_YESNO), IDCANCEL);
    std::vector<std::string> failures = CollectedFailures();
    // One failure for each refused answer, in the order of the calls.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("no check box"), std::string::npos) << failures[0];
    EXPECT_NE(failures[1].find("has no button \"Yes to All\""), std::string::npos) << failures[1];
}

TEST_F(MessageBoxTest, AnswersFitTheirBoxByCaptionAndTextWhateverTheOrder) {
    // Queued first but meant for the second box: an answer goes to a box it fits, whatever its
    // place in the queue.
    Driver().AnswerBox(testui::BoxAnswer::Press(IDNO).ForCaption("Offline mode"));
    Driver().AnswerBox(testui::BoxAnswer::Press(IDOK).Containing("still cannot be reached"));
    EXPECT_EQ(ui::MessageBox(nullptr,
                             "Sorry, but SVN repository still cannot be reached.\nOperation unavailable.",
                             "Other", MB_OK),
              IDOK);
    EXPECT_EQ(
        ui::MessageBox(nullptr, "Are you still offline?", "Offline mode", MB_YESNO | MB_ICONEXCLAMATION),
        IDNO);
    // Zero left means that each answer found its box.
    EXPECT_EQ(Driver().PendingBoxAnswers(), 0u);
}

} // namespace

namespace {

// A driver whose person, while a box or chooser shows, makes its owner's window go (as a stop
// request destroying a program's window does), and then answers all the same.
class OwnerEndingDriver : public testui::HeadlessDriver {
public:
    // While this is null EndOwner destroys nothing, which gives the case where the owner stays.
    HWND Owner = nullptr;
    // Shown takes the window of each request and Closed the windows the driver was told to close,
    // so equal lists mean that what was shown was closed.
    std::vector<HWND> Shown, Closed;

    ui::BoxResponse ShowBox(const ui::BoxRequest& request) override {
        EndOwner(request.window);
        // Still answers after the owner is gone, so the asker has to drop this answer by itself.
        // The false leaves the check box unticked.
        return {IDOK, false};
    }
    std::optional<std::string> ChooseFolder(const ui::FolderRequest& request) override {
        EndOwner(request.window);
        return "/work";
    }
    std::vector<std::string> ChooseFiles(const ui::FileRequest& request) override {
        EndOwner(request.window);
        return {"/work/a.txt"};
    }
    // Only notes the call, so the box's window has to be destroyed by the asker and not by this
    // driver.
    void CloseShown(HWND window) override { Closed.push_back(window); }

private:
    void EndOwner(HWND window) {
        // Noted before the owner is destroyed, so the handle is kept whatever the destruction sets
        // off.
        Shown.push_back(window);
        if (Owner != nullptr)
            win::DestroyWindow(Owner);
    }
};

struct OwnerEndCase {
    std::string name;
    // Gives the answer as text, so that button ids, folders and file names can share one table.
    std::function<std::string(HWND owner)> ask; // the answer the asker got
    std::string closedAnswer;                   // when the owner went meanwhile
    std::string keptAnswer;                     // the driver's, when the owner stays
    // Makes the test framework print the case's name in its messages.
    friend void PrintTo(const OwnerEndCase& c, std::ostream* out) { *out << c.name; }
};

class OwnerEndTest : public UiTest, public ::testing::WithParamInterface<OwnerEndCase> {};

TEST_P(OwnerEndTest, ABoxOrChooserWhoseOwnerGoesWhileItShowsIsClosedAndAnswersAsEscapeWould) {
    const OwnerEndCase& c = GetParam();
    auto driver = std::make_shared<OwnerEndingDriver>();
    std::shared_ptr<ui::Driver> previous = ui::SetDriver(driver);
    CWnd frame;
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                               nullptr));
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, frame.m_hWnd, nullptr));
    // The question is asked for the child while the frame is destroyed, so the box has to notice
    // the loss of its top-level window.
    driver->Owner = frame.m_hWnd;
    EXPECT_EQ(c.ask(child.m_hWnd), c.closedAnswer);
    EXPECT_FALSE(win::IsWindow(frame.m_hWnd));
    ASSERT_EQ(driver->Shown.size(), 1u);
    ASSERT_NE(driver->Shown[0], nullptr) << "the box or chooser has a window of its own";
    EXPECT_EQ(driver->Closed, driver->Shown) << "the driver is told to close it";
    EXPECT_FALSE(win::IsWindow(driver->Shown[0]));

    // While the owner stays, the answer stands and the box's window goes with the box.
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                               nullptr));
    // From here the driver leaves the owner alone. A second window is needed because the first
    // frame no longer exists.
    driver->Owner = nullptr;
    EXPECT_EQ(c.ask(other.m_hWnd), c.keptAnswer);
    EXPECT_TRUE(win::IsWindow(other.m_hWnd));
    // Still the one entry from the first half: a box that ends with its answer is not reported as
    // closed.
    EXPECT_EQ(driver->Closed.size(), 1u);
    EXPECT_FALSE(win::IsWindow(driver->Shown.back()));
    other.DestroyWindow();
    ui::SetDriver(previous);
}

// The ids appear as numbers in the table below: "1" is IDOK and "2" is IDCANCEL.
std::string Box(HWND owner, UINT style) {
    return std::to_string(ui::MessageBox(owner, "Sure?", "Ask", style));
}

// When the owner goes, the box with OK alone still answers 1, as Escape does there, while the
// other boxes give 2, even Yes/No, which has no Cancel button. When the owner stays, the driver's
// IDOK is passed on as 1 for each of them. The choosers turn a lost owner into "(none)".
INSTANTIATE_TEST_SUITE_P(
    Kinds, OwnerEndTest,
    ::testing::Values(
        OwnerEndCase{"OkBox", [](HWND owner) { return Box(owner, MB_OK); }, "1", "1"},
        OwnerEndCase{"OkCancelBox", [](HWND owner) { return Box(owner, MB_OKCANCEL); }, "2", "1"},
        OwnerEndCase{"YesNoBox", [](HWND owner) { return Box(owner, MB_YESNO); }, "2", "1"},
        OwnerEndCase{
            "FolderChooser",
            [](HWND owner) { return ui::ChooseFolder(owner, "Select folder", "").value_or("(none)"); },
            "(none)", "/work"},
        OwnerEndCase{"FileChooser",
                     [](HWND owner) {
                         CFileDialog dialog(TRUE, nullptr, nullptr, 0, nullptr, CWnd::FromHandle(owner));
                         return dialog.DoModal() == IDOK ? std::string(dialog.GetPathName().c_str())
                                                         : std::string("(none)");
                     },
                     "(none)", "/work/a.txt"}),
    [](const auto& info) { return info.param.name; });

} // namespace
