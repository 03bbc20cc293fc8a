/*
 * Keeps settings as string values in the registry and copies three of them into the atomic
 * switches that the watcher threads read. A flag's name is expanded to a full path, which is split
 * into key and value name before the registry is touched. WriteFlag changes the registry alone;
 * the switches follow at the next LoadSettingsFlags.
 */
#include "monitor/settings_store.h"

#include "monitor/settings_flags.h"

#include <algorithm>
#include <vector>

namespace tillet {

namespace {

// Splits "\key\path\value" into the key and the value name; false when there is no "\".
bool SplitValuePath(std::string path, std::string& key, std::string& name) {
    std::replace(path.begin(), path.end(), '/', '\\');
    if (!path.empty() && path.front() == '\\')
        path.erase(0, 1);
    // Searched after the leading separator is gone, so "\Software\A\B" gives key "Software\A" and
    // name "B", while "\B" has no separator left and fails.
    size_t last = path.rfind('\\');
    if (last == std::string::npos)
        return false;
    key = path.substr(0, last);
    name = path.substr(last + 1);
    return true;
}

} // namespace

bool RegWriteString(HKEY root, const std::string& path, const std::string& text) {
    std::string key, name;
    if (path.empty() || !SplitValuePath(path, key, name))
        return false;
    win::UniqueKey opened;
    if (win::RegCreateKeyExA(root, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                             opened.Out(), nullptr) != ERROR_SUCCESS)
        return false;
    win::RegSetValueExA(opened.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1));
    return true;
}

bool RegReadString(HKEY root, const std::string& path, std::string& text) {
    std::string key, name;
    if (path.empty() || !SplitValuePath(path, key, name))
        return false;
    win::UniqueKey opened;
    if (win::RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, opened.Out()) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    if (win::RegQueryValueExA(opened.Get(), name.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS)
        return false;
    // The spare byte keeps the buffer non-empty and zero-ended even for a value of size 0.
    std::vector<BYTE> data(size + 1, 0);
    DWORD type = 0;
    if (win::RegQueryValueExA(opened.Get(), name.c_str(), nullptr, &type, data.data(), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    // Reached only after every check has passed, so a failed read leaves the caller's preset
    // intact.
    text.assign(reinterpret_cast<const char*>(data.data()), size);
    // The stored terminating zero is no part of the text.
    if (size_t zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    return true;
}

std::string SettingPath(const char* name) {
    return std::string("\\Software\\Zarnik Software\\ZarnikTillet\\") + name;
}

bool ReadFlag(const char* name, bool defaultValue) {
    std::string value = defaultValue ? "1" : "0";
    // The result can be ignored: on failure `value` still holds the default. A stored string other
    // than "1" reads as off, even where the default is on.
    RegReadString(HKEY_CURRENT_USER, SettingPath(name), value);
    return value == "1";
}

void WriteFlag(const char* name, bool on) {
    RegWriteString(HKEY_CURRENT_USER, SettingPath(name), on ? "1" : "0");
}

// Each switch is stored separately, so a watcher reading meanwhile may see new and old values
// mixed.
void LoadSettingsFlags() {
    SettingsFlags().InversLogic = ReadFlag("InversLogic", false);
    SettingsFlags().CheckSVN = ReadFlag("CheckSVN", true);
    SettingsFlags().CheckCVS = ReadFlag("CheckCVS", true);
}

} // namespace tillet
