// The settings store. A setting is addressed by a path such as "/SVN/CHECKOUTREADONLY": the sections
// name a sub-key of SettingsRoot under the current user, the last part the string value. In test
// mode the values live in memory instead and nothing is written to the registry.
#pragma once

#include "provider/core/cstr.h"

#include <string>

// value holds the default on entry. True when a stored, non-empty value was found (in test mode:
// any stored value, even empty), which then replaces it. When the value's key exists but the value
// does not, the default is stored there; a read never creates a key.
bool ReadSetting(const char* path, CStr& value);

// True when the value was stored; the key is created as needed.
bool WriteSetting(const char* path, const CStr& value);

// The stored value of a setting without storing the default when it is missing: true when a
// non-empty value was found, which then replaces value.
bool PeekSetting(const char* path, CStr& value);

// A value that the options pages write through the store (path) and that older readers looked for
// under the older key (legacySubKey below the current user, valueName): the store's value when it
// holds one, else the older key's; empty when neither has one.
std::string ReadStoredOrLegacy(const char* path, const char* legacySubKey, const char* valueName);

// A string value read directly from the registry below the current user (not through the store,
// whatever the mode: these values live under the older key, LegacySettingsRoot). Empty when the
// key or value is missing.
std::string ReadLegacySetting(const char* subKey, const char* valueName);

// The registry key (below the current user) and value name of a setting path.
void SplitSettingPath(const char* path, CStr& key, CStr& valueName);

// The in-memory settings of test mode.
enum class TestSettingOp { Set = 0, Erase = 1, Append = 2, Remove = 3 };
// False for an operation number that is none of the above.
bool ApplyTestSetting(int operation, const char* path, const char* value);
bool FindTestSetting(const char* path, CStr& value);
void ClearTestSettings();
