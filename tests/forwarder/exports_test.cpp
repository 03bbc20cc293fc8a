// What the build delivers: libpellum.so offers exactly the 43 names, and the provider's name beside it
// leads to liborbel.so.
#include "tests/forwarder/pellum_fixture.h"

#include "tests/support/artifacts.h"
#include "tests/support/runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace pellumtest {
namespace {

// Reads the built library's dynamic symbol table through nm and compares it as a set with the
// expected names, so both a missing and an extra export fail, then checks the provider link beside
// it.
TEST(PellumLibrary, ExportsExactlyTheFortyThreeNames) {
    auto result = testsupport::RunProgramChecked({"nm", "-D", "--defined-only", BuiltPellum().string()});
    std::set<std::string> exported;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string field, last;
        // The name is the last field of an nm line: from "0000000000001139 T SccGetVersion" the
        // loop keeps "SccGetVersion".
        while (fields >> field)
            last = field;
        if (!last.empty())
            exported.insert(last);
    }
    EXPECT_EQ(exported, std::set<std::string>(std::begin(kExportNames), std::end(kExportNames)));
}

TEST(PellumLibrary, ProviderNameBesideItIsARelativeLinkToOrbel) {
    std::filesystem::path link = testsupport::BuildOut() / "ZarnikBrindle.so";
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    // read_symlink returns the stored target unresolved, so an absolute path would fail.
    EXPECT_EQ(std::filesystem::read_symlink(link), "liborbel.so");
}

} // namespace
} // namespace pellumtest
