// The provider's test exports: test mode, the in-memory settings and the shared tables.
#include "provider/core/counted_lock.h"
#include "provider/core/process_state.h"
#include "provider/core/settings.h"

#include "scc/scc.h"

#include <cstring>

namespace {

// Puts the provider into test mode and lets a caller apply or clear its in-memory settings.
// Results are plain integers, 1 for done and 0 for refused, rather than SCC codes.
constexpr const char kTestVersionText[TEST_VERSION_TEXT_SIZE] = "SVN 1.3";

} // namespace

extern "C" {

SCC_EXPORT int TestSetTestMode(LPSTR lpVersion) {
    // Copies the whole padded array, so the caller's buffer needs TEST_VERSION_TEXT_SIZE bytes,
    // not just the text's length.
    if (lpVersion != nullptr)
        std::memcpy(lpVersion, kTestVersionText, sizeof kTestVersionText);
    TestMode = 1;
    return 1;
}

SCC_EXPORT int TestSetOptions(int nCount, LPCSTR* lpPaths, LPCSTR* lpValues, const int* pnOperations) {
    // Nothing to apply counts as success, even with null arrays.
    if (nCount <= 0)
        return 1;
    if (lpPaths == nullptr || lpValues == nullptr || pnOperations == nullptr)
        return 0;
    try {
        for (int i = 0; i < nCount; ++i) {
            // The entries before a refused one stay applied.
            if (lpPaths[i] == nullptr || !ApplyTestSetting(pnOperations[i], lpPaths[i], lpValues[i]))
                return 0;
        }
    } catch (...) {
        return 0;
    }
    return 1;
}

SCC_EXPORT int TestClearGlobSettings(void) {
    try {
        // Held across all the resets, so other holders of ProviderLock see none of them half done.
        CLockHolder hold(ProviderLock);
        LastProjectPath.Empty();
        LastProjectUrl.Empty();
        ClearTestSettings();
        ResetSharedTables();
    } catch (...) {
    }
    return 1;
}

} // extern "C"
