#include "platform/com/guid.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <unordered_set>

namespace {

// The Vexor client's class id, written in the source and checked at compile time.
constexpr GUID kClient = com::GuidFromText("{0F1CAF29-DAC1-4F03-A72C-AF859C5CEB19}");
static_assert(kClient.Data1 == 0x0F1CAF29 && kClient.Data2 == 0xDAC1 && kClient.Data3 == 0x4F03);
static_assert(kClient.Data4[0] == 0xA7 && kClient.Data4[1] == 0x2C && kClient.Data4[7] == 0x19);

TEST(Guid, ParseAndFormatRoundTrip) {
    const char* texts[] = {
        "{0F1CAF29-DAC1-4F03-A72C-AF859C5CEB19}", "{E401096E-424A-4706-88D5-4CA0F2E45068}",
        "{00000000-0000-0000-C000-000000000046}", "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}",
        "{00000000-0000-0000-0000-000000000000}",
    };
    for (const char* text : texts) {
        GUID g{};
        ASSERT_TRUE(com::ParseGuid(text, g)) << text;
        EXPECT_EQ(com::GuidToString(g), text);
    }
}

TEST(Guid, LowerCaseAndBareFormsParseToTheSameId) {
    GUID lower{}, bare{};
    ASSERT_TRUE(com::ParseGuid("{0f1caf29-dac1-4f03-a72c-af859c5ceb19}", lower));
    ASSERT_TRUE(com::ParseGuid("0F1CAF29-DAC1-4F03-A72C-AF859C5CEB19", bare));
    EXPECT_EQ(lower, kClient);
    EXPECT_EQ(bare, kClient);
    EXPECT_EQ(com::GuidToString(lower), "{0F1CAF29-DAC1-4F03-A72C-AF859C5CEB19}");
}

TEST(Guid, RejectsMalformedText) {
    const char* bad[] = {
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
    for (const char* text : bad) {
        GUID g = kClient;
        EXPECT_FALSE(com::ParseGuid(text, g)) << text;
        EXPECT_EQ(g, kClient) << "left unchanged on failure: " << text;
        EXPECT_THROW(com::GuidFromText(text), std::invalid_argument) << text;
    }
}

TEST(Guid, WindowsShapedConversions) {
    CLSID clsid = kClient;
    EXPECT_EQ(com::CLSIDFromString("{E401096E-424A-4706-88D5-4CA0F2E45068}", &clsid), S_OK);
    EXPECT_EQ(com::GuidToString(clsid), "{E401096E-424A-4706-88D5-4CA0F2E45068}");

    // These want the braced form; failure leaves GUID_NULL.
    clsid = kClient;
    EXPECT_EQ(com::CLSIDFromString("E401096E-424A-4706-88D5-4CA0F2E45068", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(clsid, GUID_NULL);
    EXPECT_EQ(com::CLSIDFromString(nullptr, &clsid), CO_E_CLASSSTRING);
    IID iid = kClient;
    EXPECT_EQ(com::IIDFromString("{nonsense}", &iid), E_INVALIDARG);
    EXPECT_EQ(iid, GUID_NULL);

    char buffer[39];
    EXPECT_EQ(com::StringFromGUID2(kClient, buffer, 39), 39);
    EXPECT_STREQ(buffer, "{0F1CAF29-DAC1-4F03-A72C-AF859C5CEB19}");
    EXPECT_EQ(com::StringFromGUID2(kClient, buffer, 38), 0) << "no room for the NUL";
}

TEST(Guid, ComparesAndHashesByValue) {
    GUID a = kClient;
    GUID b = com::GuidFromText("{0F1CAF29-DAC1-4F03-A72C-AF859C5CEB18}"); // last byte differs
    GUID c = com::GuidFromText("{0F1CAF29-DAC1-4F03-A72C-AF859C5CEB19}");
    EXPECT_TRUE(IsEqualGUID(a, c));
    EXPECT_FALSE(IsEqualGUID(a, b));
    EXPECT_TRUE(IsEqualCLSID(a, c));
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
