// The wizard through the headless driver: its two pages, Back and Next again, the chooser, and
// the boxes of each outcome.
#include "cleanup/resource.h"
#include "cleanup/wizard.h"
#include "tests/cleanup/cleanup_fixture.h"

#include "tests/support/ui/test_driver.h"

#include <climits>

namespace cleanuptest {
namespace {

class WizardTest : public CleanupTest {
protected:
    void SetUp() override {
        CleanupTest::SetUp();
        driver_ = std::make_shared<testui::HeadlessDriver>();
        driver_->SetFailureHandler([](const std::string& text) { ADD_FAILURE() << text; });
        previous_ = ui::SetDriver(driver_);
    }
    void TearDown() override {
        ui::SetDriver(previous_);
        CleanupTest::TearDown();
    }
    testui::HeadlessDriver& Driver() { return *driver_; }

    static INT_PTR ShowWizard() {
        CpsWizard wizard;
        wizard.SetWizardMode();
        return wizard.DoModal();
    }

private:
    std::shared_ptr<testui::HeadlessDriver> driver_;
    std::shared_ptr<ui::Driver> previous_;
};

// A page's control shows (the second page's are made only when it is first shown).
bool Shows(const ui::WindowState& s, int id) {
    const ui::ControlState* control = s.Find(id);
    return control != nullptr && control->visible;
}

bool OnFirstPage(const ui::WindowState& s) {
    return Shows(s, IDC_FOLDER) && !Shows(s, IDC_LOG) && !s.Find(ID_WIZBACK)->enabled &&
           s.Find(ID_WIZNEXT)->visible && !s.Find(ID_WIZFINISH)->visible;
}

bool OnSecondPage(const ui::WindowState& s) {
    return Shows(s, IDC_LOG) && !Shows(s, IDC_FOLDER) && s.Find(ID_WIZBACK)->enabled &&
           !s.Find(ID_WIZNEXT)->visible && s.Find(ID_WIZFINISH)->visible;
}

TEST_F(WizardTest, NextCleansAndShowsTheLogThenBackAndNextCleanAgain) {
    Write("stray.txt");
    Write("junk/a.txt");
    const std::string w = Root();
    const std::string log = "Starting deleting of temporary files:\r\n\r\n"
                            "Examining " +
                            w +
                            "/stray.txt\r\n"
                            "Examining " +
                            w + "/src\r\nClearning " + w +
                            "/src directory.\r\n"
                            "Examining " +
                            w +
                            "/mod.txt\r\n"
                            "Examining " +
                            w +
                            "/keep.txt\r\n"
                            "Examining " +
                            w +
                            "/junk\r\n"
                            "Examining " +
                            w + "/docs\r\nClearning " + w +
                            "/docs directory.\r\n"
                            "Examining " +
                            w + "\r\nClearning " + w +
                            " directory.\r\n"
                            "\r\nFinished.";
    Driver().OnDialog(
        IDD_BRASK_WIZARD,
        testui::Script()
            .Expect(
                [](const ui::WindowState& s) {
                    const ui::ControlState* operation = s.Find(IDC_OPERATION);
                    return s.caption == "Brask" && OnFirstPage(s) &&
                           operation->items == std::vector<std::string>{"Cleanup working folder"} &&
                           operation->selection == std::vector<int>{0};
                },
                "the first page with its one operation chosen, and only Next")
            .SetText(IDC_FOLDER, w)
            .Click(ID_WIZNEXT)
            .Expect([&](const ui::WindowState& s) { return OnSecondPage(s) && s.Find(IDC_LOG)->text == log; },
                    "the second page with the log, Back and Finish")
            .Click(ID_WIZBACK)
            .Expect([&](const ui::WindowState& s) { return OnFirstPage(s) && s.Find(IDC_FOLDER)->text == w; },
                    "the first page again with the folder kept")
            .Do([&](HWND) { Write("later.txt"); })
            .Click(ID_WIZNEXT)
            .Expect(OnSecondPage, "the second page after the second run")
            .Click(ID_WIZFINISH));
    Driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("Message"));
    Driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("Message"));

    EXPECT_EQ(ShowWizard(), ID_WIZFINISH);
    EXPECT_FALSE(Exists("stray.txt"));
    EXPECT_FALSE(Exists("junk"));
    EXPECT_FALSE(Exists("later.txt")) << "the second Next ran the clean-up again";
    std::vector<ui::BoxRecord> boxes = Driver().Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const ui::BoxRecord& box : boxes) {
        EXPECT_EQ(box.request.text, " Work finished.");
        EXPECT_EQ(box.request.style & MB_ICONMASK, 0u);
    }
}

TEST_F(WizardTest, EachFailureIsOneErrorBoxAndTheWizardStaysOnTheFirstPage) {
    testsupport::WriteTree(Path("plain"), {{"a.txt", "a\n"}});
    const std::string tooLong = Root() + "/" + std::string(PATH_MAX, 'x');
    struct Case {
        std::string typed;
        std::string box; // the box's text starts so
    };
    // A working copy of a format too old inside: its status fails once the walk has begun.
    Write("old/.svn/entries", "8\n");
    Write("old/file.txt");
    const std::string old = wc().Path("old").string();
    const std::vector<Case> cases = {
        {"", "Please, choose folder."},
        {Path("plain").string(), Path("plain").string() + " is not working copy"},
        {tooLong, tooLong + " Error\n" + tooLong + " is too long"},
        {Root(), Root() + " is not working copy\nThe status of " + old + " could not be read: E155036: "},
    };
    for (const Case& c : cases) {
        Driver().OnDialog(IDD_BRASK_WIZARD, testui::Script()
                                                .SetText(IDC_FOLDER, c.typed)
                                                .Click(ID_WIZNEXT)
                                                .Expect(OnFirstPage, "still the first page")
                                                .Click(IDCANCEL));
        Driver().AnswerBox(IDOK);
        EXPECT_EQ(ShowWizard(), IDCANCEL);
    }
    std::vector<ui::BoxRecord> boxes = Driver().Boxes();
    ASSERT_EQ(boxes.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].box.substr(0, 80));
        EXPECT_EQ(boxes[i].request.caption, "Error");
        EXPECT_EQ(boxes[i].request.text.substr(0, cases[i].box.size()), cases[i].box);
        EXPECT_EQ(boxes[i].request.style & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    }
    EXPECT_EQ(testsupport::ReadTree(Path("plain")), (testsupport::Tree{{"a.txt", "a\n"}}));
    EXPECT_TRUE(Exists("old/file.txt"));
}

TEST_F(WizardTest, WhenTheClientCannotBeMadeTheBoxSaysSoAndNothingIsTouched) {
    Write("stray.txt");
    // A class in front of the component's that fails to make its object.
    DWORD cookie = com::RegisterClassObject(CLSID_VexorClient, "failing client",
                                            [](IUnknown**) -> HRESULT { return E_OUTOFMEMORY; });
    Driver().OnDialog(IDD_BRASK_WIZARD, testui::Script()
                                            .SetText(IDC_FOLDER, Root())
                                            .Click(ID_WIZNEXT)
                                            .Expect(OnFirstPage, "still the first page")
                                            .Click(IDCANCEL));
    Driver().AnswerBox(IDOK);
    EXPECT_EQ(ShowWizard(), IDCANCEL);
    com::RevokeClassObject(cookie);
    std::vector<ui::BoxRecord> boxes = Driver().Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].request.text, Root() + "Cannot create Vexor");
    EXPECT_EQ(boxes[0].request.caption, "Error");
    EXPECT_TRUE(Exists("stray.txt"));
}

TEST_F(WizardTest, BrowseFillsTheFolderAndACancelledChooserEmptiesIt) {
    Driver().AnswerFolder(Root());
    Driver().AnswerFolder(std::nullopt);
    Driver().OnDialog(
        IDD_BRASK_WIZARD,
        testui::Script()
            .Click(IDC_BROWSE)
            .Expect([&](const ui::WindowState& s) { return s.Find(IDC_FOLDER)->text == Root(); },
                    "the chosen folder in the field")
            .Click(IDC_BROWSE)
            .Expect([](const ui::WindowState& s) { return s.Find(IDC_FOLDER)->text.empty(); },
                    "the field emptied")
            .Click(IDCANCEL));
    EXPECT_EQ(ShowWizard(), IDCANCEL);
    std::vector<ui::ChooserRecord> choosers = Driver().Choosers();
    ASSERT_EQ(choosers.size(), 2u);
    EXPECT_TRUE(choosers[0].folder);
    EXPECT_EQ(choosers[0].title, "Please choose a folder:");
    EXPECT_EQ(choosers[0].initial, "");
}

} // namespace
} // namespace cleanuptest
