// IKwScc::DiffFile: a working file against its repository version, with svn diff as the oracle.
#include "tests/provider/compare/compare_fixture.h"

#include <filesystem>
#include <set>

namespace comparetest {
namespace {

// Asks the session's DiffFile about files in a sandboxed working copy and sets the answer beside
// what svn diff says about the same files. Differs gives the provider's answer and SvnDiffers the
// client's, while TempEntries takes a snapshot of the temporary folder for a before-and-after
// comparison. The tests first edit the working copy that the base fixture provides, or commit from
// a second checkout, and then ask.
class DiffFileTest : public CompareTest {
protected:
    // Whether the provider finds the file different; fails the test when the comparison fails or
    // leaves the answer unwritten (two calls, starting from either answer, must agree).
    bool Differs(const std::string& rel, bool ignoreWhiteSpace) {
        const CStr path(wc().Path(rel).string());
        bool first = true;
        bool second = false;
        // Not an ASSERT, because gtest's fatal assertions need a function returning void. After a
        // failure the caller still gets a value, which may be no more than the initial true.
        EXPECT_TRUE(session().DiffFile(path, false, ignoreWhiteSpace, &first)) << GetLastErrorText();
        EXPECT_TRUE(session().DiffFile(path, false, ignoreWhiteSpace, &second)) << GetLastErrorText();
        EXPECT_EQ(first, second) << rel;
        return first;
    }
    // Whether svn diff against HEAD prints anything.
    bool SvnDiffers(const std::string& rel, bool ignoreWhiteSpace) {
        // Without -r HEAD, svn would compare with the base that the working copy holds, which
        // misses commits made elsewhere.
        std::vector<std::string> args{"diff", "-r", "HEAD"};
        if (ignoreWhiteSpace) {
            args.push_back("-x");
            args.push_back("-w");
        }
        args.push_back(wc().Path(rel).string());
        return !svn().Run(args).empty();
    }
    // Paths rather than a count, so that one leftover replacing another is noticed too. The
    // iteration does not descend into folders.
    std::set<std::filesystem::path> TempEntries() {
        std::set<std::filesystem::path> entries;
        for (const auto& entry : std::filesystem::directory_iterator(sandbox().Tmp()))
            entries.insert(entry.path());
        return entries;
    }
};

TEST_F(DiffFileTest, AnUnchangedFileDoesNotDifferAChangedOneDoes) {
    wc().Write("b.txt", "b changed\n");
    struct Case {
        const char* rel;
        bool ignoreWhiteSpace;
        bool differs;
    };
    // The change to b.txt adds a word, so it must count with the option as well as without it.
    const Case cases[] = {{"a.txt", false, false},
                          {"a.txt", true, false},
                          {"b.txt", false, true},
                          {"b.txt", true, true},
                          {"sub/c.txt", false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(Differs(c.rel, c.ignoreWhiteSpace), c.differs) << c.rel << " " << c.ignoreWhiteSpace;
        EXPECT_EQ(SvnDiffers(c.rel, c.ignoreWhiteSpace), c.differs) << c.rel;
    }
}

TEST_F(DiffFileTest, BlanksCountOnlyWithoutTheIgnoreWhiteSpaceOption) {
    wc().Write("a.txt", "  a \t\n");
    EXPECT_TRUE(Differs("a.txt", false));
    EXPECT_FALSE(Differs("a.txt", true));
    EXPECT_TRUE(SvnDiffers("a.txt", false));
    EXPECT_FALSE(SvnDiffers("a.txt", true));
}

TEST_F(DiffFileTest, TheWorkingFileIsComparedWithHeadNotWithItsBase) {
    // The commit comes from a second checkout, so the first one still holds the old text and the
    // old base. A comparison with the base would find nothing.
    testsupport::WorkingCopy other = wc().CheckoutAnother(Path("other"));
    other.Write("a.txt", "newer\n");
    other.Commit("newer a");
    EXPECT_TRUE(Differs("a.txt", false));
    EXPECT_TRUE(SvnDiffers("a.txt", false));
    // Brought up to date, the untouched file is HEAD again.
    wc().Update();
    EXPECT_FALSE(Differs("a.txt", false));
}

TEST_F(DiffFileTest, AnUnversionedFileFailsWithTheClientsText) {
    wc().Write("loose.txt", "x\n");
    bool differs = false;
    // Cleared so that the text checked below must come from this call.
    SetLastErrorText("");
    EXPECT_FALSE(session().DiffFile(CStr(wc().Path("loose.txt").string()), false, false, &differs));
    EXPECT_EQ(GetLastErrorText().Find("COM.Vexor.Error, HRESULT=0x"), 0) << GetLastErrorText();
}

TEST_F(DiffFileTest, NoDifferenceFileIsLeftBehind) {
    wc().Write("b.txt", "b changed\n");
    // Taken after the edit and before the three calls, which end differently: a difference, no
    // difference and a failure. None of these outcomes may add to the folder.
    const std::set<std::filesystem::path> before = TempEntries();
    bool differs = false;
    ASSERT_TRUE(session().DiffFile(CStr(wc().Path("b.txt").string()), false, false, &differs));
    EXPECT_TRUE(differs);
    ASSERT_TRUE(session().DiffFile(CStr(wc().Path("a.txt").string()), false, false, &differs));
    EXPECT_FALSE(differs);
    EXPECT_FALSE(session().DiffFile(CStr(wc().Path("absent.txt").string()), false, false, &differs));
    EXPECT_EQ(TempEntries(), before);
}

} // namespace
} // namespace comparetest
