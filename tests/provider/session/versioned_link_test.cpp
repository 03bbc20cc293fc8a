// A symbolic link counts as a versioned folder when no working copy holds it and libsvn follows it to
// a folder of one, as an environment that opens its project at ~/proj leading to the checkout
// ~/data/proj needs; inside a working copy a link stays an item of it.
#include "provider/session/versioned_folder.h"
#include "tests/provider/session/watch_fixture.h"

#include <filesystem>
#include <string>

using namespace testsupport;

namespace {

class VersionedLinkTest : public WatchTest {};

TEST_F(VersionedLinkTest, ALinkIsAVersionedFolderOnlyOutsideEveryWorkingCopy) {
    namespace fs = std::filesystem;
    Svn svn(sandbox());
    Repository repo = Repository::Create(svn, Path("repo"));
    repo.Import({{"project/a.c", "a"}, {"project/sub/s.c", "s"}, {"other/o.c", "o"}});
    WorkingCopy wc = repo.Checkout(Path("data/wc"), "project");
    WorkingCopy other = repo.Checkout(Path("data/other"), "other");
    fs::create_directories(Path("plain"));
    fs::create_directory_symlink(wc.Root(), Path("to-root"));
    fs::create_directory_symlink(Path("to-root"), Path("to-link"));
    fs::create_directory_symlink(wc.Path("sub"), Path("to-sub"));
    fs::create_directory_symlink(Path("plain"), Path("to-plain"));
    fs::create_symlink(wc.Path("a.c"), Path("to-file"));
    fs::create_directory_symlink("sub", wc.Path("versioned-link"));
    svn.Add(wc.Path("versioned-link").string());
    fs::create_directory_symlink(other.Root(), wc.Path("sub/loose-link"));

    struct Case {
        const char* what;
        fs::path link;
        bool versioned;
    };
    const Case cases[] = {
        {"a link to a working copy's root", Path("to-root"), true},
        {"a link to such a link", Path("to-link"), true},
        {"a link to a folder inside a working copy", Path("to-sub"), true},
        {"a link to a plain folder", Path("to-plain"), false},
        {"a link to a versioned file", Path("to-file"), false},
        {"a versioned link inside a working copy", wc.Path("versioned-link"), false},
        {"an unversioned link inside a working copy to another one's root", wc.Path("sub/loose-link"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsVersionedFolder(nullptr, c.link.string()), c.versioned);
    }
    // The folders themselves, as before.
    EXPECT_TRUE(IsVersionedFolder(nullptr, wc.Root().string()));
    EXPECT_FALSE(IsVersionedFolder(nullptr, Path("plain").string()));
}

} // namespace
