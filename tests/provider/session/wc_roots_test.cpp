// The working copies whose turns a call takes: the roots of those that hold its names, found once
// per folder however many of its files the call names.
#include "tests/support/provider/project_fixture.h"

#include "provider/session/wc_turns.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Sends lists of names through WorkingCopyRootsOf and compares the set of roots it gives with the
// expected one. The test lays out a checkout inside the project's checkout and a folder in no
// working copy, then opens one session for the whole table. The rows therefore share the disk and
// the session, and differ only in their names and the order of them.
class WorkingCopyRootsTest : public sessiontest::ProjectTest {};

struct RootsCase {
    const char* what;
    std::vector<std::string> names; // below the sandbox; "" is an empty name
    // Also below the sandbox. They end up in a set, so their order here does not matter, while the
    // order of names does.
    std::vector<std::string> roots;
};

// The order within a row is the case: after "wc/inner" the answer for "wc/b.txt" must be "wc"
// again, though both paths start in the same folder. In the last two rows "wc" is expected
// although no name in the row lies in it.
const RootsCase kRootsCases[] = {
    {"files of one folder, with a working copy inside it named between them",
     {"wc/a.txt", "wc/inner", "wc/b.txt"},
     {"wc", "wc/inner"}},
    {"a file of the inner working copy right after a file of the folder holding it",
     {"wc/a.txt", "wc/inner/x.txt"},
     {"wc", "wc/inner"}},
    {"the inner working copy, one of its files, then a file of the outer one",
     {"wc/inner", "wc/inner/x.txt", "wc/b.txt"},
     {"wc", "wc/inner"}},
    {"files of a subfolder, one of them missing, then the subfolder",
     {"wc/sub/c.txt", "wc/sub/gone.txt", "wc/sub"},
     {"wc"}},
    {"files of a folder in no working copy after one inside: the project's stands for them",
     {"wc/inner/x.txt", "plain/p.txt", "plain/q.txt"},
     {"wc", "wc/inner"}},
    {"an empty name between files of the inner working copy",
     {"wc/inner/x.txt", "", "wc/inner/y.txt"},
     {"wc", "wc/inner"}},
};

TEST_F(WorkingCopyRootsTest, EachNameIsHeldByTheWorkingCopyThatHoldsItWhateverNamesComeBeforeIt) {
    // A checkout has its own administrative folder, so "wc/inner" is a root of its own even though
    // it lies below "wc". The two files written into it are never added to svn: where a file lies
    // decides its root, not whether it is versioned.
    svn().Checkout(repo().Url(), wc().Path("inner"));
    testsupport::WriteFile(wc().Path("inner/x.txt"), "x\n");
    testsupport::WriteFile(wc().Path("inner/y.txt"), "y\n");
    testsupport::WriteFile(Path("plain/p.txt"), "p\n");
    testsupport::WriteFile(Path("plain/q.txt"), "q\n");
    COrbelCvs& session = OpenProject(repo().Url());
    for (const RootsCase& item : kRootsCases) {
        SCOPED_TRACE(item.what);
        CStrList names;
        // An empty name is passed on as it is; put through Path it would no longer be empty.
        for (const std::string& name : item.names)
            names.emplace_back(name.empty() ? std::string() : Path(name).string());
        std::set<CStr, PathLess> expected;
        for (const std::string& root : item.roots)
            expected.insert(NormalPath(CStr(Path(root).string())));
        // Sets are compared, so a root shared by several names counts once, and paths are matched
        // by PathLess order after NormalPath.
        EXPECT_EQ(WorkingCopyRootsOf(session, names), expected);
    }
}

} // namespace
