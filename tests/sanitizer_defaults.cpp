// Built into every test program. Fault signals are left to the code under test (the fault
// translation installs its own handlers), and programs the tests start (scc-host, the provider in
// it) inherit the same options and leak exemptions.
#include <cstdlib>

extern "C" const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:detect_leaks=1";
}

// libsvn keeps one process-wide cache whose APR allocator is held where LeakSanitizer cannot see
// it; only the allocator's own record is exempt, memory taken from it is still checked. fontconfig
// keeps its configuration, loaded by the real-window driver's GUI thread, until the process ends,
// and so does D-Bus its connection data on a real display.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:apr_allocator_create\nleak:libfontconfig.so\nleak:libdbus-1.so\n";
}

namespace {
const int g_childOptions = [] {
    ::setenv("ASAN_OPTIONS", __asan_default_options(), 0);
    ::setenv("LSAN_OPTIONS", "suppressions=" ZARNIK_LSAN_SUPPRESSIONS, 0);
    return 0;
}();
} // namespace
