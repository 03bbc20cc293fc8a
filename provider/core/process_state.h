// The provider's process-wide state: one instance per loaded library, made when it is loaded and
// destroyed when it is unloaded. Each value says what guards it.
#pragma once

#include "platform/win/types.h"
#include "platform/win/unique_handle.h"
#include "provider/core/advanced_get_options.h"
#include "provider/core/counted_lock.h"
#include "provider/core/cstr.h"

#include <atomic>
#include <cstdint>

// Guards every shared table of the provider. Taken before OnlineCheckLock when both are held.
extern CCountedLock ProviderLock;
// Guards the start and stop of the background on-line check and LiveContextCount.
extern CCountedLock OnlineCheckLock;
// Guards the start of the progress dialog's thread.
extern CCountedLock ProgressThreadLock;

// ".svn", or "_svn" when start-up found NET_NET "1"; fixed after start-up.
extern const char* AdminDirName;
// The current user's key that holds the settings.
inline constexpr const char* SettingsRoot = "Software\\Zarnik Software\\Halvyn64";
// The older key with the language, NET_NET, AUTOONLINE and the known lists.
inline constexpr const char* LegacySettingsRoot = "Software\\Zarnik Software\\Halvyn";
// What CSessionValue::AsString gives for a value that holds no text.
extern const CStr EmptySessionText;

// The text of the last failure. Workers on any thread write it, so it is reached only through
// these two, which hold a lock of their own.
void SetLastErrorText(const CStr& text);
CStr GetLastErrorText();

// Flags written without a lock by the exports and read by any thread: atomic, so that no reader
// sees a torn or stale value.
extern std::atomic<int32_t> TestMode;
extern std::atomic<int32_t> InBatch;
extern std::atomic<int32_t> BatchEnded;

// Caller flags, set from the caller's name by SccInitialize.
extern std::atomic<int32_t> CallerIsPowerBuilder;
extern std::atomic<int32_t> CallerIsVisualBasic;
extern std::atomic<int32_t> CallerIsAccess;
extern std::atomic<int32_t> CallerIsPlsqlDev;
extern std::atomic<int32_t> PlsqlDevListRules;
extern std::atomic<int32_t> CallerIsSlickEditOrLabView;
extern std::atomic<int32_t> CallerIsVssProvider;

// The library's own module; fixed after start-up.
extern HMODULE ModuleHandle;
// The first five characters of the language chosen in the settings (nothing reads it yet).
extern char LanguageCode[8];

// Under ProviderLock.
extern CStr LastAuxProjPath;
extern CStr ProcessUserName;
extern CStr LastProjectPath;
extern CStr LastProjectUrl;
extern CAdvancedGetOptions RememberedOpenOptions;
extern bool RememberedOptionsPresent;
extern DWORD RememberedOptionsTick;
extern win::UniqueHandle MonitorWorkerThread;

// Handed to the environment by SccGetCommandOptions and read back by SccGet; no lock.
extern CAdvancedGetOptions SharedGetOptions;

// Under OnlineCheckLock.
extern win::UniqueHandle OnlineCheckThread;
extern win::UniqueHandle OnlineCheckStopEvent;
extern win::UniqueHandle OnlineCheckStoppedEvent;
extern int32_t LiveContextCount;

// The shared tables of the session parts (projects and their caches, path sets and queues, module
// cache, read-only restore map) are emptied together by TestClearGlobSettings and when the last
// session goes. Each part that owns such a table registers how to empty it, once, from its
// Install*Part function (provider/core/core.h); ResetSharedTables runs them in the order of registration. The
// caller holds ProviderLock.
void RegisterSharedTableReset(void (*reset)());
void ResetSharedTables();
