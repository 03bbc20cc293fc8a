// SccDiff's quick answers end to end: a working file against its repository version, with the
// real svn client making the changes.
#include "tests/support/host/host_project_fixture.h"

namespace comparetest {
namespace {

class SccDiffTest : public providertest::HostProjectTest {
protected:
    void SetUp() override {
        HostProjectTest::SetUp();
        MakeWorkingCopy({{"a.txt", "a b\n"}, {"b.txt", "b\n"}});
        OpenProject();
    }
};

TEST_F(SccDiffTest, QuickContentAnswersSayWhetherTheFileDiffers) {
    wc().Write("b.txt", "b changed\n");
    struct Case {
        const char* rel;
        LONG options;
        SCCRTN result;
    } cases[] = {
        {"a.txt", SCC_DIFF_QD_CONTENTS, SCC_OK},
        {"b.txt", SCC_DIFF_QD_CONTENTS, SCC_I_FILEDIFFERS},
        {"b.txt", SCC_DIFF_QD_CONTENTS | SCC_DIFF_IGNORESPACE, SCC_I_FILEDIFFERS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(env().Diff(wc().Path(c.rel).string(), c.options), c.result) << c.rel;

    // Blanks alone differ only while blanks count.
    wc().Write("a.txt", "a   b \n");
    EXPECT_EQ(env().Diff(wc().Path("a.txt").string(), SCC_DIFF_QD_CONTENTS), SCC_I_FILEDIFFERS);
    EXPECT_EQ(env().Diff(wc().Path("a.txt").string(), SCC_DIFF_QD_CONTENTS | SCC_DIFF_IGNORESPACE), SCC_OK);
}

TEST_F(SccDiffTest, AFileCommittedElsewhereDiffersFromTheRepository) {
    testsupport::WorkingCopy other = repo().Checkout(Path("other"), "project");
    other.Write("a.txt", "newer\n");
    other.Commit("newer");
    EXPECT_EQ(env().Diff(wc().Path("a.txt").string(), SCC_DIFF_QD_CONTENTS), SCC_I_FILEDIFFERS);
    EXPECT_EQ(env().Diff(wc().Path("absent.txt").string(), SCC_DIFF_QD_CONTENTS), SCC_E_FILENOTEXIST);
}

} // namespace
} // namespace comparetest
