// SccOpenProject and SccCloseProject through the host, as an environment calls them.
#include "tests/provider/core/exports_fixture.h"
#include "tests/support/svn.h"

#include "scc/scc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace exportstest {
namespace {

class OpenProjectTest : public HostTest {};

// Goes through the raw export because the cases need null pointers. Each case spoils one argument
// and keeps the others valid, so the result can be put down to that argument alone. A null local
// path gives SCC_E_NONSPECIFICERROR, an empty one SCC_E_UNKNOWNPROJECT.
TEST_F(OpenProjectTest, MissingArgumentsAndAnEmptyLocalPath) {
    Initialize();
    auto open = provider().SccOpenProject();
    // The user and auxiliary path parameters are writable, so they need real buffers of the
    // interface's sizes rather than literals.
    char user[SCC_USER_SIZE] = "ann";
    char project[SCC_PRJPATH_SIZE] = "p";
    char aux[SCC_AUXPATH_SIZE] = "file:///r";
    LPVOID context = env().Context();
    struct Case {
        const char* name;
        LPVOID context;
        LPCSTR project;
        LPCSTR local;
        LPSTR aux;
        SCCRTN result;
    } cases[] = {
        {"no context", nullptr, project, "/w", aux, SCC_E_NONSPECIFICERROR},
        {"no project name", context, nullptr, "/w", aux, SCC_E_NONSPECIFICERROR},
        {"no local path", context, project, nullptr, aux, SCC_E_NONSPECIFICERROR},
        {"no auxiliary path", context, project, "/w", nullptr, SCC_E_NONSPECIFICERROR},
        {"empty local path", context, project, "", aux, SCC_E_UNKNOWNPROJECT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(open(c.context, env().WindowForTesting(), user, c.project, c.local, c.aux, "", nullptr, 0),
                  c.result);
    }
    // Refused before any work: nothing shown, nothing written back.
    EXPECT_TRUE(driver().Boxes().empty());
    // All cases share these two buffers, so one look after the loop covers the five calls.
    EXPECT_STREQ(aux, "file:///r");
    EXPECT_STREQ(user, "ann");
}

// The first open is cancelled and still leaves its auxiliary path behind for the second.
TEST_F(OpenProjectTest, AnEmptyAuxiliaryPathGetsTheOneSeenLast) {
    Initialize();
    SetTestMode();
    // The repository cannot be reached: the person cancels the connect dialog both times.
    driver().OnEveryDialog(1000, testui::Script().Click(IDCANCEL));
    // The text is compared whole below, so the parts after the URL have to survive as well.
    const std::string first = "file:///nowhere/repo|user:ann|rev:7";
    // The two opens name different folders, which shows that the remembered path is not tied to
    // the local path.
    env().OpenProject({"ann", "p", Path("w1").string(), first}, host::Comment::None(), 0);
    host::OpenProjectResult second =
        env().OpenProject({"ann", "p", Path("w2").string(), ""}, host::Comment::None(), 0);
    EXPECT_EQ(second.texts.auxPath, first);
}

TEST_F(OpenProjectTest,
       AFolderThatIsNoWorkingCopyOfAnUnreachableRepositoryAsksForTheBindingAndCancelShowsNoBox) {
    Initialize();
    // The folder exists but was never checked out, while the repository folder "missing" is never
    // created.
    std::filesystem::create_directories(Path("plain"));
    const std::string url = "file://" + Path("missing").string();
    driver().OnDialog(1000, testui::Script().Click(IDCANCEL));
    host::OpenProjectResult opened =
        env().OpenProject({"ann", "p", Path("plain").string(), url}, host::Comment::None(), 0);
    EXPECT_EQ(opened.result, SCC_E_UNKNOWNPROJECT);
    // The connect dialog showed the project's URL and local path, over the environment's window.
    ui::DialogRecord shown = driver().LastDialog(1000);
    // The project name is appended to the auxiliary path with a slash. The id 1000 stands for the
    // dialog and also for its URL field; 1003 is the local path field.
    EXPECT_EQ(shown.opened.Find(1000)->text, url + "/p");
    EXPECT_EQ(shown.opened.Find(1003)->text, Path("plain").string());
    EXPECT_TRUE(driver().Boxes().empty());
    EXPECT_FALSE(env().ProjectOpen());
    // No output procedure was registered: closing still works.
    EXPECT_EQ(env().CloseProject(), SCC_OK);
}

TEST_F(OpenProjectTest, AWorkingCopyOpensWithoutAnyDialog) {
    testsupport::Svn svn(sandbox());
    testsupport::Repository repository = testsupport::Repository::Create(svn, Path("repo"));
    // The import and the checkout use the same project folder, and the open below passes that name
    // too.
    repository.Import({{"a.txt", "a\n"}}, "project");
    testsupport::WorkingCopy wc = repository.Checkout(Path("wc"), "project");
    Initialize();
    host::OpenProjectResult opened;
    std::string shown;
    {
        // The capture covers the open alone, and its text is taken before the block ends.
        StderrCapture capture(Path("stderr.txt"));
        // The auxiliary path is empty and nothing was opened earlier in this test, so the working
        // copy has to be enough.
        opened = env().OpenProject({"ann", "project", wc.Root().string(), ""}, host::Comment::None(), 0);
        shown = capture.Finish();
    }
    EXPECT_EQ(opened.result, SCC_OK);
    EXPECT_EQ(shown, "");
    EXPECT_TRUE(env().ProjectOpen());
    EXPECT_EQ(env().CloseProject(), SCC_OK);
}

// Closing is repeatable: with no project open it gives SCC_OK each time. Only the null context,
// passed through the raw export, is an error.
TEST_F(OpenProjectTest, ClosingWithoutAProjectAndWithoutAContext) {
    Initialize();
    EXPECT_EQ(env().CloseProject(), SCC_OK);
    EXPECT_EQ(env().CloseProject(), SCC_OK);
    EXPECT_EQ(provider().SccCloseProject()(nullptr), SCC_E_NONSPECIFICERROR);
}

} // namespace
} // namespace exportstest
