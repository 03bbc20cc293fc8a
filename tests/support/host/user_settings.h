// Settings written where the provider reads them outside test mode: string values under the
// current user's key of the sandbox's registry, as the options pages store them.
#pragma once

#include "platform/win/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace providertest {

inline void WriteUserValue(const std::string& key, const char* name, const char* value) {
    HKEY handle = nullptr;
    ASSERT_EQ(win::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                   &handle, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(win::RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                  static_cast<DWORD>(std::strlen(value) + 1)),
              ERROR_SUCCESS);
    win::RegCloseKey(handle);
}

// A provider setting such as "/SVN/ASKMESSAGE": section "SVN", name "ASKMESSAGE".
inline void WriteSetting(const char* section, const char* name, const char* value) {
    WriteUserValue(std::string("Software\\Zarnik Software\\Halvyn64\\") + section, name, value);
}

} // namespace providertest
