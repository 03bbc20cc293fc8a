// Starting with the session: an XDG autostart entry (~/.config/autostart/ZarnikTillet.desktop)
// holds what the start-up value held. Its states: no entry (the value is missing), an entry that
// starts the program (the value is the program's path), an entry that exists but is disabled
// (the value is present and empty).
#pragma once

#include <string>

namespace tillet {

// The entry's file: $XDG_CONFIG_HOME/autostart/ZarnikTillet.desktop (~/.config when unset).
std::string AutostartEntryPath();

// The value: the program's path, or "" for a disabled entry; false when there is no entry or it
// cannot be read (`value` is then left as it was).
bool ReadStartupValue(std::string& value);

// Writes the entry: one that starts `value` (quoted for the Exec line), or a disabled one for "".
// False when it cannot be written or the path cannot stand in an entry (a line break).
bool WriteStartupValue(const std::string& value);

// The Exec line's argument for a path: in double quotes, with the characters that quoting
// reserves escaped, "%" doubled, and then the backslashes of the file's string escaping doubled.
std::string QuoteExecArgument(const std::string& path);
// The reverse for a line this program wrote; empty when it is not one.
std::string UnquoteExecArgument(const std::string& exec);

} // namespace tillet
