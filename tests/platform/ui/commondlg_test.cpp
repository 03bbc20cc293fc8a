// The open and save file dialogs and the folder chooser, answered by the headless driver.
#include "tests/platform/ui/ui_fixture.h"

#include <fstream>

namespace {

using uitest::UiTest;

// Runs the file and folder choosers without a screen: each test queues answers with the driver,
// calls a dialog that takes them, then checks the return code, the path and the chooser records.
// Answers have to be queued before the call, because DoModal does not return until it is answered.
// A chooser that finds no answer waiting is cancelled and reported as a failure. MakeFile puts
// real files in the sandbox, since the must-exist and overwrite checks look at the disk.
class CommonDialogTest : public UiTest {
protected:
    std::string MakeFile(const std::string& name) {
        std::filesystem::path path = sandbox_.Path(name);
        std::ofstream(path) << "content";
        return path.string();
    }
};

TEST_F(CommonDialogTest, OpenGivesThePathWithForwardSlashes) {
    std::string file = MakeFile("tool.exe");
    std::string withBackslashes = file;
    for (char& c : withBackslashes) {
        if (c == '/')
            c = '\\';
    }
    // The answer goes in with backslashes, but GetPathName is compared with the path as MakeFile
    // gave it.
    Driver().AnswerFiles({withBackslashes});
    CFileDialog dlg(TRUE, "exe", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                    "Executable files (*.exe)|*.exe||");
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), CString(file));
    std::vector<ui::ChooserRecord> choosers = Driver().Choosers();
    ASSERT_EQ(choosers.size(), 1u);
    EXPECT_EQ(choosers[0].title, "Open");
    EXPECT_EQ(choosers[0].filter, "Executable files (*.exe)|*.exe||");
}

TEST_F(CommonDialogTest, ANameWithoutExtensionGetsTheDefaultOne) {
    std::string file = MakeFile("notes.txt");
    // Cutting 4 characters drops ".txt". The default extension has to be added before the
    // must-exist check, or the file would not be found.
    Driver().AnswerFiles({file.substr(0, file.size() - 4)});
    CFileDialog dlg(TRUE, "txt", nullptr, OFN_FILEMUSTEXIST);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), CString(file));
}

TEST_F(CommonDialogTest, SavingOverAFileAsksFirstAndNoCancels) {
    std::string file = MakeFile("report.txt");
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        Driver().AnswerFiles({file});
        // The second answer is for the message box the save dialog raises. IDNO there ends the
        // whole dialog with IDCANCEL.
        Driver().AnswerBox(testui::BoxAnswer::Press(answer).Containing(
            "report.txt already exists.\nDo you want to replace it?"));
        CFileDialog dlg(FALSE, "txt", "report.txt");
        EXPECT_EQ(dlg.DoModal(), answer == IDYES ? IDOK : IDCANCEL);
    }
    // A new name asks nothing.
    Driver().AnswerFiles({sandbox_.Path("fresh.txt").string()});
    // The third argument is just the suggested name, recorded as the initial one; the answer is
    // fresh.txt.
    CFileDialog fresh(FALSE, "txt", "report.txt");
    EXPECT_EQ(fresh.DoModal(), IDOK);
    EXPECT_EQ(Driver().Choosers().back().initial, "report.txt");
}

TEST_F(CommonDialogTest, CancelAMissingFileAndNoAnswer) {
    // An empty list is an answer that means cancel, unlike the unanswered dialog below.
    Driver().AnswerFiles({});
    CFileDialog cancelled(TRUE);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.GetPathName(), CString());

    // Has to precede the dialogs that fail, so that their failures are collected for the checks
    // below.
    ExpectFailures();
    Driver().AnswerFiles({sandbox_.Path("missing.txt").string()});
    CFileDialog missing(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST);
    EXPECT_EQ(missing.DoModal(), IDCANCEL);
    CFileDialog unanswered(TRUE);
    EXPECT_EQ(unanswered.DoModal(), IDCANCEL);
    std::vector<std::string> failures = CollectedFailures();
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("does not exist"), std::string::npos) << failures[0];
    EXPECT_NE(failures[1].find("no answer"), std::string::npos) << failures[1];
}

TEST_F(CommonDialogTest, TheFolderChooserGivesTheChosenPath) {
    // The trailing slash is dropped from the result.
    Driver().AnswerFolder("/work/copy/");
    std::optional<std::string> folder = ui::ChooseFolder(nullptr, "Please choose a folder:", "/work");
    EXPECT_EQ(folder, std::optional<std::string>("/work/copy"));

    std::vector<ui::ChooserRecord> choosers = Driver().Choosers();
    ASSERT_EQ(choosers.size(), 1u);
    EXPECT_TRUE(choosers[0].folder);
    EXPECT_EQ(choosers[0].title, "Please choose a folder:");
    EXPECT_EQ(choosers[0].initial, "/work");

    Driver().AnswerFolder(std::nullopt);
    EXPECT_EQ(ui::ChooseFolder(nullptr, "Please choose a folder:", "/work"), std::nullopt) << "cancelled";
}

} // namespace
