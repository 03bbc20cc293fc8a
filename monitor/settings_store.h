// The program's settings in the registry: string values addressed by one path ("\key\...\value")
// under a root key. A flag is on exactly when its value is "1", and is written as "1" or "0".
#pragma once

#include "platform/win/registry.h"

#include <string>

namespace tillet {

// Writes the text as a string value; false for a path without a value name or a key that cannot
// be opened or made. A failure of the store itself is not reported.
bool RegWriteString(HKEY root, const std::string& path, const std::string& text);
// Reads a string value into `text`; false (and `text` left as the caller preset it) when the key
// or value is missing or not a string.
bool RegReadString(HKEY root, const std::string& path, std::string& text);

// "\Software\Zarnik Software\ZarnikTillet\<name>".
std::string SettingPath(const char* name);

bool ReadFlag(const char* name, bool defaultValue);
void WriteFlag(const char* name, bool on);

// "InversLogic", "CheckSVN" and "CheckCVS" into the shared switches, with their defaults.
void LoadSettingsFlags();

} // namespace tillet
