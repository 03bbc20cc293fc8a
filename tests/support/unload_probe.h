// Loads a probe library, hands its report function an int, unloads it: the probe stops a thread of
// its own while it is unloaded, the program loader's lock held, and writes what came of the wait.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace testsupport {

// 1 when the probe's thread ended while the library was unloaded, 0 when the wait ran out, -1 when
// the probe was not loaded or had no report function (a failure is added then).
inline int ReportOfUnload(const char* library, const char* reportFunction) {
    void* probe = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
    if (probe == nullptr) {
        ADD_FAILURE() << ::dlerror();
        return -1;
    }
    auto report = reinterpret_cast<void (*)(int*)>(::dlsym(probe, reportFunction));
    int ended = -1;
    if (report != nullptr)
        report(&ended);
    else
        ADD_FAILURE() << "no " << reportFunction << " in " << library;
    ::dlclose(probe);
    return ended;
}

} // namespace testsupport
