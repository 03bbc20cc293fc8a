/*
 * Keeps the installed session makers behind a mutex and forwards each creation request to the
 * matching one. A request works on its own copy of the table, and a missing maker gives false or
 * null.
 */
#include "provider/core/context_factory.h"

#include "provider/core/orbel_cvs.h"

#include <mutex>

namespace {

std::mutex MakersMutex;
ContextMakers Installed;

// Returns a copy so that the mutex is free again before a maker runs; a maker may then call back
// into these functions without blocking on it.
ContextMakers Current() {
    std::lock_guard hold(MakersMutex);
    return Installed;
}

} // namespace

void InstallContextMakers(const ContextMakers& makers) {
    std::lock_guard hold(MakersMutex);
    Installed = makers;
}

bool CreateProviderContext(IKwScc** out, HWND window) {
    if (out == nullptr)
        return false;
    ContextMakers makers = Current();
    return makers.MakeContext != nullptr && makers.MakeContext(out, window);
}

bool CreateContextWithOutput(IKwSccOut* output, IKwScc** out) {
    if (out == nullptr)
        return false;
    ContextMakers makers = Current();
    return makers.MakeContextWithOutput != nullptr && makers.MakeContextWithOutput(output, out);
}

std::unique_ptr<COrbelCvs> CreateBareSession() {
    ContextMakers makers = Current();
    return makers.MakeBareSession != nullptr ? makers.MakeBareSession() : nullptr;
}
