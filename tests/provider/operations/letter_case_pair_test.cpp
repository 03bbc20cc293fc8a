// Two versioned files of one folder whose names differ in letter case alone, "a.txt" and "A.txt":
// each checked out, checked in, undone and queried on its own leaves the other as it was.
#include "tests/provider/operations/file_ops_fixture.h"

#include <sys/stat.h>

#include <ostream>
#include <string>

namespace providertest {
namespace {

enum class Step { CheckOut, CheckIn, Undo, Query };

struct PairCase {
    const char* what;
    Step step;
    const char* name;  // the file the step is given
    const char* other; // its namesake in the other letter case
};

void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.what;
}

// What the provider, the disk and svn say of one file.
struct FileState {
    bool checkedOut = false; // SccQueryInfo, asked of the file alone
    bool modified = false;
    bool listed = false; // a name of the check-out list, byte for byte
    bool writable = false;
    std::string content;
    char svnColumn = ' '; // the first column of `svn status` for the file
};

bool operator==(const FileState& a, const FileState& b) {
    return a.checkedOut == b.checkedOut && a.modified == b.modified && a.listed == b.listed &&
           a.writable == b.writable && a.content == b.content && a.svnColumn == b.svnColumn;
}

void PrintTo(const FileState& s, std::ostream* os) {
    *os << "{checkedOut " << s.checkedOut << ", modified " << s.modified << ", listed " << s.listed
        << ", writable " << s.writable << ", content \"" << s.content << "\", svn status '" << s.svnColumn
        << "'}";
}

class LetterCasePairTest : public FileOpsTest, public ::testing::WithParamInterface<PairCase> {
protected:
    static std::string Original(const std::string& name) { return name == "a.txt" ? "lower\n" : "upper\n"; }
    static std::string Edited(const std::string& name) { return name == "a.txt" ? "lower 2\n" : "upper 2\n"; }

    bool Listed(const std::string& name) {
        const std::string list = CheckoutList();
        size_t start = 0;
        while (start < list.size()) {
            size_t end = list.find_first_of("\r\n", start);
            if (end == std::string::npos)
                end = list.size();
            if (list.compare(start, end - start, name) == 0 && end > start)
                return true;
            start = end + 1;
        }
        return false;
    }

    FileState StateOf(const std::string& name) {
        const LONG flags = FlagsOf(name);
        return {(flags & SCC_STATUS_CHECKEDOUT) != 0,
                (flags & SCC_STATUS_MODIFIED) != 0,
                Listed(name),
                Writable(name),
                wc().Read(name),
                StatusColumn(name, 0)};
    }

    void MakeReadOnly(const std::string& name) { ASSERT_EQ(chmod(P(name).c_str(), 0444), 0); }
};

TEST_P(LetterCasePairTest, TheStepTakesTheNamedFileAndLeavesItsNamesakeAsItWas) {
    const PairCase& c = GetParam();
    const std::string name = c.name;
    const std::string other = c.other;
    MakeWorkingCopy({{"a.txt", Original("a.txt")}, {"A.txt", Original("A.txt")}});
    WriteSetting("SVN", "CHECKOUTREADONLY", "1");
    Open();
    // Files not checked out are read-only, as the provider keeps them.
    MakeReadOnly("a.txt");
    MakeReadOnly("A.txt");
    const long head = repo().Head();

    FileState otherExpected{false, false, false, false, Original(other), ' '};
    FileState expected;
    switch (c.step) {
    case Step::CheckOut:
        ASSERT_EQ(env().Checkout({P(name)}, host::Comment::None(), 0), SCC_OK);
        expected = {true, false, true, true, Original(name), ' '};
        break;
    case Step::CheckIn:
    case Step::Undo:
        ASSERT_EQ(env().Checkout({P("a.txt"), P("A.txt")}, host::Comment::None(), 0), SCC_OK);
        wc().Write("a.txt", Edited("a.txt"));
        wc().Write("A.txt", Edited("A.txt"));
        otherExpected = {true, true, true, true, Edited(other), 'M'};
        if (c.step == Step::CheckIn) {
            ASSERT_EQ(env().Checkin({P(name)}, host::Comment::Of("one of the pair"), 0), SCC_OK);
            // The check-in leaves the write bit as it was.
            expected = {false, false, false, true, Edited(name), ' '};
        } else {
            ui().driver().AnswerBox(testui::BoxAnswer::Press(IDYES).Containing(name + " has been modified"));
            ASSERT_EQ(env().Uncheckout({P(name)}, 0), SCC_OK);
            expected = {false, false, false, false, Original(name), ' '};
        }
        break;
    case Step::Query:
        ASSERT_EQ(env().Checkout({P(name)}, host::Comment::None(), 0), SCC_OK);
        wc().Write(name, Edited(name));
        expected = {true, true, true, true, Edited(name), 'M'};
        break;
    }

    EXPECT_EQ(StateOf(name), expected);
    EXPECT_EQ(StateOf(other), otherExpected);
    // The repository holds what was checked in, and nothing else.
    EXPECT_EQ(repo().Head(), head + (c.step == Step::CheckIn ? 1 : 0));
    EXPECT_EQ(svn().Cat(repo().Url("project/" + name)),
              c.step == Step::CheckIn ? Edited(name) : Original(name));
    EXPECT_EQ(svn().Cat(repo().Url("project/" + other)), Original(other));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, LetterCasePairTest,
    ::testing::Values(PairCase{"CheckOutOfLowerCaseAlone", Step::CheckOut, "a.txt", "A.txt"},
                      PairCase{"CheckOutOfUpperCaseAlone", Step::CheckOut, "A.txt", "a.txt"},
                      PairCase{"CheckInOfLowerCaseAlone", Step::CheckIn, "a.txt", "A.txt"},
                      PairCase{"CheckInOfUpperCaseAlone", Step::CheckIn, "A.txt", "a.txt"},
                      PairCase{"UndoCheckOutOfLowerCaseAlone", Step::Undo, "a.txt", "A.txt"},
                      PairCase{"UndoCheckOutOfUpperCaseAlone", Step::Undo, "A.txt", "a.txt"},
                      PairCase{"QueryOfLowerCaseCheckedOutAlone", Step::Query, "a.txt", "A.txt"},
                      PairCase{"QueryOfUpperCaseCheckedOutAlone", Step::Query, "A.txt", "a.txt"}),
    [](const auto& info) { return std::string(info.param.what); });

} // namespace
} // namespace providertest
