// SccGet of thousands of files a colleague changed, cancelled from the progress window while the
// update is under way: the get answers that it was cancelled, the working copy keeps no lock of it,
// the files the update had not reached and the person's own edit stay as they were, and the next
// get brings the rest and completes the folders the cancelled update left incomplete.
#include "tests/provider/operations/file_ops_fixture.h"
#include "tests/support/host/recorded.h"
#include "tests/support/loaded_revision.h"

#include <filesystem>
#include <future>
#include <ostream>
#include <set>
#include <sstream>

namespace providertest {
namespace {

constexpr int kFiles = 3000;
constexpr UINT kProgressWindow = 1004;
const std::string kOtherFile = "other/o.txt";

// The file i of big/, or of big/d0.. when its files are spread over `folders` folders in it.
std::string BigFileIn(int i, int folders) {
    const std::string number = std::to_string(i);
    const std::string folder = folders == 0 ? "big/" : "big/d" + std::to_string(i / (kFiles / folders)) + "/";
    return folder + "f" + std::string(4 - number.size(), '0') + number + ".txt";
}
std::string Before(int i) {
    return "before " + std::to_string(i) + "\n";
}
std::string After(int i) {
    return "after " + std::to_string(i) + "\n";
}

// Which files the environment names, and so which update the get runs, and when the person cancels.
struct NamedFiles {
    const char* name;
    int bigFiles;     // the first ones of big/
    bool otherFolder; // also kOtherFile, so the files lie in two folders
    int folders;      // big/'s files lie in big/d0.. (this many folders), or in big/ itself when 0
    size_t underWay;  // updated files the output shows before the person presses Cancel
};

void PrintTo(const NamedFiles& c, std::ostream* os) {
    *os << c.name;
}

const NamedFiles kNamedFiles[] = {
    {"EveryFileOfAFolderBelowTheRoot", kFiles, false, 0, 100},
    {"MostFilesOfAFolderBelowTheRoot", kFiles - 1, false, 0, 100},
    {"EveryFileOfTwoFoldersUpdatedFromTheirCommonRoot", kFiles, true, 0, 100},
    // Cancelled in the last of ten folders, whose files alone are then out of date: the folder
    // holding them stays incomplete unless the next get updates over it.
    {"EveryFileOfTenFoldersCancelledInTheLast", kFiles, false, 10, kFiles - kFiles / 12},
};

class CancelledGetTest : public FileOpsTest, public ::testing::WithParamInterface<NamedFiles> {
protected:
    // The project holds big/ with kFiles files, other/ with one and mine.txt; a colleague changed
    // every file of big/ and other/ since the working copy was checked out, and the person edited
    // mine.txt.
    void SetUp() override {
        FileOpsTest::SetUp();
        testsupport::Tree before{{"project/mine.txt", "mine\n"}, {"project/" + kOtherFile, "other\n"}};
        testsupport::Tree after{{"project/" + kOtherFile, "other changed\n"}};
        for (int i = 0; i < kFiles; ++i) {
            before["project/" + BigFile(i)] = Before(i);
            after["project/" + BigFile(i)] = After(i);
        }
        testsupport::LoadRevision(repo(), before, testsupport::LoadAs::Added, "import");
        CheckOutProject();
        testsupport::LoadRevision(repo(), after, testsupport::LoadAs::Changed, "a colleague's change");
        wc().Write("mine.txt", "my edit\n");
    }

    std::string BigFile(int i) { return BigFileIn(i, GetParam().folders); }

    std::vector<std::string> Named(const NamedFiles& c) {
        std::vector<std::string> files;
        for (int i = 0; i < c.bigFiles; ++i)
            files.push_back(P(BigFile(i)));
        if (c.otherFolder)
            files.push_back(P(kOtherFile));
        return files;
    }

    // Whether the path is big/ or lies in it.
    bool InBig(const std::string& path) { return path == P("big") || path.rfind(P("big") + "/", 0) == 0; }

    // Whether `svn status` shows an item locked for a running operation (its third column).
    static bool ShowsALock(const std::string& status) {
        std::istringstream lines(status);
        for (std::string line; std::getline(lines, line);)
            if (line.size() > 2 && line[2] == 'L')
                return true;
        return false;
    }
};

TEST_P(CancelledGetTest,
       AGetCancelledFromTheProgressWindowLeavesNoLockKeepsTheEditAndTheNextGetBringsTheRest) {
    const NamedFiles& c = GetParam();
    Open();
    const std::vector<std::string> files = Named(c);
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    const size_t from = env().recorder().RecordCount();
    auto call = std::async(std::launch::async, [&] { return env().Get(files, 0); });
    const PumpedUntilEnded<SCCRTN> callEnds(call);
    // The person presses Cancel once the update is well under way and the window shows.
    HWND progress = nullptr;
    ASSERT_TRUE(WaitPumping([&] {
        size_t reached = 0;
        for (const host::OutputLine& line : Recorded<host::OutputLine>(env().recorder(), from))
            reached += line.text.rfind("Updated :", 0) == 0 ? 1 : 0;
        progress = ui().driver().LastDialog(kProgressWindow).hwnd;
        return (reached >= c.underWay && progress != nullptr && win::IsWindowVisible(progress)) ||
               Ended(call);
    }));
    ASSERT_FALSE(Ended(call)) << "the get ended before the person could cancel it";
    ASSERT_TRUE(ui().driver().Drive(progress, testui::Script().Click(IDCANCEL)));
    ASSERT_TRUE(WaitPumping([&] { return Ended(call); }));
    EXPECT_EQ(call.get(), SCC_E_NONSPECIFICERROR);
    const std::string box = LastBoxText("SVN error");
    EXPECT_NE(box.find("The operation was cancelled"), std::string::npos) << box;
    EXPECT_EQ(box.find("locked"), std::string::npos) << box;

    // No lock. A folder of big/ may show "!", as an interrupted update leaves it, but no file of
    // big/ differs from what the working copy records, so each is as it was or as the colleague
    // left it; the person's edit stays.
    const std::string status = wc().Status();
    EXPECT_FALSE(ShowsALock(status)) << status;
    std::istringstream rows(status);
    for (std::string row; std::getline(rows, row);) {
        const std::string path = row.size() > 8 ? row.substr(8) : std::string();
        if (!InBig(path))
            continue;
        if (std::filesystem::is_directory(path)) {
            EXPECT_EQ(row, "!       " + path);
        } else {
            ADD_FAILURE() << "a file of big/ shows a change: " << row;
        }
    }
    EXPECT_EQ(wc().Read("mine.txt"), "my edit\n");
    EXPECT_EQ(wc().Read(BigFile(kFiles - 1)), Before(kFiles - 1)) << "the update reached the last file";

    // The next get leaves no folder incomplete, and neither a named file nor a folder of big/ out
    // of date.
    EXPECT_EQ(env().Get(files, 0), SCC_OK);
    EXPECT_EQ(wc().Status(), "M       " + P("mine.txt") + "\n");
    const std::set<std::string> named(files.begin(), files.end());
    std::istringstream remote(wc().Status({}, {"-u"}));
    for (std::string line; std::getline(remote, line);)
        if (line.size() > 8 && line[8] == '*') {
            const std::string path = line.substr(line.rfind(' ') + 1);
            EXPECT_FALSE(named.count(path) != 0 || (InBig(path) && std::filesystem::is_directory(path)))
                << "still out of date: " << line;
        }
    for (int i = 0; i < c.bigFiles; i += 997)
        EXPECT_EQ(wc().Read(BigFile(i)), After(i)) << BigFile(i);
    if (c.otherFolder) {
        EXPECT_EQ(wc().Read(kOtherFile), "other changed\n");
    }
    EXPECT_EQ(wc().Read("mine.txt"), "my edit\n");
}

INSTANTIATE_TEST_SUITE_P(Gets, CancelledGetTest, ::testing::ValuesIn(kNamedFiles),
                         [](const ::testing::TestParamInfo<NamedFiles>& info) { return info.param.name; });

} // namespace
} // namespace providertest
