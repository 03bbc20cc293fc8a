/*
 * Reads and writes text settings addressed by slash paths, in the current user's registry or, in
 * test mode, in a map in memory. SplitSettingPath turns a path into key and value name for the
 * registry, while the map is keyed by the whole path. ReadSetting can write, as it stores the
 * caller's default through WriteSetting, whereas PeekSetting stores nothing. ReadLegacySetting
 * goes to the registry in either mode.
 */
#include "provider/core/settings.h"

#include "platform/win/registry.h"
#include "provider/core/process_state.h"

#include <algorithm>
#include <string>
#include <map>
#include <mutex>
#include <vector>

namespace {

// The in-memory settings, compared byte for byte. Test exports write them while the environment's
// threads may read them, so a lock guards the map.
std::mutex& TestSettingsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<CStr, CStr>& TestSettings() {
    static std::map<CStr, CStr> settings;
    return settings;
}

} // namespace

// "/SVN/CHECKOUTREADONLY" gives the sections "/SVN", hence the key SettingsRoot\SVN and the value
// name CHECKOUTREADONLY. A path without a slash is a value name directly under SettingsRoot.
void SplitSettingPath(const char* path, CStr& key, CStr& valueName) {
    CStr text(path);
    int last = text.ReverseFind('/');
    CStr sections = last < 0 ? CStr() : text.Left(last);
    valueName = last < 0 ? text : text.Mid(last + 1);
    sections.Replace('/', '\\');
    // The separator is added below, so leading ones go first to keep it from being doubled.
    while (!sections.IsEmpty() && sections[0] == '\\')
        sections.erase(0, 1);
    key = SettingsRoot;
    if (!sections.IsEmpty())
        key += "\\" + sections;
}

bool ReadSetting(const char* path, CStr& value) {
    if (path == nullptr)
        return false;
    if (TestMode)
        return FindTestSetting(path, value);

    CStr keyName, valueName;
    SplitSettingPath(path, keyName, valueName);

    win::UniqueKey key;
    if (win::RegOpenKeyExA(HKEY_CURRENT_USER, keyName.c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    // With a null buffer this query only asks for the size.
    if (win::RegQueryValueExA(key.Get(), valueName.c_str(), nullptr, nullptr, nullptr, &size) !=
        ERROR_SUCCESS) {
        // The key exists but the value does not: this call's default becomes the stored one.
        key.Close();
        // WriteSetting opens the key again with write access, as this handle was opened for
        // reading. The answer is still false, and value keeps the default.
        WriteSetting(path, value);
        return false;
    }
    // Registry strings need not end in a null, so there is one byte more than the stored size, and
    // the terminator is written after the data read: 4 bytes of data get it at index 4.
    std::vector<char> buffer(static_cast<size_t>(size) + 1, '\0');
    DWORD read = size;
    if (win::RegQueryValueExA(key.Get(), valueName.c_str(), nullptr, nullptr,
                              reinterpret_cast<BYTE*>(buffer.data()), &read) != ERROR_SUCCESS)
        return false;
    buffer[std::min(read, size)] = '\0';
    CStr text(buffer.data());
    // An empty stored text counts as not found, so the caller's default stays in value.
    if (text.IsEmpty())
        return false;
    value = text;
    return true;
}

bool PeekSetting(const char* path, CStr& value) {
    if (path == nullptr)
        return false;
    CStr text;
    if (TestMode) {
        // Unlike ReadSetting in test mode, an empty stored value is not reported as found.
        if (!FindTestSetting(path, text) || text.IsEmpty())
            return false;
        value = text;
        return true;
    }
    CStr keyName, valueName;
    SplitSettingPath(path, keyName, valueName);
    // Used here as a plain registry read: the key passed is the store's own, not the older one.
    text = ReadLegacySetting(keyName.c_str(), valueName.c_str());
    if (text.IsEmpty())
        return false;
    value = text;
    return true;
}

std::string ReadStoredOrLegacy(const char* path, const char* legacySubKey, const char* valueName) {
    CStr stored;
    if (PeekSetting(path, stored))
        return stored;
    return ReadLegacySetting(legacySubKey, valueName);
}

bool WriteSetting(const char* path, const CStr& value) {
    if (path == nullptr)
        return false;
    if (TestMode)
        return ApplyTestSetting(static_cast<int>(TestSettingOp::Set), path, value.c_str());

    CStr keyName, valueName;
    SplitSettingPath(path, keyName, valueName);
    win::UniqueKey key;
    if (win::RegCreateKeyExA(HKEY_CURRENT_USER, keyName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, key.Out(), nullptr) != ERROR_SUCCESS)
        return false;
    // The size of a REG_SZ value includes its terminating null, so "ON" is stored as 3 bytes.
    return win::RegSetValueExA(key.Get(), valueName.c_str(), 0, REG_SZ,
                               reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

// The list operations keep items that each end in ";": appending "a" and "b" gives "a;b;", and
// removing "a" then leaves "b;".
bool ApplyTestSetting(int operation, const char* path, const char* value) {
    const CStr key(path);
    const CStr text(value);
    std::lock_guard<std::mutex> hold(TestSettingsMutex());
    auto& settings = TestSettings();
    switch (static_cast<TestSettingOp>(operation)) {
    case TestSettingOp::Set:
        settings[key] = text;
        return true;
    case TestSettingOp::Erase:
        settings.erase(key);
        return true;
    case TestSettingOp::Append:
        settings[key] += text + ";";
        return true;
    case TestSettingOp::Remove: {
        auto entry = settings.find(key);
        if (entry == settings.end())
            return true;
        int at = entry->second.Find(text.c_str());
        // An empty item must stop here, because the erase below takes one character more than the
        // item's length and would cut into another item.
        if (at < 0 || text.IsEmpty())
            return true;
        // The item and the one character after it, its ";".
        entry->second.erase(static_cast<size_t>(at), text.size() + 1);
        // A list that has lost its last item is dropped, so FindTestSetting then reports it as
        // missing instead of empty.
        if (entry->second.IsEmpty())
            settings.erase(entry);
        return true;
    }
    }
    return false;
}

bool FindTestSetting(const char* path, CStr& value) {
    std::lock_guard<std::mutex> hold(TestSettingsMutex());
    auto entry = TestSettings().find(CStr(path));
    if (entry == TestSettings().end())
        return false;
    // Copied while the lock is held, since another thread may change or erase the entry
    // afterwards.
    value = entry->second;
    return true;
}

void ClearTestSettings() {
    std::lock_guard<std::mutex> hold(TestSettingsMutex());
    TestSettings().clear();
}

std::string ReadLegacySetting(const char* subKey, const char* valueName) {
    win::UniqueKey key;
    if (win::RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
        return std::string();
    // The last byte is not offered to the query and stays zero, so text stored without a
    // terminator still ends. Data longer than 1023 bytes makes the query fail and reads as empty.
    std::vector<char> buffer(1024, '\0');
    DWORD size = static_cast<DWORD>(buffer.size() - 1);
    LONG status = win::RegQueryValueExA(key.Get(), valueName, nullptr, nullptr,
                                        reinterpret_cast<BYTE*>(buffer.data()), &size);
    if (status != ERROR_SUCCESS)
        return std::string();
    return std::string(buffer.data());
}
