// Session values, the counted lock, the text helpers and the orderings.
#include "provider/core/counted_lock.h"
#include "provider/core/ordering.h"
#include "provider/core/session_value.h"
#include "provider/core/text_convert.h"

#include "platform/win/error.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// GetTagForTesting tells which kind is held, and AsString answers "" for a value that holds no
// text. An empty AsString therefore doesn't prove the value is empty, which is why the tag is
// checked as well.
TEST(SessionValue, KindsAndCopies) {
    CSessionValue empty;
    EXPECT_EQ(empty.GetTagForTesting(), CSessionValue::Empty);
    EXPECT_EQ(empty.AsString(), "");

    CSessionValue flag(true);
    EXPECT_EQ(flag.GetTagForTesting(), CSessionValue::Flag);
    EXPECT_EQ(flag.AsString(), "");
    EXPECT_EQ(flag.AsBoolForTesting(), 1);
    // The target starts as text, so the assignment has to change its kind along with its value. A
    // copy that moved only the flag would leave the Text tag behind.
    CSessionValue flagCopy(CStr("replaced"));
    flagCopy = flag;
    EXPECT_EQ(flagCopy.GetTagForTesting(), CSessionValue::Flag);
    EXPECT_EQ(flagCopy.AsBoolForTesting(), 1);

    CSessionValue text("Y");
    CSessionValue copy(text);
    // Changing the source after the copy shows that the copy keeps a string of its own: it still
    // reads "Y" when the source reads "N".
    text.SetString("N");
    EXPECT_EQ(copy.AsString(), "Y");
    EXPECT_EQ(copy.GetTagForTesting(), CSessionValue::Text);

    const uint8_t bytes[] = {1, 2, 3};
    CSessionValue array;
    array.SetBytes(bytes, bytes + 3);
    CSessionValue arrayCopy;
    arrayCopy = array;
    // The source shrinks to one byte after the assignment. The copy must still hold all three, so
    // the two values can't share one buffer.
    array.SetBytes(bytes, bytes + 1);
    EXPECT_EQ(arrayCopy.AsBytesForTesting(), (std::vector<uint8_t>{1, 2, 3}));

    // Another kind replaces the value wholly.
    copy.SetBool(0);
    EXPECT_EQ(copy.GetTagForTesting(), CSessionValue::Flag);
    EXPECT_EQ(copy.AsString(), "");
    copy.SetString("again");
    EXPECT_EQ(copy.AsString(), "again");
    copy.Clear();
    EXPECT_EQ(copy.GetTagForTesting(), CSessionValue::Empty);
}

// Enter answers the depth before the entry and Leave the depth after it. Two entries give 0 and 1
// at depth 2, and the two matching leaves give 1 and 0. One more Leave also answers 0, so that
// answer alone doesn't tell a real release from a call that did nothing.
TEST(CountedLock, CountsTheOwnersEntries) {
    CCountedLock lock;
    EXPECT_EQ(lock.Leave(), 0); // not held: nothing happens
    EXPECT_EQ(lock.Enter(), 0);
    EXPECT_EQ(lock.Enter(), 1);
    EXPECT_EQ(lock.Depth(), 2);
    EXPECT_EQ(lock.Leave(), 1);
    EXPECT_EQ(lock.Leave(), 0);
    EXPECT_EQ(lock.Leave(), 0);
}

TEST(CountedLock, AnotherThreadCannotReleaseIt) {
    CCountedLock lock;
    lock.Enter();
    // Starting at -1 makes the later 0 an answer that the other thread must have written. The join
    // finishes that write before the value is read here.
    int answer = -1;
    std::thread([&] { answer = lock.Leave(); }).join();
    EXPECT_EQ(answer, 0);
    // Leave answers 0 to a thread that doesn't own the lock and also to the owner's last release.
    // Only the depth, still 1, shows that the other thread released nothing.
    EXPECT_EQ(lock.Depth(), 1);
    EXPECT_EQ(lock.Leave(), 0);
    int depthBefore = -1;
    // With the owner's only entry given back, another thread must be able to enter, and it finds
    // depth 0. It leaves again before it ends, so the lock isn't destroyed while held.
    std::thread([&] {
        depthBefore = lock.Enter();
        lock.Leave();
    }).join();
    EXPECT_EQ(depthBefore, 0);
}

TEST(CountedLock, IsHeldByTheThreadThatEnteredItOnly) {
    CCountedLock lock;
    EXPECT_FALSE(lock.HeldByThisThread());
    lock.Enter();
    lock.Enter();
    EXPECT_TRUE(lock.HeldByThisThread());
    // Starts as true so that the expected false can only come from the other thread's own
    // question.
    bool heldElsewhere = true;
    std::thread([&] { heldElsewhere = lock.HeldByThisThread(); }).join();
    EXPECT_FALSE(heldElsewhere);
    // The first of two leaves brings the depth from 2 to 1, so the thread still holds the lock;
    // only the second ends the ownership.
    lock.Leave();
    EXPECT_TRUE(lock.HeldByThisThread());
    lock.Leave();
    EXPECT_FALSE(lock.HeldByThisThread());
}

TEST(CountedLock, HolderGivesBackEveryEntryItOwns) {
    CCountedLock lock;
    {
        // The holder enters once when it is made, and Reacquire adds a second entry. Release gives
        // back one of the two, and the destructor returns the one that remains, so the depth runs
        // 1, 2, 1, 0.
        CLockHolder hold(lock);
        hold.Reacquire();
        EXPECT_EQ(lock.Depth(), 2);
        hold.Release();
        EXPECT_EQ(lock.Depth(), 1);
    }
    EXPECT_EQ(lock.Depth(), 0);
    // Depth 0 was read on the owning thread. A second thread that can take the lock and end shows
    // that it is free for others too.
    std::thread other([&] { CLockHolder hold(lock); });
    other.join();
}

// The second argument is the base. Digits above 9 are upper-case letters, so 35 in base 36 is the
// single digit "Z", and 255 in base 2 is eight ones. No prefix is added, zero still gives one
// digit, and 4294967295 is the largest 32-bit unsigned value.
TEST(TextHelpers, UIntToText) {
    EXPECT_EQ(UIntToText(0x80004005u, 16), "80004005");
    EXPECT_EQ(UIntToText(255, 2), "11111111");
    EXPECT_EQ(UIntToText(0, 16), "0");
    EXPECT_EQ(UIntToText(35, 36), "Z");
    EXPECT_EQ(UIntToText(4294967295u, 10), "4294967295");
}

TEST(TextHelpers, SystemErrorTextOfTheLastError) {
    // GetSystemErrorText takes no argument and reads the last error, so the code must be set
    // directly before each call; a call in between could replace it.
    win::SetLastError(ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetSystemErrorText(), "The system cannot find the file specified.");
    // A code without a known message gives an empty text, not a made-up one with the number in it.
    win::SetLastError(0xDEADu);
    EXPECT_EQ(GetSystemErrorText(), "");
    EXPECT_EQ(AnsiToUtf8(nullptr), "");
    EXPECT_EQ(WideToAnsi("Gr\xc3\xbc\xc3\x9f"), "Gr\xc3\xbc\xc3\x9f");
}

TEST(Orderings, NoCaseLessMakesCaseVariantsOneKey) {
    std::map<CStr, int, NoCaseLess> options;
    options["Software/Zarnik/ReservedCheckout"] = 1;
    // The second spelling finds the first entry and overwrites its value, so one key remains with
    // the value 2. The map keeps the spelling that was inserted first.
    options["SOFTWARE/zarnik/reservedcheckout"] = 2;
    EXPECT_EQ(options.size(), 1u);
    EXPECT_EQ(options.begin()->second, 2);
    // Plain byte order would put "B" before "a", because upper-case letters have the lower codes.
    // Both directions are asked so that a comparison answering true to everything would fail.
    EXPECT_TRUE(NoCaseLess()("a", "B"));
    EXPECT_FALSE(NoCaseLess()("B", "a"));
}

TEST(Orderings, PathsThatDifferInLetterCaseAloneAreTwoKeys) {
    std::map<CStr, int, PathLess> files;
    files["/w/a.txt"] = 1;
    files["/w/A.txt"] = 2;
    EXPECT_EQ(files.size(), 2u);
    EXPECT_EQ(files["/w/a.txt"], 1);

    // A stored list keeps its case-insensitive order and both names of a pair.
    std::set<CStr, ListedNameLess> listed{"b.txt", "a.txt", "C.txt", "A.txt"};
    // Letters are compared without case first, and case only breaks a tie, so "A.txt" and "a.txt"
    // stay neighbours and both survive in the set. Plain byte order would put "C.txt" second.
    EXPECT_EQ(std::vector<CStr>(listed.begin(), listed.end()),
              (std::vector<CStr>{"A.txt", "a.txt", "b.txt", "C.txt"}));
}

TEST(Orderings, UrlLessIgnoresLetterCaseInTheSchemeAndHostOnly) {
    std::map<CStr, int, UrlLess> projects;
    // Five assignments leave four keys. The second differs from the first only in scheme and host,
    // so it replaces the value 1 with 2. A change of case in the repository path or in a local
    // path makes a new key.
    projects["svn://h/Repo"] = 1;
    projects["SVN://H/Repo"] = 2;
    projects["svn://h/repo"] = 3;
    projects["/local/Path"] = 4;
    projects["/local/path"] = 5;
    EXPECT_EQ(projects.size(), 4u);
    EXPECT_EQ(projects["svn://h/Repo"], 2);
    EXPECT_EQ(projects["svn://h/repo"], 3);
    EXPECT_EQ(UrlFoldedPrefix("svn://Host/Repo"), 10u);
    EXPECT_EQ(UrlFoldedPrefix("HTTP://Host"), 11u);
    EXPECT_EQ(UrlFoldedPrefix("file:///w/Repo"), 7u);
    EXPECT_EQ(UrlFoldedPrefix("/w/Repo"), 0u);
}

struct LetterCaseCase {
    const char* what;
    std::vector<const char*> names;
    const char* asked;
    const char* found; // nullptr: none
};

// GoogleTest finds this overload through the argument's type and uses it to print the parameter;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const LetterCaseCase& c, std::ostream* os) {
    *os << c.what;
}

class FindLetterCaseTable : public ::testing::TestWithParam<LetterCaseCase> {};

TEST_P(FindLetterCaseTable, TakesTheExactNameElseTheOnlyOtherSpelling) {
    const LetterCaseCase& c = GetParam();
    // PathLess keeps names that differ only in case as separate entries. With a comparison that
    // ignores case, "a.txt" and "A.txt" would collapse into one, and the ambiguous row could not
    // be set up.
    std::set<CStr, PathLess> names(c.names.begin(), c.names.end());
    auto found = FindLetterCase(names, c.asked);
    if (c.found == nullptr) {
        EXPECT_EQ(found, names.end());
    } else {
        ASSERT_NE(found, names.end()) << c.what;
    }
    if (c.found != nullptr && found != names.end())
        EXPECT_EQ(*found, c.found);
}

// An exact match wins even beside another spelling. Without one, "README.TXT" has a single
// candidate and finds it, while "a.TXT" has two and gets the end iterator instead of an arbitrary
// pick. The first field also becomes the test's name, so it has to be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Names, FindLetterCaseTable,
    ::testing::Values(
        LetterCaseCase{"TheExactNameBesideItsOtherSpelling", {"a.txt", "A.txt"}, "A.txt", "A.txt"},
        LetterCaseCase{"TheOnlyOtherSpelling", {"ReadMe.txt", "x"}, "README.TXT", "ReadMe.txt"},
        LetterCaseCase{"TwoOtherSpellings", {"a.txt", "A.txt"}, "a.TXT", nullptr},
        LetterCaseCase{"NoSpellingAtAll", {"b.txt"}, "a.txt", nullptr}),
    [](const auto& info) { return std::string(info.param.what); });

// Long shared prefixes, differences in case or in bytes at every offset around the blocks the
// comparison passes over, and NULs inside the text, which end the comparison.
TEST(Orderings, NoCaseLessAgreesWithALetterByLetterComparison) {
    // The slow but plain rule to compare against: fold ASCII letters, stop at the first
    // difference, and answer false when both texts end together, because equal texts are not less.
    auto reference = [](const CStr& a, const CStr& b) {
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
        for (const char *x = a.c_str(), *y = b.c_str();; ++x, ++y) {
            int cx = lower(static_cast<unsigned char>(*x));
            int cy = lower(static_cast<unsigned char>(*y));
            if (cx != cy)
                return cx < cy;
            if (cx == 0)
                return false;
        }
    };
    const CStr base = "/home/user/projects/Working-Copy/folder/sub/file.txt";
    // Besides the base there is a text one character longer and one cut to 20, so that one text
    // ends while the other goes on.
    std::vector<CStr> texts{base, base + "x", base.substr(0, 20)};
    for (size_t at = 0; at < base.size(); ++at) {
        // For each offset there is one variant that differs at most in case, one whose byte is
        // higher by one, and one that ends there for the comparison although its stored length is
        // unchanged.
        CStr upper = base, other = base, cut = base;
        upper[at] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[at])));
        other[at] = static_cast<char>(other[at] + 1);
        cut[at] = '\0';
        texts.insert(texts.end(), {upper, other, cut});
    }
    NoCaseLess less;
    // Each text is compared with each, itself included, so both directions of a pair and the rule
    // that nothing is less than itself are covered.
    for (const CStr& a : texts)
        for (const CStr& b : texts)
            ASSERT_EQ(less(a, b), reference(a, b)) << a.c_str() << " / " << b.c_str();
}

TEST(Orderings, NumericLessOrdersRevisions) {
    NumericLess less;
    EXPECT_TRUE(less("9", "10"));
    EXPECT_FALSE(less("10", "9"));
    // Text that is no number counts as 0. Neither "abc" nor "0" is less than the other, so in a
    // map with this ordering they would be the same key.
    EXPECT_FALSE(less("abc", "0"));
    EXPECT_FALSE(less("0", "abc"));
    EXPECT_TRUE(less("abc", "1"));
    // A negative number is a very large unsigned one.
    EXPECT_TRUE(less("5", "-1"));
    // As text the order would be "10", "100", "9". By number, 9 comes first and 100 last.
    std::map<CStr, int, NumericLess> history{{"10", 10}, {"9", 9}, {"100", 100}};
    EXPECT_EQ(history.begin()->second, 9);
    EXPECT_EQ(history.rbegin()->second, 100);
}

} // namespace
