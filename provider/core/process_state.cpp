/*
 * Holds the values that the sessions and threads of the loaded library share, together with their
 * locks. The last error text sits behind two accessors with a mutex of their own, so reaching it
 * needs none of the provider's locks. Shared tables are emptied through registered callbacks,
 * which lets this code clear tables it knows nothing about.
 */
#include "provider/core/process_state.h"

#include <cassert>
#include <mutex>
#include <vector>

CCountedLock ProviderLock;
CCountedLock OnlineCheckLock;
CCountedLock ProgressThreadLock;

const char* AdminDirName = ".svn";
const CStr EmptySessionText;

namespace {

// Built on first use, so a call made while another file's globals are still being constructed
// finds a ready mutex.
std::mutex& LastErrorMutex() {
    static std::mutex mutex;
    return mutex;
}

CStr& LastErrorStorage() {
    static CStr text;
    return text;
}

std::vector<void (*)()>& SharedTableResets() {
    static std::vector<void (*)()> resets;
    return resets;
}

} // namespace

void SetLastErrorText(const CStr& text) {
    std::lock_guard<std::mutex> hold(LastErrorMutex());
    LastErrorStorage() = text;
}

CStr GetLastErrorText() {
    std::lock_guard<std::mutex> hold(LastErrorMutex());
    // The returned copy is made before hold is destroyed, so it is taken under the mutex.
    return LastErrorStorage();
}

std::atomic<int32_t> TestMode{0};
std::atomic<int32_t> InBatch{0};
std::atomic<int32_t> BatchEnded{0};

std::atomic<int32_t> CallerIsPowerBuilder{0};
std::atomic<int32_t> CallerIsVisualBasic{0};
std::atomic<int32_t> CallerIsAccess{0};
std::atomic<int32_t> CallerIsPlsqlDev{0};
std::atomic<int32_t> PlsqlDevListRules{0};
std::atomic<int32_t> CallerIsSlickEditOrLabView{0};
std::atomic<int32_t> CallerIsVssProvider{0};

HMODULE ModuleHandle = nullptr;
char LanguageCode[8] = {};

CStr LastAuxProjPath;
CStr ProcessUserName;
CStr LastProjectPath;
CStr LastProjectUrl;
CAdvancedGetOptions RememberedOpenOptions;
bool RememberedOptionsPresent = false;
DWORD RememberedOptionsTick = 0;
win::UniqueHandle MonitorWorkerThread;

CAdvancedGetOptions SharedGetOptions;

win::UniqueHandle OnlineCheckThread;
win::UniqueHandle OnlineCheckStopEvent;
win::UniqueHandle OnlineCheckStoppedEvent;
int32_t LiveContextCount = 0;

void RegisterSharedTableReset(void (*reset)()) {
    // Null is dropped here so that ResetSharedTables can call each entry untested. Duplicates are
    // kept: a function registered twice runs twice.
    if (reset != nullptr)
        SharedTableResets().push_back(reset);
}

void ResetSharedTables() {
    assert(ProviderLock.HeldByThisThread());
    for (auto reset : SharedTableResets())
        reset();
}
