// The hive files on disk: where they are, reading one under its lock, and
// changing one atomically. Not thread-safe by itself: the registry calls
// serialise on their mutex before they come here.
#pragma once

#include "platform/win/registry_hive.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace win::regfile {

// ZARNIK_REGISTRY_DIR, else $XDG_CONFIG_HOME/zarnik-registry (an absolute
// XDG_CONFIG_HOME only), else ~/.config/zarnik-registry; empty when there is
// no home either.
std::string RegistryFolder();

// "<folder>/<hiveName>.reg", or empty with no folder.
std::string HivePath(std::string_view hiveName);

using Tree = std::shared_ptr<const Key>;

// The hive as it is on disk now, read under a shared lock. A missing folder
// or file is an empty hive, and nothing is created for it.
LONG ReadHive(std::string_view hiveName, Tree& out);

// Applies change to the hive under an exclusive lock: the hive is read
// afresh, changed, and written back when change succeeds and says it changed
// something. The folder is created as needed.
using Change = std::function<LONG(Key& root, bool& changed)>;
LONG ModifyHive(std::string_view hiveName, const Change& change);

// Tells people about a problem with a hive file: written to stderr the first
// time that text comes up.
void ReportProblem(const std::string& text);

} // namespace win::regfile
