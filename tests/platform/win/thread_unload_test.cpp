// Threads stopped while the library that started them is unloaded: the loader's lock is held then,
// and a thread on its way out must not need it.
#include "tests/support/unload_probe.h"

#include <gtest/gtest.h>

namespace {

TEST(ThreadUnload, AThreadThatNeverHandledAMessageEndsWhileItsLibraryIsUnloaded) {
    EXPECT_EQ(testsupport::ReportOfUnload(ZARNIK_UNLOAD_PROBE, "zarnik_unload_probe_report"), 1)
        << "the thread ended only after the unload was over";
}

} // namespace
