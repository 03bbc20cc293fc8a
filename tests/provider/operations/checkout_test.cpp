// SccCheckout end to end: reserved (locked in the repository) or concurrent per the settings and
// the files' properties, the check-out list and write bits, and what stops a check-out.
#include "tests/provider/operations/file_ops_fixture.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace providertest {
namespace {

// Runs check-outs through the host environment and checks four traces of each: the lock column of
// the status, the check-out list, the write bit and the output lines. Settings and file properties
// are prepared first, because they decide whether a file is locked in the repository or merely
// listed. Other tests cover check-outs that are refused, files that are missing, and local changes
// that are deleted before an update. A derived fixture puts the working copy on a small file
// system of its own, so that a check-out can run out of space while it is being recorded.
class CheckoutTest : public FileOpsTest {};

TEST_F(CheckoutTest, SettingsAndPropertiesDecideBetweenReservedAndConcurrent) {
    struct Row {
        const char* what;
        const char* reservedCheckout; // /SVN/RESERVEDCHECKOUT
        const char* property;         // set on the file before the check-out
        const char* value;
        bool locked;
    } rows[] = {
        {"a plain file with the defaults", "0", nullptr, nullptr, false},
        {"a file that needs a lock", "0", "svn:needs-lock", "*", true},
        {"a binary file with the defaults", "0", "svn:mime-type", "application/octet-stream", true},
        {"a text mime type", "0", "svn:mime-type", "text/plain", false},
        {"every file reserved by the setting", "1", nullptr, nullptr, true},
    };
    MakeWorkingCopy(
        {{"f0.txt", "0\n"}, {"f1.txt", "1\n"}, {"f2.txt", "2\n"}, {"f3.txt", "3\n"}, {"f4.txt", "4\n"}});
    // Row i belongs to file "f<i>.txt"; rows without a property leave their file plain.
    for (size_t i = 0; i < std::size(rows); ++i)
        if (rows[i].property != nullptr)
            wc().PropSet(rows[i].property, rows[i].value, "f" + std::to_string(i) + ".txt");
    wc().Commit("properties");
    wc().Update();
    Open();
    // The output grows over the whole test, so seen marks where the current row's lines begin.
    // Without it, the "Reserved" line of row 1 would still be found in row 3, which expects none.
    size_t seen = 0;
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        const std::string file = "f" + std::to_string(i) + ".txt";
        // Written while the project is open. The last row changes the value from "0" to "1" and
        // expects a lock, so the setting has to take effect without reopening.
        WriteSetting("SVN", "RESERVEDCHECKOUT", rows[i].reservedCheckout);
        ASSERT_EQ(env().Checkout({P(file)}, host::Comment::None(), 0), SCC_OK);
        EXPECT_EQ(StatusColumn(file, 5), rows[i].locked ? 'K' : ' ');
        EXPECT_NE(CheckoutList().find(file), std::string::npos);
        EXPECT_TRUE(Writable(file));
        std::vector<std::string> lines = Output();
        const bool reserved = std::any_of(
            lines.begin() + static_cast<std::ptrdiff_t>(seen), lines.end(), [&](const std::string& line) {
                return line.find("Reserved checkout files in: ") != std::string::npos;
            });
        EXPECT_EQ(reserved, rows[i].locked);
        seen = lines.size();
    }
    EXPECT_TRUE(OutputHas("Concurrent checkout files in: " + wc().Root().string()));
}

TEST_F(CheckoutTest, AFileLockedInAnotherWorkingCopyStopsTheCheckoutBeforeAnythingChanges) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"sub/b.txt", "b\n"}});
    testsupport::WorkingCopy other = wc().CheckoutAnother(Path("other"));
    // The locked file is the second one asked for. A check-out that went folder by folder without
    // looking ahead would already have locked a.txt when it met this one.
    other.Lock("sub/b.txt", "mine");
    WriteSetting("SVN", "RESERVEDCHECKOUT", "1");
    Open();
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));

    EXPECT_EQ(env().Checkout({P("a.txt"), P("sub/b.txt")}, host::Comment::None(), 0), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(LastBoxText("SVN error"), "One or more files is locked!");
    // The first folder was not touched: no lock, no list entry.
    EXPECT_EQ(StatusColumn("a.txt", 5), ' ');
    EXPECT_EQ(CheckoutList(), "");
}

TEST_F(CheckoutTest, AMissingFileIsRestoredAndUpdated) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    // Removed without svn, so the file is still versioned but missing. The empty status at the end
    // shows it is back and unmodified.
    std::filesystem::remove(P("a.txt"));
    Open();
    ASSERT_EQ(env().Checkout({P("a.txt")}, host::Comment::None(), 0), SCC_OK);
    EXPECT_EQ(wc().Read("a.txt"), "a\n");
    EXPECT_EQ(wc().Status("a.txt"), "");
}

TEST_F(CheckoutTest, ModifiedFilesAreDeletedBeforeTheUpdateOnlyWhenTheyAreUpdated) {
    // b.txt needs a lock, so it is updated (and its local change thrown away, as the person
    // agreed); a.txt is not updated, so its change must survive.
    MakeWorkingCopy({{"a.txt", "a\n"}, {"b.txt", "b\n"}});
    wc().PropSet("svn:needs-lock", "*", "b.txt");
    wc().Commit("needs lock");
    wc().Update();
    // Subversion makes a file with svn:needs-lock read-only while no lock is held, so the write
    // bit is added by hand before the local change can be written.
    std::filesystem::permissions(P("b.txt"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    wc().Write("a.txt", "a local change\n");
    wc().Write("b.txt", "b local change\n");
    // No answer for the deletion question is registered in this test: with this setting the files
    // are deleted without asking.
    WriteSetting("SVN", "REMOVELOCFILEBEFORECHECKOUT_4EVR", "1");
    Open();

    ASSERT_EQ(env().Checkout({P("a.txt"), P("b.txt")}, host::Comment::None(), 0), SCC_OK);
    EXPECT_EQ(wc().Read("a.txt"), "a local change\n");
    EXPECT_EQ(wc().Read("b.txt"), "b\n");
    EXPECT_EQ(StatusColumn("b.txt", 5), 'K');
    EXPECT_TRUE(OutputHas("File deleted: " + P("b.txt")));
    EXPECT_FALSE(OutputHas("File deleted: " + P("a.txt")));
}

TEST_F(CheckoutTest, TheDeletionQuestionOffersThisTimeThisSessionAndForever) {
    MakeWorkingCopy({{"b.txt", "b\n"}});
    wc().PropSet("svn:needs-lock", "*", "b.txt");
    wc().Commit("needs lock");
    wc().Update();
    std::filesystem::permissions(P("b.txt"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    wc().Write("b.txt", "b local change\n");
    WriteSetting("SVN", "REMOVELOCFILEBEFORECHECKOUT", "1");
    Open();
    // Changes the file anew on each call, since the question comes up only when there is a local
    // change to lose. Reading "b\n" afterwards proves that the change was dropped.
    auto checkOutChanged = [&] {
        wc().Write("b.txt", "b local change\n");
        ASSERT_EQ(env().Checkout({P("b.txt")}, host::Comment::None(), 0), SCC_OK);
        EXPECT_EQ(wc().Read("b.txt"), "b\n");
    };
    // "At this time" holds for this call only; "In this session" for every later call.
    ui().driver().AnswerBox(testui::BoxAnswer::PressLabel("At this time"));
    checkOutChanged();
    // One answer serves the next two check-outs. Three check-outs therefore show two boxes: one
    // for "At this time", one for "In this session", and none for the last.
    ui().driver().AnswerBox(testui::BoxAnswer::PressLabel("In this session"));
    checkOutChanged();
    checkOutChanged();
    std::vector<ui::BoxRecord> boxes = ui().Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].request.text, "Local files will be removed, are you sure want to do this?");
    std::vector<std::string> labels;
    for (const ui::BoxButton& button : boxes[0].request.buttons)
        labels.push_back(button.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"At this time", "In this session", "Forever"}));
    // Checked out again and again, the file stays locked here.
    EXPECT_EQ(StatusColumn("b.txt", 5), 'K');
}

// The working copy on a small file system of its own, which the test fills to the last byte: a
// full disk as a person meets it, for the provider and libsvn alike.
class FullDiskCheckoutTest : public CheckoutTest {
protected:
    // The base class goes first because Path() points into its sandbox, and the mount comes before
    // the test makes its working copy, so that the files land on the small file system. Mounting
    // needs privileges; without them the test is skipped and mounted_ stays empty, which tells
    // TearDown there is nothing to unmount.
    void SetUp() override {
        CheckoutTest::SetUp();
        const std::filesystem::path disk = Path("wc");
        std::filesystem::create_directories(disk);
        if (::mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16m,mode=0755") != 0)
            GTEST_SKIP() << "no file system of its own can be mounted here: " << std::strerror(errno);
        mounted_ = disk;
    }
    void TearDown() override {
        CheckoutTest::TearDown();
        // MNT_DETACH takes the mount out of the directory tree at once, even if something still
        // has a file open on it.
        if (!mounted_.empty())
            ::umount2(mounted_.c_str(), MNT_DETACH);
    }

    // Writes a file until the file system has no byte left.
    void FillDisk() {
        const int fd = ::open(P("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const std::string chunk(1 << 16, 'x');
        // A full chunk no longer fits when less than 65536 bytes are left, so the size is halved
        // each time writing fails, down to single bytes: 65536, 32768 and so on to 1. The loop
        // ends when 1 / 2 gives 0.
        for (size_t size = chunk.size(); size > 0; size /= 2)
            while (::write(fd, chunk.data(), size) > 0) {
            }
        // Saved before close, which may overwrite errno. ENOSPC then confirms that the writing
        // stopped for lack of space and not for another reason.
        const int error = errno;
        ::close(fd);
        ASSERT_EQ(error, ENOSPC);
    }
    void FreeDisk() { std::filesystem::remove(P("filler")); }

private:
    std::filesystem::path mounted_;
};

TEST_F(FullDiskCheckoutTest, ACheckOutThatCannotBeRecordedFailsWithTheReasonAndTheListKeepsItsNames) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"b.txt", "b\n"}});
    Open();
    ASSERT_EQ(env().Checkout({P("a.txt")}, host::Comment::None(), 0), SCC_OK);
    // Each entry in the list is the name followed by "\n\r", in that order.
    ASSERT_EQ(CheckoutList(), "a.txt\n\r");
    // Replaces all permission bits, leaving the file read-only, so that Writable can later tell
    // whether the check-out gave it the write bit.
    std::filesystem::permissions(P("b.txt"), std::filesystem::perms::owner_read);

    FillDisk();
    ui().driver().AnswerBox(testui::BoxAnswer::Press(IDOK).ForCaption("SVN error"));
    EXPECT_EQ(env().Checkout({P("b.txt")}, host::Comment::None(), 0), SCC_E_NONSPECIFICERROR);
    const std::string text = LastBoxText("SVN error");
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with this line. The reason from the system is looked for separately below.
    EXPECT_EQ(
        text.rfind("The check-out could not be recorded for the files in: " + wc().Root().string() + "\n", 0),
        0u)
        << text;
    EXPECT_NE(text.find("No space left on device"), std::string::npos) << text;
    // The earlier entry has to survive the failed write: the list may neither be cut short nor
    // hold part of the new name.
    EXPECT_EQ(CheckoutList(), "a.txt\n\r");
    EXPECT_FALSE(Writable("b.txt"));
    EXPECT_EQ(FlagsOf("b.txt") & SCC_STATUS_CHECKEDOUT, 0);
    EXPECT_NE(FlagsOf("a.txt") & SCC_STATUS_CHECKEDOUT, 0);

    // With room again the same check-out goes through.
    FreeDisk();
    ASSERT_EQ(env().Checkout({P("b.txt")}, host::Comment::None(), 0), SCC_OK);
    // The retry adds b.txt once, after a.txt, so the failed attempt left nothing behind in the
    // list.
    EXPECT_EQ(CheckoutList(), "a.txt\n\rb.txt\n\r");
    EXPECT_TRUE(Writable("b.txt"));
}

} // namespace
} // namespace providertest
