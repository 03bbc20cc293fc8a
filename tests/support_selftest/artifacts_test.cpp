/*
 * Checks that the helpers locating the build output and the source tree reach the same folders
 * through their environment variables and without them.
 */
#include "tests/support/artifacts.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(Artifacts, FindsBuiltLibrariesWithAndWithoutTheVariable) {
    // Looked up while the environment is untouched, as the reference for the lookup after the
    // variable is removed.
    const fs::path out = testsupport::BuildOut();
    EXPECT_TRUE(fs::is_regular_file(testsupport::BuildArtifact("libzarnik_platform.so"))) << out;
    EXPECT_THROW(testsupport::BuildArtifact("no-such-artifact"), std::runtime_error);

    // Run by hand, without ctest's variables, the build tree's layout leads to the same folder.
    testsupport::ScopedEnv env;
    env.Set("ZARNIK_BUILD_OUT", std::nullopt);
    // Compared in canonical form, because the two ways may spell one folder differently.
    EXPECT_EQ(fs::canonical(testsupport::BuildOut()), fs::canonical(out));
}

TEST(Artifacts, FindsTheSourceTreeWithAndWithoutTheVariable) {
    const fs::path source = testsupport::SourceDir();
    EXPECT_TRUE(fs::is_regular_file(source / "tests" / "support" / "artifacts.h")) << source;

    testsupport::ScopedEnv env;
    env.Set("ZARNIK_SOURCE_DIR", std::nullopt);
    EXPECT_EQ(fs::canonical(testsupport::SourceDir()), fs::canonical(source));
}

} // namespace
