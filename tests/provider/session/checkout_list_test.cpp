/*
 * Exercises a folder's check-out list from path to bytes: where its file lies, how its text is
 * parsed and written, and how updates merge names into it or take them out. The path and text
 * tests need no files; the rest work on a real checkout made anew for each test. An update finds
 * the list through the working copy's root, changes the names it holds and writes them back, so a
 * list that cannot be read must stop it. The last two tests set updates against a process holding
 * the file's lock and a thread reading the file.
 */
#include "provider/session/checkout_list.h"
#include "provider/session/checkout_list_path.h"
#include "tests/provider/session/checkout_list_read.h"
#include "tests/support/checkout_list_path_cases.h"
#include "tests/provider/session/watch_fixture.h"

#include "platform/win/files.h"

#include <atomic>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace testsupport;

namespace {

TEST(CheckoutListPath, SharedCases) {
    for (const CheckoutListPathCase& c : CheckoutListPathCases)
        EXPECT_EQ(CheckoutListPathOf(c.root, c.folder, c.admin), c.expected)
            << "root " << c.root << ", folder " << c.folder << ", admin " << c.admin;
}

TEST(CheckoutListText, ReadsAnyLineEndsAndKeepsNamesThatDifferInLetterCaseAlone) {
    CheckoutNameSet names;
    // Blank lines vanish and the last name needs no line end. The second x.c folds into the first,
    // and X.C comes before x.c because names equal but for case fall back to bytes ('X' 0x58, 'x'
    // 0x78).
    ParseCheckoutList("x.c\r\n\r\ny.c\nX.C\n\rz.c\nx.c", names);
    // Two files, in the list's order without regard to case and then byte for byte; each name once.
    EXPECT_EQ(FormatCheckoutList(names), "X.C\n\rx.c\n\ry.c\n\rz.c\n\r");
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(*names.begin(), "X.C");
}

class CheckoutListTest : public WatchTest {
protected:
    void SetUp() override {
        WatchTest::SetUp();
        svn.emplace(sandbox());
        repo.emplace(Repository::Create(*svn, Path("repo")));
        repo->Import({{"a.c", "a"}, {"sub/deeper/d.c", "d"}, {"sub/s.c", "s"}});
        wc.emplace(repo->Checkout(Path("wc")));
        root = Slash(wc->Root());
    }

    std::string ListOfRoot() const { return root + "/.svn/zarnik.halvyn"; }

    // Built in this order in SetUp, as each needs the one before, and destroyed in reverse.
    std::optional<Svn> svn;
    std::optional<Repository> repo;
    std::optional<WorkingCopy> wc;
    std::string root;
};

std::vector<GroupedFile> Files(std::initializer_list<const char*> names) {
    std::vector<GroupedFile> files;
    for (const char* name : names)
        files.push_back(GroupedFile{name, 0});
    return files;
}

TEST_F(CheckoutListTest, ListBytesAfterEachUpdate) {
    struct Case {
        const char* what;
        std::optional<std::string> before; // nullopt: no list file
        bool checkedOut;
        std::vector<GroupedFile> files;
        // Names the update is to treat as locked: they enter the list when keepLocked is "1" and
        // are left out when it is "0".
        std::set<CStr> locked;
        const char* keepLocked; // /SVN/CHECKOUTLOCKED
        std::string expected;
    };
    // '_' is 0x5F, between 'A' (0x41) and 'a' (0x61), so _z.c coming before A.c shows that names
    // are compared in lower case. An update whose names are all left out, or a removal with no
    // list, still leaves a file of 0 bytes.
    const Case cases[] = {
        {"add to a folder without a list",
         std::nullopt,
         true,
         Files({"b.cpp", "A.cpp"}),
         {},
         "1",
         "A.cpp\n\rb.cpp\n\r"},
        {"letter case order as stricmp",
         std::nullopt,
         true,
         Files({"b.c", "Zed.c", "_z.c", "A.c"}),
         {},
         "1",
         "_z.c\n\rA.c\n\rb.c\n\rZed.c\n\r"},
        {"a name in another case is another file",
         "A.cpp\n\r",
         true,
         Files({"a.cpp"}),
         {},
         "1",
         "A.cpp\n\ra.cpp\n\r"},
        {"duplicates in one update",
         std::nullopt,
         true,
         Files({"m.c", "M.c", "m.c"}),
         {},
         "1",
         "M.c\n\rm.c\n\r"},
        {"remove one", "a.c\n\rb.c\n\r", false, Files({"b.c"}), {}, "1", "a.c\n\r"},
        {"removing one name leaves its other spelling",
         "a.c\n\rB.c\n\rb.c\n\r",
         false,
         Files({"B.c"}),
         {},
         "1",
         "a.c\n\rb.c\n\r"},
        {"remove the last: 0 bytes", "a.c\n\r", false, Files({"a.c"}), {}, "1", ""},
        {"remove without a list makes an empty one", std::nullopt, false, Files({"a.c"}), {}, "1", ""},
        {"other line ends are rewritten",
         "x.c\r\n\r\ny.c\n",
         true,
         Files({"z.c"}),
         {},
         "1",
         "x.c\n\ry.c\n\rz.c\n\r"},
        {"locked names left out", std::nullopt, true, Files({"x.bin", "y.bin"}), {"x.bin", "y.bin"}, "0", ""},
        {"locked names kept",
         std::nullopt,
         true,
         Files({"x.bin", "y.bin"}),
         {"x.bin", "y.bin"},
         "1",
         "x.bin\n\ry.bin\n\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from its own list: removing a missing file is no error, and the option
        // is set every time so that no earlier value carries over.
        std::filesystem::remove(ListOfRoot());
        if (c.before)
            WriteFile(ListOfRoot(), *c.before);
        SetOption("/SVN/CHECKOUTLOCKED", c.keepLocked);
        UpdateCheckoutList(nullptr, root, c.files, c.checkedOut, &c.locked);
        ASSERT_TRUE(std::filesystem::exists(ListOfRoot()));
        EXPECT_EQ(ReadFile(ListOfRoot()), c.expected);
    }
    // Nothing but the list is left in the administrative folder.
    for (const auto& entry : std::filesystem::directory_iterator(wc->Root() / ".svn"))
        EXPECT_EQ(entry.path().filename().string().find("zarnik.halvyn."), std::string::npos) << entry.path();
}

TEST_F(CheckoutListTest, CheckingOutMakesTheFilesWritable) {
    std::string file = root + "/a.c";
    ASSERT_TRUE(win::SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
    // Without the flag really set, the check after the update would prove nothing.
    ASSERT_NE(win::GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    UpdateCheckoutList(nullptr, root, Files({"a.c"}), true, nullptr);
    EXPECT_EQ(win::GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_EQ(ReadFile(ListOfRoot()), "a.c\n\r");
}

TEST_F(CheckoutListTest, LivesAtTheRootForTheRootAndNestedFolders) {
    CStr found;
    ASSERT_TRUE(FindWorkingCopyRoot(nullptr, root + "/sub/deeper", found));
    EXPECT_EQ(found, root);
    EXPECT_EQ(CheckoutListFileOf(nullptr, root), ListOfRoot());
    EXPECT_EQ(CheckoutListFileOf(nullptr, root + "/"), ListOfRoot());
    // Below the root, the folder's relative path is repeated under zarnik.halvyn.d, so nested
    // folders cannot collide with the root's own list.
    std::string nested = root + "/.svn/zarnik.halvyn.d/sub/deeper/zarnik.halvyn";
    EXPECT_EQ(CheckoutListFileOf(nullptr, root + "/sub/deeper"), nested);

    // The folders on the way to the nested list are not there in a fresh checkout; the update
    // makes them inside the root's .svn, and neither the root's own list nor a .svn in sub/deeper
    // may appear.
    UpdateCheckoutList(nullptr, root + "/sub/deeper", Files({"d.c"}), true, nullptr);
    EXPECT_EQ(ReadFile(nested), "d.c\n\r");
    EXPECT_FALSE(std::filesystem::exists(ListOfRoot()));
    EXPECT_FALSE(std::filesystem::exists(wc->Path("sub/deeper/.svn")));
    CheckoutNameSet names;
    EXPECT_TRUE(ReadCheckoutList(nullptr, root + "/sub/deeper", names));
    EXPECT_EQ(names.size(), 1u);
    // svn itself does not mind the lists.
    EXPECT_EQ(wc->Status(), "");
}

TEST_F(CheckoutListTest, NoListForFoldersOutsideVersionControl) {
    std::filesystem::create_directories(wc->Path("loose"));
    WriteFile(wc->Path("loose/f.c"), "f");
    std::filesystem::create_directories(Path("elsewhere"));
    // An unversioned folder inside the working copy and one outside it: both get an empty list
    // path, and the update must refuse, naming the folder and creating nothing.
    for (const std::string& folder : {root + "/loose", Slash(Path("elsewhere"))}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(CheckoutListFileOf(nullptr, folder), "");
        std::string failure;
        EXPECT_FALSE(UpdateCheckoutList(nullptr, folder, Files({"f.c"}), true, nullptr, &failure));
        EXPECT_EQ(failure, folder + ": not a folder of a working copy");
        CheckoutNameSet names;
        EXPECT_FALSE(ReadCheckoutList(nullptr, folder, names));
    }
    EXPECT_FALSE(std::filesystem::exists(wc->Path(".svn/zarnik.halvyn.d/loose")));
    EXPECT_FALSE(std::filesystem::exists(Path("elsewhere/.svn")));
}

// A list that cannot be read is left alone rather than rewritten without the names it holds; a
// link in its place is never followed to whatever file it names.
TEST_F(CheckoutListTest, AListThatCannotBeReadIsNeverWritten) {
    WriteFile(Path("users-file.txt"), "keep me");
    std::filesystem::create_symlink(Path("users-file.txt"), ListOfRoot());
    std::string failure;
    EXPECT_FALSE(UpdateCheckoutList(nullptr, root, Files({"a.c"}), true, nullptr, &failure));
    // rfind with position 0 tests for a prefix; the reason that follows the path is left open.
    EXPECT_EQ(failure.rfind(ListOfRoot() + ": ", 0), 0u) << failure;
    EXPECT_TRUE(std::filesystem::is_symlink(ListOfRoot()));
    EXPECT_EQ(ReadFile(Path("users-file.txt")), "keep me");
    CheckoutNameSet names;
    // A failed read must not pass for an absent list, which an update would start afresh, losing
    // the link.
    EXPECT_EQ(ReadCheckoutListFile(ListOfRoot(), names), CheckoutListRead::Failed);
    std::filesystem::remove(ListOfRoot());

    std::filesystem::create_directory(ListOfRoot());
    EXPECT_FALSE(UpdateCheckoutList(nullptr, root, Files({"a.c"}), false, nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(ListOfRoot()));
}

// Another process (as the read-only flag monitor does) holds the list locked and rewrites it while
// our update wants it: the update waits, then keeps every name the other process wrote.
TEST_F(CheckoutListTest, WaitsForAListLockedByAnotherProcessAndLosesNoName) {
    WriteFile(ListOfRoot(), "a.c\n\r");
    // The child writes a byte here once it holds the lock, so the update below cannot start before
    // the list is locked.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::string list = ListOfRoot();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child keeps to system calls and _exit, so the fixture's cleanup and the test runner's
    // exit work run in the parent alone. Codes 2, 3 and 4 tell which step failed.
    if (child == 0) {
        int fd = ::open(list.c_str(), O_RDWR);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            ::_exit(2);
        char byte = 1;
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(3);
        // Give the parent time to run into the lock before the list changes under it.
        struct timespec pause = {0, 300 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
        // Rewritten in place, on the very file that carries the lock. sizeof counts the closing
        // zero, hence the minus one: 13 bytes are written, not 14.
        const char text[] = "a.c\n\rheld.c\n\r";
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text, sizeof text - 1, 0) != sizeof text - 1)
            ::_exit(4);
        ::_exit(0); // closing the file releases the lock
    }
    ::close(ready[1]);
    // With the parent's write end closed, a child that dies early makes the read return 0 and fail
    // here instead of blocking.
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);

    // held.c survives because the names are read after the lock is obtained; a set read earlier
    // would be written back without it.
    UpdateCheckoutList(nullptr, root, Files({"mine.c"}), true, nullptr);

    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(list), "a.c\n\rheld.c\n\rmine.c\n\r");
}

// A reader sees the old list or the new one, never a half-written one, while writers replace it.
TEST_F(CheckoutListTest, ReadersNeverSeeAPartialList) {
    std::string list = ListOfRoot();
    // Three-digit numbers, 100 to 139, make the order of insertion the list's order too, which the
    // reader's prefix check relies on.
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("file" + std::to_string(100 + i) + ".c");
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!done) {
            CheckoutNameSet seen;
            // Until the first edit there is no file; that leaves seen empty and must not count as
            // Failed.
            CheckoutListRead result = ReadCheckoutListFile(list, seen);
            if (result == CheckoutListRead::Failed)
                ++bad;
            // Names are added in order, so what is seen is always a prefix of them.
            size_t i = 0;
            for (const CStr& name : seen)
                if (i >= names.size() || name != names[i++])
                    ++bad;
        }
    });
    for (const std::string& name : names) {
        // EXPECT, not ASSERT: returning while the reader is still joinable would terminate the
        // process.
        EXPECT_TRUE(EditCheckoutListFile(list, [&](CheckoutNameSet& set) { set.insert(name); }));
    }
    done = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
    CheckoutNameSet all;
    ASSERT_EQ(ReadCheckoutListFile(list, all), CheckoutListRead::Read);
    EXPECT_EQ(all.size(), names.size());
}

} // namespace
