/*
 * Tests the sandbox with sandboxes made inside the fixture's own one. Most tests record the
 * environment or a root path, let an inner sandbox end, then look at what is left. The environment
 * must come back as it was, and the tree must be gone unless keeping it was asked for. The later
 * tests cover path checks, the svn configuration and writing and reading trees.
 */
#include "tests/support/files.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using testsupport::GetEnv;
using testsupport::kSandboxVariables;
using testsupport::Sandbox;
using testsupport::ScopedEnv;

namespace {

// Compares the paths as text, without resolving links. "/a/b" relative to "/a/c" is "../b", so it
// is outside; the root itself gives "." and counts as inside. An empty result means that no
// relative path exists.
bool IsInside(const fs::path& path, const fs::path& root) {
    auto rel = path.lexically_relative(root);
    return !rel.empty() && *rel.begin() != "..";
}

// An unset variable is stored as nullopt, so a comparison tells it from one set to an empty
// string.
std::map<std::string, std::optional<std::string>> Snapshot() {
    std::map<std::string, std::optional<std::string>> values;
    for (const char* name : kSandboxVariables)
        values[name] = GetEnv(name);
    return values;
}

// The outer sandbox keeps these tests off the real temporary folder and home.
class SandboxSelf : public testsupport::SandboxTest {};

TEST_F(SandboxSelf, PointsEveryVariableInsideAndRestoresThem) {
    // Some variables set, some not: both must come back as they were.
    ScopedEnv before;
    // Set over the outer sandbox's values, so the inner one has something distinct to restore.
    // This object outlives the inner sandbox and puts the outer values back last.
    before.Set("HOME", "/nonexistent/home");
    before.Set("XDG_RUNTIME_DIR", std::nullopt);
    before.Set("XDG_CACHE_HOME", std::nullopt);
    const auto outside = Snapshot();

    fs::path root;
    {
        Sandbox box("label/with spaces");
        // Copied, because the path is still needed after the sandbox is destroyed.
        root = box.Root();
        EXPECT_TRUE(IsInside(root, sandbox().Tmp())) << root;
        // The slash and the spaces of the label turn into underscores, so the label stays a single
        // path segment.
        EXPECT_NE(root.filename().string().find("label_with_spaces"), std::string::npos) << root;
        for (const char* name : kSandboxVariables) {
            auto value = GetEnv(name);
            ASSERT_TRUE(value) << name;
            EXPECT_TRUE(IsInside(*value, root)) << name << "=" << *value;
            EXPECT_TRUE(fs::is_directory(*value)) << name;
        }
        EXPECT_EQ(GetEnv("HOME"), box.Home().string());
        EXPECT_EQ(GetEnv("TMPDIR"), box.Tmp().string());
        EXPECT_EQ(GetEnv("ZARNIK_REGISTRY_DIR"), box.RegistryDir().string());
        // The XDG rules want the runtime folder open to its owner alone, mode 0700.
        EXPECT_EQ(fs::status(box.RuntimeDir()).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    EXPECT_EQ(Snapshot(), outside);
    EXPECT_FALSE(fs::exists(root));
}

TEST_F(SandboxSelf, RemovesReadOnlyContentButNeverFollowsLinks) {
    const fs::path outside = sandbox().MakeDir("outside");
    testsupport::WriteFile(outside / "keep.txt", "precious");
    fs::path root;
    {
        Sandbox box;
        root = box.Root();
        // The modes further down are set from the inside out: once "locked" has mode 0, an
        // ordinary user can no longer reach anything below it.
        testsupport::WriteFile(box.Path("locked/deep/file.txt"), "x");
        fs::create_symlink(outside, box.Path("link-to-outside"));
        fs::create_symlink(outside / "keep.txt", box.Path("link-to-file"));
        ::chmod(box.Path("locked/deep/file.txt").c_str(), 0400);
        ::chmod(box.Path("locked/deep").c_str(), 0500);
        ::chmod(box.Path("locked").c_str(), 0);
    }
    // symlink_status doesn't follow links, so even a dangling link left at this path would be
    // noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root)));
    EXPECT_EQ(testsupport::ReadFile(outside / "keep.txt"), "precious");
}

TEST_F(SandboxSelf, KeptWhenAsked) {
    ScopedEnv keep;
    // Set before the inner sandbox is made and still in force when it is destroyed.
    keep.Set("ZARNIK_KEEP_SANDBOX", "1");
    fs::path root;
    {
        Sandbox box;
        root = box.Root();
    }
    EXPECT_TRUE(fs::is_directory(root));
    // Kept, but the environment is still given back.
    EXPECT_EQ(GetEnv("HOME"), sandbox().Home().string());
    EXPECT_TRUE(testsupport::RemoveTree(root));
}

TEST_F(SandboxSelf, NestedSandboxesAreUniqueAndUnwindInOrder) {
    const auto outer = Snapshot();
    // Held by pointers so the test picks the moment each one ends. The second must end first,
    // since the values it restores are the first one's.
    auto first = std::make_unique<Sandbox>("same");
    const auto afterFirst = Snapshot();
    auto second = std::make_unique<Sandbox>("same");
    EXPECT_NE(first->Root(), second->Root());
    // The second was made inside the first's temporary folder, where TMPDIR pointed.
    EXPECT_TRUE(IsInside(second->Root(), first->Tmp()));
    second.reset();
    EXPECT_EQ(Snapshot(), afterFirst);
    first.reset();
    EXPECT_EQ(Snapshot(), outer);
}

TEST_F(SandboxSelf, PathsStayInside) {
    EXPECT_EQ(Path("a/b"), sandbox().Root() / "a" / "b");
    EXPECT_THROW(Path("../escape"), std::invalid_argument);
    // One step in and two steps out end above the root, so looking for a leading ".." would not be
    // enough.
    EXPECT_THROW(Path("a/../../escape"), std::invalid_argument);
    EXPECT_THROW(Path("/etc/passwd"), std::invalid_argument);
    EXPECT_THROW(Path(""), std::invalid_argument);
}

TEST_F(SandboxSelf, SvnConfigurationStoresNoPasswords) {
    const auto config = testsupport::ReadFile(sandbox().SvnConfigDir() / "config");
    const auto servers = testsupport::ReadFile(sandbox().SvnConfigDir() / "servers");
    EXPECT_NE(config.find("store-passwords = no"), std::string::npos);
    EXPECT_NE(config.find("store-auth-creds = no"), std::string::npos);
    EXPECT_NE(servers.find("store-plaintext-passwords = no"), std::string::npos);
    // Not the code under test's configuration folder.
    EXPECT_FALSE(IsInside(sandbox().SvnConfigDir(), sandbox().Home()));
}

TEST_F(SandboxSelf, TreesRoundTrip) {
    // A key ending in "/" is an empty folder. "dir" has no entry of its own because its content
    // implies it. The binary text needs its length, as it begins with a NUL.
    const testsupport::Tree tree{
        {"a.txt", "alpha\n"}, {"dir/b.bin", std::string("\0\1\2\r\n", 5)}, {"dir/sub/", ""}, {"empty/", ""}};
    testsupport::WriteTree(Path("t"), tree);
    fs::create_directories(Path("t/.svn/pristine"));
    testsupport::WriteFile(Path("t/.svn/wc.db"), "admin");
    // The .svn folder written after the tree must not show up in what is read back.
    EXPECT_EQ(testsupport::ReadTree(Path("t")), tree);
    EXPECT_THROW(testsupport::WriteTree(Path("u"), {{"../out.txt", "x"}}), std::invalid_argument);
    // This is where "../out.txt" seen from "u" would have landed.
    EXPECT_FALSE(fs::exists(Path("out.txt")));
}

} // namespace
