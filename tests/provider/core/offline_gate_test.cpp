// The off-line gate and the comment normaliser of the file operation exports, and which exports
// pass the gate.
#include "provider/core/normalize_comment.h"
#include "provider/core/offline_gate.h"
#include "provider/core/process_state.h"
#include "provider/core/unicode_escapes.h"
#include "tests/provider/core/exports_fixture.h"
#include "tests/provider/core/stand_in_session.h"

#include "scc/scc.h"

#include <gtest/gtest.h>

namespace exportstest {
namespace {

class OfflineGateTest : public InProcessTest {};

struct GateCase {
    const char* name;
    bool testMode;
    std::vector<bool> online; // IsOnline answers in order
    std::vector<int> answers; // box answers in order
    bool passes;
    std::vector<std::string> captions;
    bool storesChecked;
};

TEST_F(OfflineGateTest, AsksOnceAndRemembersTheAnswerForTheBurstOfCalls) {
    const GateCase cases[] = {
        {"on-line passes without a box", false, {true}, {}, true, {}, false},
        {"off-line, YES: stays off-line", false, {false}, {IDYES}, false, {"Offline mode"}, true},
        {"off-line, NO, server back: passes", false, {false, true}, {IDNO}, true, {"Offline mode"}, false},
        {"off-line, NO, still unreachable",
         false,
         {false, false},
         {IDNO},
         false,
         {"Offline mode", "Offline mode"},
         false},
        {"test mode: no box, stays off-line", true, {false}, {}, false, {}, true},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestMode = c.testMode ? 1 : 0;
        StandInSession session;
        session.onlineAnswers.assign(c.online.begin(), c.online.end());
        session.boxAnswers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(OfflineGate(session), c.passes);
        std::vector<std::string> captions;
        for (const ShownBox& box : session.boxes)
            captions.push_back(box.caption);
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(session.sessionValues.count(kOfflineCheckedValue) != 0, c.storesChecked);
        if (c.storesChecked) {
            EXPECT_EQ(session.sessionValues[kOfflineCheckedValue], "Y");
        }
        if (!session.boxes.empty()) {
            EXPECT_EQ(session.boxes[0].style, static_cast<UINT>(MB_YESNO | MB_ICONWARNING));
            EXPECT_NE(session.boxes[0].text.find("Press 'NO' to force server status check"),
                      std::string::npos);
        }
        if (session.boxes.size() > 1) {
            EXPECT_EQ(session.boxes[1].style, 0x40030u);
            EXPECT_EQ(session.boxes[1].text,
                      "Sorry, but SVN repository still cannot be reached.\nOperation unavailable.");
        }
    }
}

TEST_F(OfflineGateTest, ACheckedProjectIsRefusedWithoutAskingOrLookingAtTheServer) {
    StandInSession session;
    session.sessionValues[kOfflineCheckedValue] = "Y";
    EXPECT_FALSE(OfflineGate(session));
    EXPECT_TRUE(session.boxes.empty());
    EXPECT_TRUE(session.calls.empty());
    // Only exactly "Y" counts.
    session.sessionValues[kOfflineCheckedValue] = "y";
    EXPECT_TRUE(OfflineGate(session));
}

TEST_F(OfflineGateTest, GatedExportsRefuseWithoutTheErrorBoxAndUngatedOnesRunTheirOperation) {
    StandInSession session;
    session.sessionValues[kOfflineCheckedValue] = "Y";
    LPCSTR names[] = {"/w/a.c"};
    LPSTR editable[] = {const_cast<LPSTR>("/w/a.c")};
    EXPECT_EQ(SccCheckin(&session, nullptr, 1, editable, "c", 0, nullptr), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(SccGet(&session, nullptr, 1, names, 0, nullptr), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(SccRemove(&session, nullptr, 1, names, "c", 0, nullptr), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(SccRename(&session, nullptr, "/w/a.c", "/w/b.c"), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(SccHistory(&session, nullptr, 1, names, 0, nullptr), SCC_E_NONSPECIFICERROR);
    EXPECT_EQ(SccBackgroundGet(&session, 1, names, 0, 1), SCC_E_NONSPECIFICERROR);
    EXPECT_TRUE(session.boxes.empty());
    EXPECT_TRUE(session.calls.empty());
    // Check-out is not gated here: its operation runs (and has its own off-line test).
    EXPECT_EQ(SccCheckout(&session, nullptr, 1, names, "c", 0, nullptr), SCC_OK);
    EXPECT_EQ(session.calls, std::vector<std::string>{"Checkout"});
}

TEST_F(OfflineGateTest, CommentLineEndsBecomeLineFeeds) {
    EXPECT_EQ(NormalizeComment(nullptr), "");
    EXPECT_EQ(NormalizeComment("a\r\nb\rc\n\rd"), "a\nb\nc\nd");
    EXPECT_EQ(NormalizeComment("a\r\n\r\nb"), "a\n\nb");
    // Escapes are decoded only for PowerBuilder.
    EXPECT_EQ(NormalizeComment("U+0041xyz"), "U+0041xyz");
    CallerIsPowerBuilder = 1;
    EXPECT_EQ(NormalizeComment("U+0041U+U+ab"), "AU+ab");
    EXPECT_EQ(NormalizeComment("abU+0x41cd\r\n"), "abAcd\n");
}

TEST_F(OfflineGateTest, PowerBuilderEscapes) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"U+0041U+U+ab", "AU+ab"},              // an escape, then a literal "U+"
        {"U+041", "U+041"},                     // five characters: never decoded
        {"xU+00e9yz", "x\xC3\xA9yz"},           // é
        {"U+20ACtail", "\xE2\x82\xACtail"},     // €
        {"U+zzzzab", "U+zzzzab"},               // no number: the text stays
        {"U+d83dU+de00!", "\xF0\x9F\x98\x80!"}, // a surrogate pair becomes one character
        {"abU+0x41cd", "abAcd"},                // the four read as "%x" reads them: a 0x prefix
        {"abU++041cd", "abAcd"},                // a sign
        {"abU+ 41xcd", "abAcd"},                // leading blanks, and digits up to the first other
        {"abU+0000cd", "abU+0000cd"},           // a zero would cut the comment: the text stays
        {"abU+0x00cd", "abU+0x00cd"},
        // An overlong form is no character: its bytes stand for themselves (never a NUL).
        {"a\xE0\x80\x80U+0042", "a\xC3\xA0\xC2\x80\xC2\x80"
                                "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        CStr decoded = DecodeUnicodeEscapes(c.in);
        EXPECT_EQ(decoded, c.out);
        EXPECT_EQ(decoded.find('\0'), std::string::npos);
    }
}

} // namespace
} // namespace exportstest
