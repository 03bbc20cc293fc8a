// The walk of a folder tree that finds its working-copy folders, gives each a mode by the folder
// rules (the rule file ".zarnikprops" and the folder property "zarnik:tillet"), and records the
// state of every file of the folders that are monitored. It never changes a file.
#pragma once

#include "monitor/wc_records.h"
#include "platform/win/types.h"

#include <map>
#include <string>

namespace tillet {

enum FolderMode : unsigned char {
    CheckTree = 0,   // files monitored, here and in every working-copy folder below
    CheckFolder = 1, // files of this folder monitored
    SkipTree = 2,    // nothing monitored here or below
    SkipFolder = 3,  // files of this folder not monitored
};

// Full file path to state.
using FileStates = std::map<std::string, std::string>;
// Working-copy folder (ending in "/") to its mode.
using FolderModes = std::map<std::string, FolderMode>;

// What a scan needs beyond its maps: the stop request it looks at as it goes, and the records of
// the working copies it meets.
class ScanContext {
public:
    ScanContext(HANDLE stopEvent, WcRecordsCache& records) : stop_(stopEvent), records_(records) {}
    // Whether the stop event has been signalled; once seen, it stays seen (the event resets itself
    // when a wait takes it).
    bool StopRequested();
    WcRecordsCache& Records() { return records_; }

private:
    HANDLE stop_;
    WcRecordsCache& records_;
    bool stopped_ = false;
};

// Scans `folder` (ending in "/") and everything below it; symbolic links are never entered.
// inherited: the folder lies below a check-tree rule. False when the stop request ended the scan
// before its end (the maps then hold what was found so far).
bool ScanFolder(ScanContext& context, const std::string& folder, FileStates& states, FolderModes& modes,
                bool inherited);

} // namespace tillet
