// The cache's key of a path: one text for every spelling of one place, whether the path came
// normal already or not.
#include "provider/session/session_cache.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
    const char* input;
    const char* key;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << "NormalPath(" << c.input << ")";
}

class NormalPathTable : public ::testing::TestWithParam<KeyCase> {};

TEST_P(NormalPathTable, GivesTheKeyOfThePlace) {
    EXPECT_EQ(NormalPath(GetParam().input), GetParam().key);
}

TEST_P(NormalPathTable, GivesTheSameKeyWhenTakenWithoutACopy) {
    const CStr input(GetParam().input);
    CStr spare;
    EXPECT_EQ(NormalPathOf(input, spare), GetParam().key);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, NormalPathTable,
    ::testing::Values(
        // Normal already: the path is its own key.
        KeyCase{"/wc/g1/f.txt", "/wc/g1/f.txt"}, KeyCase{"/top", "/top"},
        KeyCase{"/wc/.svn/..x", "/wc/.svn/..x"}, KeyCase{"/wc/.hidden", "/wc/.hidden"},
        KeyCase{"//server/share", "//server/share"}, KeyCase{"a/b", "a/b"},
        // Not normal: separators, doubled or trailing ones and dot segments are resolved.
        KeyCase{"/wc/g1/", "/wc/g1"}, KeyCase{"/wc//g1", "/wc/g1"}, KeyCase{"/wc/g1/../f", "/wc/f"},
        KeyCase{"C:\\wc\\f", "C:/wc/f"}, KeyCase{"/wc/./f", "/wc/f"}, KeyCase{"/wc/g1/..", "/wc"},
        KeyCase{"..", "../"},
        // No separator at all: the key of a folder part alone.
        KeyCase{"C:", "C:/"}, KeyCase{"name", "name/"}, KeyCase{"/", "/"}, KeyCase{"", "/"}),
    [](const auto& info) { return testsupport::CaseName(info.param.input); });

struct InFolderCase {
    const char* path;
    const char* folder;
    bool inside;
};

void PrintTo(const InFolderCase& c, std::ostream* os) {
    *os << c.path << " in " << c.folder;
}

class SpeltInFolderTable : public ::testing::TestWithParam<InFolderCase> {};

TEST_P(SpeltInFolderTable, TellsAnItemRightInTheFolderAsSpelt) {
    EXPECT_EQ(SpeltInFolder(GetParam().path, GetParam().folder), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SpeltInFolderTable,
    ::testing::Values(InFolderCase{"/wc/g1/f.txt", "/wc/g1", true}, InFolderCase{"/wc/g1/f", "/wc", false},
                      InFolderCase{"/wc/g10/f.txt", "/wc/g1", false}, InFolderCase{"/wc/g1", "/wc/g1", false},
                      InFolderCase{"/wc/g1/", "/wc/g1", false}, InFolderCase{"/wc/G1/f.txt", "/wc/g1", false},
                      InFolderCase{"/wc/g1x", "/wc/g1", false}, InFolderCase{"/f", "", false},
                      InFolderCase{"a/b", "a", true}),
    [](const auto& info) {
        return testsupport::CaseName(std::string(info.param.path) + " in " + info.param.folder);
    });

} // namespace
