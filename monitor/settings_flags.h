// The three switches of the settings that the watchers read while the settings window may change
// them; each is one byte, written whole.
#pragma once

#include <atomic>

namespace tillet {

struct SettingsFlagSet {
    // Folders that no rule names are not monitored.
    std::atomic<bool> InversLogic{false};
    // Subversion working copies are monitored.
    std::atomic<bool> CheckSVN{true};
    // CVS working copies are monitored.
    std::atomic<bool> CheckCVS{true};
};

SettingsFlagSet& SettingsFlags();

} // namespace tillet
