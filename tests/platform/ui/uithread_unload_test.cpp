// A user-interface thread stopped while the library that started it is unloaded: the loader's lock
// is held then, and the thread on its way out must not need it.
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(UiThreadUnload, AThreadAskedToEndBeforeItsLoopIdledEndsWhileItsLibraryIsUnloaded) {
    void* probe = ::dlopen(ZARNIK_UI_UNLOAD_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << ::dlerror();
    auto report = reinterpret_cast<void (*)(int*)>(::dlsym(probe, "zarnik_ui_unload_probe_report"));
    ASSERT_NE(report, nullptr);
    int ended = -1;
    report(&ended);
    ::dlclose(probe);
    EXPECT_EQ(ended, 1) << "the thread ended only after the unload was over";
}

} // namespace
