// The library's load hook. It is built into liborbel.so only (never into test programs that link
// the provider's code), so start-up runs once, for the library itself.
#include "platform/win/module.h"
#include "provider/core/orbel_app.h"
#include "provider/provider.h"
#include "provider/session/project_record.h"

namespace {

COrbelApp theApp;

// Start-up reads only constant-initialised state, so it may run before or after the library's
// other static initialisers.
__attribute__((constructor)) void OrbelLibraryLoaded() {
    AssembleOrbel();
    theApp.InitInstance(win::ModuleOfAddress(reinterpret_cast<const void*>(&OrbelLibraryLoaded)));
}

// At unload, before any of the library's static objects is destroyed (their destructors run after
// the functions marked so): a thread that still ran, such as the monitor worker finishing the
// question it showed after the last session went, would otherwise use them as they go.
__attribute__((destructor)) void OrbelLibraryUnloading() {
    StopSessionThreads();
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// GCC 12's LeakSanitizer takes a thread's block of a loaded library that starts 16 bytes into a
// page for an old glibc layout and reads a size from before it, which crashes its exit scan. A
// 64-byte alignment of the library's thread data keeps every such block off that offset.
[[gnu::used]] alignas(64) static thread_local char threadDataAlignment;
#endif
