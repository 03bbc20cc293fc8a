// SccGetCommandOptions, the advanced get options record it hands out, and SccGet reading it back.
#include "provider/core/advanced_get_options.h"
#include "provider/core/process_state.h"
#include "tests/provider/core/exports_fixture.h"
#include "tests/provider/core/stand_in_session.h"

#include "scc/scc.h"

#include <gtest/gtest.h>

namespace exportstest {
namespace {

// Checks the advanced get options record by itself, then its way through the exports.
// SccGetCommandOptions hands out the address of one shared record, the environment passes that
// pointer to SccGet, and SccGet forwards it to the session only if the address is the same. The
// HostTest cases call through the host's provider, while the InProcessTest cases call the exports
// directly with a StandInSession, which lets them compare against SharedGetOptions and see what
// the session received.
TEST(AdvancedGetOptions, ANewRecordHasItsDefaults) {
    CAdvancedGetOptions o;
    EXPECT_EQ(o.Valid, 0);
    EXPECT_EQ(o.Action, 0);
    for (const CStr* head :
         {&o.Revision, &o.CopySourceRevision, &o.SwitchRevision, &o.MergeStartRevision, &o.MergeEndRevision})
        EXPECT_EQ(*head, "HEAD");
    for (uint8_t one : {o.UpdateTagsTracking, o.SwitchFolders, o.UseStartPathAsEnd, o.MergeFolders})
        EXPECT_EQ(one, 1);
    for (uint8_t zero : {o.CreateTag, o.AdvancedOptions, o.IgnoreAncestry, o.DryRun})
        EXPECT_EQ(zero, 0);
    EXPECT_EQ(o.SwitchKind, 0);
    EXPECT_EQ(o.MergeStartKind, 0);
    EXPECT_EQ(o.MergeEndKind, 0);
    for (const CStr* empty :
         {&o.RepositoryUrl, &o.RootModule, &o.TagsModule, &o.BranchesModule, &o.TagName, &o.CurrentModule,
          &o.LogMessage, &o.CopySource, &o.CopyDestination, &o.SwitchTag, &o.SwitchPath, &o.MergeStartTag,
          &o.MergeStartPath, &o.MergeEndTag, &o.MergeEndPath})
        EXPECT_TRUE(empty->IsEmpty());
}

TEST(AdvancedGetOptions, ACopyIsIndependentOfItsSource) {
    CAdvancedGetOptions source;
    source.Action = CAdvancedGetOptions::Merge;
    source.MergeStartPath = "branches/b1";
    source.Valid = 1;
    CAdvancedGetOptions copy;
    // Assigns to a record that already exists, so operator= is tested and not the copy
    // constructor.
    copy = source;
    EXPECT_EQ(copy.Action, CAdvancedGetOptions::Merge);
    EXPECT_EQ(copy.MergeStartPath, "branches/b1");
    EXPECT_EQ(copy.Valid, 1);
    // Changed after the copy: if the two records shared their texts, the source would now read
    // "trunk" and "12".
    copy.MergeStartPath = "trunk";
    copy.Revision = "12";
    EXPECT_EQ(source.MergeStartPath, "branches/b1");
    EXPECT_EQ(source.Revision, "HEAD");
}

class CommandOptionsThroughTheHost : public HostTest {};

TEST_F(CommandOptionsThroughTheHost, WhatEachCommandAnswers) {
    Initialize();
    struct Case {
        LONG command;
        // Whether an address for the options is passed. With null, the get and options commands
        // only answer that they have advanced options.
        bool pointer;
        SCCRTN result;
    } cases[] = {
        {SCC_COMMAND_GET, false, SCC_I_ADV_SUPPORT},
        {SCC_COMMAND_OPTIONS, false, SCC_I_ADV_SUPPORT},
        {SCC_COMMAND_CHECKIN, false, SCC_E_OPNOTSUPPORTED},
        {SCC_COMMAND_HISTORY, false, SCC_E_OPNOTSUPPORTED},
        {SCC_COMMAND_UNCHECKOUT, true, SCC_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        auto call = provider().SccGetCommandOptions();
        // A marker that is compared but not dereferenced; it shows whether the call wrote to the
        // pointer.
        LPCMDOPTS options = reinterpret_cast<LPCMDOPTS>(0x1234);
        EXPECT_EQ(call(env().Context(), env().WindowForTesting(), c.command, c.pointer ? &options : nullptr),
                  c.result);
        // A command without options leaves the pointer as it was.
        EXPECT_EQ(options, reinterpret_cast<LPCMDOPTS>(0x1234));
    }
}

TEST_F(CommandOptionsThroughTheHost, InTestModeTheGetCommandHandsOutTheSharedRecord) {
    Initialize();
    SetTestMode();
    auto call = provider().SccGetCommandOptions();
    LPCMDOPTS first = nullptr;
    LPCMDOPTS second = nullptr;
    EXPECT_EQ(call(env().Context(), env().WindowForTesting(), SCC_COMMAND_GET, &first), SCC_OK);
    EXPECT_EQ(call(env().Context(), env().WindowForTesting(), SCC_COMMAND_GET, &second), SCC_OK);
    // Stops the test before the null pointer would be dereferenced below.
    ASSERT_NE(first, nullptr);
    // Both calls give the same address, so what is changed through one pointer is seen through the
    // other.
    EXPECT_EQ(first, second);
    EXPECT_EQ(static_cast<CAdvancedGetOptions*>(first)->Revision, "HEAD");
}

class GetReadsTheRecordBack : public InProcessTest {};

TEST_F(GetReadsTheRecordBack, OnlyTheRecordHandedOutIsPassedToTheGet) {
    TestMode = 1;
    StandInSession session;
    LPCMDOPTS shared = nullptr;
    ASSERT_EQ(SccGetCommandOptions(&session, nullptr, SCC_COMMAND_GET, &shared), SCC_OK);
    ASSERT_EQ(shared, static_cast<LPCMDOPTS>(&SharedGetOptions));
    LPCSTR names[] = {"/w/a.c", "/w/b.c"};
    EXPECT_EQ(SccGet(&session, nullptr, 2, names, 0, shared), SCC_OK);
    // Same type and same defaults as the shared record, but another address: the session must get
    // null, just as when no options are passed.
    CAdvancedGetOptions foreign;
    EXPECT_EQ(SccGet(&session, nullptr, 2, names, 0, &foreign), SCC_OK);
    EXPECT_EQ(SccGet(&session, nullptr, 2, names, 0, nullptr), SCC_OK);
    // Stops the test before the indexes below could run past the end.
    ASSERT_EQ(session.getOptions.size(), 3u);
    EXPECT_EQ(session.getOptions[0], &SharedGetOptions);
    EXPECT_EQ(session.getOptions[1], nullptr);
    EXPECT_EQ(session.getOptions[2], nullptr);
    EXPECT_EQ(session.lists[0], (CStrList{"/w/a.c", "/w/b.c"}));
    EXPECT_EQ(session.revision, "HEAD");
}

TEST_F(GetReadsTheRecordBack, RememberedOpenOptionsSetTheRevision) {
    TestMode = 1;
    StandInSession session;
    CAdvancedGetOptions remembered;
    remembered.Revision = "120";
    // The get below passes no options record, so "120" can come only from what the session
    // remembers; without it the revision would be HEAD, as in the test above.
    session.RememberOpenOptions(remembered);
    LPCSTR names[] = {"/w/a.c"};
    EXPECT_EQ(SccGet(&session, nullptr, 1, names, 0, nullptr), SCC_OK);
    EXPECT_EQ(session.revision, "120");
    EXPECT_EQ(session.getRevisions, std::vector<std::string>{"120"});
}

} // namespace
} // namespace exportstest
