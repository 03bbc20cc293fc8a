// Command numbers outside the published enumeration, as an environment may pass them: refused as an
// unsupported operation before anything is done.
#include "tests/provider/core/exports_fixture.h"
#include "tests/support/host/recorded.h"

#include "scc/scc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace exportstest {
namespace {

// Hands command numbers the enumeration does not define to the list and options entry points,
// which must return SCC_E_OPNOTSUPPORTED, list no entry and leave the caller's variables as they
// were.
class UnknownCommandsThroughTheHost : public HostTest {};

TEST_F(UnknownCommandsThroughTheHost, AreRefusedAsUnsupportedWithNothingDone) {
    Initialize();
    SetTestMode();
    const std::string file = Path("a.c").string();
    // The values lie just past SCC_COMMAND_OPTIONS, far above it, below zero and at both ends of
    // the 32-bit range, so a check of one bound alone would fail.
    for (LONG command : {SCC_COMMAND_OPTIONS + 1, 999, 12345, INT32_MAX, -1, -7, INT32_MIN}) {
        SCOPED_TRACE(command);
        const size_t from = env().recorder().RecordCount();
        host::StatusResult listed = env().PopulateList(command, {file}, 0, true);
        EXPECT_EQ(listed.result, SCC_E_OPNOTSUPPORTED);
        EXPECT_EQ(listed.status, std::vector<LONG>{host::kStatusNotWritten});
        EXPECT_TRUE(providertest::Recorded<host::PopulateEntry>(env().recorder(), from).empty());

        EXPECT_EQ(env().GetCommandOptions(command), SCC_E_OPNOTSUPPORTED);
        // The variable holds its own address, so a write of any other value, null included, shows
        // in the comparison below.
        LPCMDOPTS untouched = &untouched;
        EXPECT_EQ(
            provider().SccGetCommandOptions()(env().Context(), env().WindowForTesting(), command, &untouched),
            SCC_E_OPNOTSUPPORTED);
        EXPECT_EQ(untouched, &untouched);
        EXPECT_EQ(
            provider().SccGetCommandOptions()(env().Context(), env().WindowForTesting(), command, nullptr),
            SCC_E_OPNOTSUPPORTED);
    }
}

} // namespace
} // namespace exportstest
