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

} // namespace
