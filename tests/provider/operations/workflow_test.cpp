// A person's day through the environment: check out, edit, check in, a colleague's change got, with
// the change codes and the changed-file list the environment reads after each step.
#include "tests/provider/operations/file_ops_fixture.h"
#include "tests/support/host/recorded.h"

namespace providertest {
namespace {

class WorkflowTest : public FileOpsTest {
protected:
    // The record count before the query tells a new answer from an old one: if the query records
    // nothing, the result is 0xFFFFFFFF and not the code left by an earlier step.
    DWORD ChangeOf(const std::string& rel) {
        const size_t before = providertest::Recorded<host::ChangeEntry>(env().recorder()).size();
        EXPECT_EQ(env().QueryChanges({P(rel)}), SCC_OK);
        std::vector<host::ChangeEntry> records = providertest::Recorded<host::ChangeEntry>(env().recorder());
        return records.size() > before ? records.back().changeType : 0xFFFFFFFFu;
    }
    // An empty answer gives -1, so it fails a check for 0 but would pass a bare "not 0" check.
    LONG ChangedFlag(const std::string& rel) {
        host::ValuesResult result = env().EnumChangedFiles({P(rel)});
        EXPECT_EQ(result.result, SCC_OK);
        return result.values.empty() ? -1 : result.values[0];
    }
};

TEST_F(WorkflowTest, CheckOutEditCheckInAndGetAColleaguesChange) {
    MakeWorkingCopy({{"a.txt", "a\n"}});
    Open(true);
    ASSERT_EQ(env().Checkout({P("a.txt")}, host::Comment::None(), 0), SCC_OK);
    EXPECT_NE(FlagsOf("a.txt") & SCC_STATUS_CHECKEDOUT, 0);
    wc().Write("a.txt", "a, edited\n");
    ASSERT_EQ(env().Checkin({P("a.txt")}, host::Comment::Of("edited"), 0), SCC_OK);
    EXPECT_EQ(FlagsOf("a.txt") & SCC_STATUS_CHECKEDOUT, 0);
    EXPECT_EQ(ChangeOf("a.txt"), SCC_CHANGE_UNKNOWN);
    EXPECT_EQ(ChangedFlag("a.txt"), 0);

    // A second working copy commits its own edit, which leaves the first one a revision behind
    // without touching its files.
    testsupport::WorkingCopy other = wc().CheckoutAnother(Path("other"));
    other.Write("a.txt", "a, from a colleague\n");
    other.Commit("colleague");
    // The environment is closed and opened again before it asks, so the answers below come from a
    // new session.
    env().CloseProject();
    env().Uninitialize();
    Open(true);
    EXPECT_EQ(ChangeOf("a.txt"), SCC_CHANGE_DIFFERENT);
    EXPECT_NE(ChangedFlag("a.txt"), 0);
    ASSERT_EQ(env().Get({P("a.txt")}, 0), SCC_OK);
    EXPECT_EQ(wc().Read("a.txt"), "a, from a colleague\n");
    // Getting the file brings the code back to what it was right after the check-in.
    EXPECT_EQ(ChangeOf("a.txt"), SCC_CHANGE_UNKNOWN);
    // The check-in comment must have travelled as the log message of the commit.
    EXPECT_NE(wc().Log("a.txt").find("edited"), std::string::npos);
}

} // namespace
} // namespace providertest
