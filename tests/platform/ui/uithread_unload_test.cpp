// A user-interface thread stopped while the library that started it is unloaded: the loader's lock
// is held then, and the thread on its way out must not need it.
#include "tests/support/unload_probe.h"

#include <gtest/gtest.h>

namespace {

TEST(UiThreadUnload, AThreadAskedToEndBeforeItsLoopIdledEndsWhileItsLibraryIsUnloaded) {
    EXPECT_EQ(testsupport::ReportOfUnload(ZARNIK_UI_UNLOAD_PROBE, "zarnik_ui_unload_probe_report"), 1)
        << "the thread ended only after the unload was over";
}

} // namespace
