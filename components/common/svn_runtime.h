// libsvn's process-wide start: APR, the DSO and UTF-8 set-ups, the file-system and
// repository-access layers, and the malfunction handler that turns libsvn's internal
// assertions into errors instead of aborting the process. Done once, on first use.
#pragma once

#include <apr_pools.h>

#include <string>

namespace components {

// Starts libsvn when it has not been started; false (with the reason) when it cannot be.
// Safe from any thread.
bool EnsureSvnStarted(std::string* why);

// A pool that lives as long as the process (for libsvn's process-wide state).
apr_pool_t* ProcessPool();

// Every operation that may read working copies calls this first: from then on the
// administrative folder name is fixed for the process.
void NoteSvnUse();

// Sets the administrative folder name for the whole process: ".svn" or "_svn", and only while
// no operation has run yet (or when it is the name already in use). False with the reason
// otherwise.
bool SetAdminDirName(const std::string& name, std::string* why);

} // namespace components
