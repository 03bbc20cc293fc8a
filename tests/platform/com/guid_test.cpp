#include "platform/com/guid.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {

// The Vexor client's class id, written in the source and checked at compile time.
constexpr GUID kClient = com::GuidFromText("{0F1CAF29-DAC1-4F03-A72C-AF859C5CEB19}");
static_assert(kClient.Data1 == 0x0F1CAF29 && kClient.Data2 == 0xDAC1 && kClient.Data3 == 0x4F03);
static_assert(kClient.Data4[0] == 0xA7 && kClient.Data4[1] == 0x2C && kClient.Data4[7] == 0x19);

// Ids are read at compile time only: these helpers run there and hand their answers to the tests.
consteval bool Parses(std::string_view text) {
    GUID g{};
    return com::ParseGuid(text, g);
}

// Whether a failed parse left its output as it was.
consteval bool LeftAlone(std::string_view text) {
    GUID g = kClient;
    return !com::ParseGuid(text, g) && g == kClient;
}

constexpr std::string_view kMalformed[] = {
    "",
    "{}",
    "{0F1CAF29-DAC1-4F03-A72C-AF859C5CEB1}",   // a digit short
    "{0F1CAF29-DAC1-4F03-A72C-AF859C5CEB199}", // a digit long
    "{0F1CAF29-DAC1-4F03-A72CAF859C5CEB19}",   // missing dash
    "{0F1CAF29:DAC1-4F03-A72C-AF859C5CEB19}",  // wrong separator
    "{0F1CAF2G-DAC1-4F03-A72C-AF859C5CEB19}",  // not hex
    "{0F1CAF29-DAC1-4F03-A72C-AF859C5CEB19",   // no closing brace
    "(0F1CAF29-DAC1-4F03-A72C-AF859C5CEB19)",  // wrong brackets
    " {0F1CAF29-DAC1-4F03-A72C-AF859C5CEB19}", // blank in front
    "{0F1CAF29-DAC1-4F03-A72C-AF859C5CEB19} ", // trailing blank
    "{+F1CAF29-DAC1-4F03-A72C-AF859C5CEB19}",  // sign
    ("{0F1CAF29-DAC1-4F03-A72C-AF859C5C\xC3\xA9"
     "19}"), // non-ASCII
};

// The index of the first malformed text that parses, or -1; each must also leave the output alone.
consteval int FirstMalformedAccepted() {
    for (int i = 0; i < static_cast<int>(std::size(kMalformed)); ++i)
        if (Parses(kMalformed[i]) || !LeftAlone(kMalformed[i]))
            return i;
    return -1;
}

TEST(Guid, ParsesEveryField) {
    constexpr GUID g = com::GuidFromText("{E401096E-424A-4706-88D5-4CA0F2E45068}");
    EXPECT_EQ(g.Data1, 0xE401096Eu);
    EXPECT_EQ(g.Data2, 0x424Au);
    EXPECT_EQ(g.Data3, 0x4706u);
    const BYTE tail[8] = {0x88, 0xD5, 0x4C, 0xA0, 0xF2, 0xE4, 0x50, 0x68};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g.Data4[i], tail[i]) << i;
    constexpr GUID all = com::GuidFromText("{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}");
    EXPECT_EQ(all.Data1, 0xFFFFFFFFu);
    EXPECT_EQ(all.Data4[7], 0xFF);
    EXPECT_EQ(com::GuidFromText("{00000000-0000-0000-0000-000000000000}"), GUID_NULL);
}

TEST(Guid, LowerCaseAndBareFormsParseToTheSameId) {
    EXPECT_EQ(com::GuidFromText("{0f1caf29-dac1-4f03-a72c-af859c5ceb19}"), kClient);
    EXPECT_EQ(com::GuidFromText("0F1CAF29-DAC1-4F03-A72C-AF859C5CEB19"), kClient);
}

TEST(Guid, RejectsMalformedText) {
    constexpr int accepted = FirstMalformedAccepted();
    EXPECT_EQ(accepted, -1) << kMalformed[accepted < 0 ? 0 : accepted];
    EXPECT_TRUE(Parses("{0F1CAF29-DAC1-4F03-A72C-AF859C5CEB19}"));
}

TEST(Guid, ComparesAndHashesByValue) {
    GUID a = kClient;
    GUID b = com::GuidFromText("{0F1CAF29-DAC1-4F03-A72C-AF859C5CEB18}"); // last byte differs
    GUID c = com::GuidFromText("{0F1CAF29-DAC1-4F03-A72C-AF859C5CEB19}");
    EXPECT_EQ(a, c);
    EXPECT_NE(a, b);
    EXPECT_TRUE(b < a);

    std::unordered_set<GUID> set{a, b, c};
    EXPECT_EQ(set.size(), 2u);
    std::map<GUID, int> ordered{{a, 1}, {b, 2}};
    EXPECT_EQ(ordered.at(c), 1);
    // Ids differing in one field only must not collide in the hash as a rule.
    GUID d = a;
    d.Data2 ^= 1;
    EXPECT_NE(std::hash<GUID>{}(a), std::hash<GUID>{}(d));
}

} // namespace
