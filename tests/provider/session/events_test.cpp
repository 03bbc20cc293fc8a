// The client's events reach the session: notification lines with shortened paths, the action
// table, progress and Idle.
#include "tests/support/provider/session_fixture.h"

#include "components/vexor/vexor.h"
#include "provider/session/notify_lines.h"

#include <filesystem>
#include <fstream>

namespace {

using sessiontest::SessionTest;

// Checks how the client's notifications turn into output lines, from the single functions up to
// real client calls. ShortenNotifyPath cuts a path against a root that moves along with the
// notifications, and NotifyLine picks the label for an action and its states; both are run over
// tables without a client. The Events tests then call a session's Client on a real working copy
// and read what the fixture's output collected. There the session keeps the root in NotifyRoot
// from one client call to the next.
struct ShortenStep {
    const char* fullPath;
    bool folderExists;
    const char* shown;
    const char* rootAfter;
};

TEST(NotifyRoot, FollowsTheFoldersOfTheNotifications) {
    const ShortenStep steps[] = {
        {"/wc/src/a.c", true, "a.c", "/wc/src"},                   // empty root: set to the folder
        {"/wc/src/sub/b.c", true, "sub/b.c", "/wc/src"},           // below the root
        {"/wc/src/c.c", true, "c.c", "/wc/src"},                   // in the root itself
        {"/wc/doc/c.txt", true, "c.txt", "/wc/doc"},               // elsewhere: the root moves
        {"/wc/docold/d.txt", true, "d.txt", "/wc/docold"},         // a name prefix is no parent
        {"/wc/gone/e.txt", false, "/wc/gone/e.txt", "/wc/docold"}, // folder gone: full path
        {"/wc/DOCOLD/f.txt", true, "f.txt", "/wc/DOCOLD"},         // compared with case
    };
    // One root is carried through all steps, so the order of the rows matters. The fourth leaves
    // "/wc/doc", and only then does the fifth show that "/wc/docold" is not taken to lie below it,
    // though its name starts the same.
    CStr root;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.fullPath);
        EXPECT_EQ(ShortenNotifyPath(step.fullPath, root, step.folderExists), step.shown);
        // Checked on each step, because a missing folder must leave the root alone: after
        // "/wc/gone/e.txt" it is still "/wc/docold".
        EXPECT_EQ(root, step.rootAfter);
    }
}

// One call of NotifyLine and its wanted result. In the rows below, kind 2 is a folder, and content
// and prop are states: 0 inapplicable, 1 unknown, 2 unchanged, 5 changed, 6 merged, 7 conflicted.
struct LineCase {
    LONG action;
    LONG kind;
    LONG content;
    LONG prop;
    const char* line; // null: no line
};

// Action 10 is left out, as its label depends on the states and has its own test. Numbers outside
// the table, such as 40 and -1, must give no line.
TEST(NotifyLines, EveryActionOfTheTable) {
    const LineCase cases[] = {
        {0, 1, 0, 0, "Added : p"},     {2, 1, 0, 0, "Deleted : p"},     {3, 1, 0, 0, "Restored : p"},
        {4, 1, 0, 0, "Reverted : p"},  {6, 1, 0, 0, "Resolved : p"},    {8, 1, 0, 0, "Erased : p"},
        {9, 1, 0, 0, "Received : p"},  {15, 1, 0, 0, "Checked in : p"}, {16, 1, 0, 0, "Added : p"},
        {17, 1, 0, 0, "Deleted : p"},  {18, 1, 0, 0, "Replaced : p"},   {21, 1, 0, 0, "Locked : p"},
        {22, 1, 0, 0, "Unlocked : p"}, {1, 1, 0, 0, nullptr},           {5, 1, 0, 0, nullptr},
        {7, 1, 0, 0, nullptr},         {11, 1, 0, 0, nullptr},          {12, 1, 0, 0, nullptr},
        {13, 1, 0, 0, nullptr},        {14, 1, 0, 0, nullptr},          {19, 1, 0, 0, nullptr},
        {20, 1, 0, 0, nullptr},        {23, 1, 0, 0, nullptr},          {40, 1, 0, 0, nullptr},
        {-1, 1, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        CStr line;
        bool written = NotifyLine(c.action, c.kind, c.content, c.prop, "p", line);
        EXPECT_EQ(written, c.line != nullptr);
        // The text is compared only when a line was written; what a refused call leaves in it is
        // not laid down.
        if (c.line != nullptr) {
            EXPECT_EQ(line, c.line);
        }
    }
}

// For action 10 a conflict in either state comes first, then a merge in either, so content 6 with
// prop 7 gives "Conflicted". Failing both, a file is "Updated" unless its states say nothing
// changed, while a folder gets no line, even with content 5.
TEST(NotifyLines, UpdateLabelRules) {
    const LineCase cases[] = {
        {10, 1, 6, 7, "Conflicted : p"}, // conflicted wins over merged
        {10, 1, 7, 2, "Conflicted : p"},
        {10, 1, 6, 2, "Merged : p"},
        {10, 1, 2, 6, "Merged : p"},
        {10, 1, 5, 2, "Updated : p"}, // changed: neither merged nor conflicted
        {10, 1, 0, 0, "Updated : p"}, // inapplicable states are not "unchanged"
        {10, 1, 2, 2, nullptr},       // both unchanged
        {10, 1, 1, 2, nullptr},       // unknown and unchanged
        {10, 2, 5, 0, nullptr},       // a folder without a property change
        {10, 2, 5, 1, nullptr},
        {10, 2, 5, 2, nullptr},
        {10, 2, 2, 6, "Merged : p"}, // a folder whose properties merged
        {10, 2, 0, 7, "Conflicted : p"},
    };
    for (const auto& c : cases) {
        // The action is 10 in every row, so the trace names the three values that tell the rows
        // apart.
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.content << "/" << c.prop);
        CStr line;
        bool written = NotifyLine(c.action, c.kind, c.content, c.prop, "p", line);
        EXPECT_EQ(written, c.line != nullptr);
        if (c.line != nullptr) {
            EXPECT_EQ(line, c.line);
        }
    }
}

class Events : public SessionTest {
protected:
    com::_com_ptr_t<IVexorStringList> ListOf(const std::vector<std::string>& items) {
        IVexorStringList* list = nullptr;
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions that return void.
        EXPECT_TRUE(SUCCEEDED(com::CoCreateInstance(CLSID_VexorStringList, nullptr, CLSCTX_ALL,
                                                    IVexorStringList::ComInterfaceId,
                                                    reinterpret_cast<void**>(&list))));
        // The false takes over the reference that CoCreateInstance handed out without adding
        // another, so the list goes when the last smart pointer does.
        com::_com_ptr_t<IVexorStringList> held(list, false);
        for (const auto& item : items)
            held->Add(com::_bstr_t(item.c_str()));
        return held;
    }
};

TEST_F(Events, ClientNotificationsBecomeLinesRelativeToTheRoot) {
    testsupport::Svn svn(sandbox());
    auto repo = testsupport::Repository::Create(svn, Path("repo"));
    auto wc = repo.Checkout(Path("wc"));
    wc.Write("a.txt", "a\n");
    std::filesystem::create_directories(wc.Path("sub"));
    wc.Write("sub/b.txt", "b\n");

    COrbelCvs& session = NewSession();
    ASSERT_NE(session.Client, nullptr);
    auto list = ListOf({wc.Path("a.txt").string()});
    ASSERT_TRUE(SUCCEEDED(session.Client->Add(list, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE)));
    auto second = ListOf({wc.Path("sub").string()});
    ASSERT_TRUE(SUCCEEDED(session.Client->Add(second, VARIANT_TRUE, VARIANT_FALSE, VARIANT_FALSE)));

    auto lines = output().Lines();
    // The first notification sets the root to the working copy's folder. "sub" lies directly in it
    // and "sub/b.txt" below it, so the root stays there and both are shown relative to it.
    const std::vector<std::string> expected = {"Added : a.txt", "Added : sub", "Added : sub/b.txt"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(session.NotifyRoot, wc.Root().string());
}

TEST_F(Events, ProgressAndIdleReachTheSession) {
    COrbelCvs& session = NewSession();
    session.WcProgress(10, 100);
    EXPECT_EQ(output().ProgressCount(), 1u);

    // Idle with something that is no client does nothing, cancelled or not.
    auto list = ListOf({});
    // Cancelled first, so that Idle has a cancel to pass on and still has to cope with an argument
    // that cannot take it.
    session.Cancel();
    EXPECT_NO_THROW(session.Idle(list.GetInterfacePtr()));
    EXPECT_NO_THROW(session.Idle(nullptr));
    // A notification argument that is no notification is a COM error the sink swallows.
    EXPECT_THROW(session.WcNotify(list.GetInterfacePtr()), com::_com_error);
    EXPECT_TRUE(output().Lines().empty());
}

TEST_F(Events, ACancelledSessionCancelsTheClientCall) {
    testsupport::Svn svn(sandbox());
    auto repo = testsupport::Repository::Create(svn, Path("repo"));
    auto wc = repo.Checkout(Path("wc"));
    // Fifty files would give fifty "Added" lines if the call ran to its end, which is what the
    // bound at the end relies on.
    for (int i = 0; i < 50; ++i)
        wc.Write("f" + std::to_string(i) + ".txt", "x\n");
    COrbelCvs& session = NewSession();
    ASSERT_NE(session.Client, nullptr);
    // Has to come before Add, which keeps this thread busy until it returns.
    session.Cancel();
    auto list = ListOf({wc.Root().string()});
    // Cancelled from the first Idle on, the client gives the call up.
    HRESULT hr = session.Client->Add(list, VARIANT_TRUE, VARIANT_TRUE, VARIANT_FALSE);
    // The Subversion code is taken out of the HRESULT, so that a failure for some other reason
    // does not pass for a cancel.
    EXPECT_EQ(VexorSvnErrorFromHresult(hr), 200015); // SVN_ERR_CANCELLED
    EXPECT_LT(output().Lines().size(), 50u);
}

} // namespace
