// Threads stopped while the library that started them is unloaded: the loader's lock is held then,
// and a thread on its way out must not need it.
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(ThreadUnload, AThreadThatNeverHandledAMessageEndsWhileItsLibraryIsUnloaded) {
    void* probe = ::dlopen(ZARNIK_UNLOAD_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(probe, nullptr) << ::dlerror();
    auto report = reinterpret_cast<void (*)(int*)>(::dlsym(probe, "zarnik_unload_probe_report"));
    ASSERT_NE(report, nullptr);
    int ended = -1;
    report(&ended);
    ::dlclose(probe);
    EXPECT_EQ(ended, 1) << "the thread ended only after the unload was over";
}

} // namespace
