// The watcher of one monitored root, run on a thread of its own: it learns the states of the
// root's files and the modes of its folders (from the cache, or by a full scan), then watches the
// tree. When an entries file or a working-copy database of a monitored folder has been written
// and the tree has been quiet for a second, it reads the entries again and makes read-only every
// file whose state changed (taking a Subversion file off the check-out list; a file on the list
// whose text holds the person's own changes keeps both) and every new file whose state is not
// "0". A root inside a working copy has that working copy's database watched too, above the tree;
// of it, only the files of the root's tree are handled. A root reached through a symbolic link is
// handled as the folder the link reaches.
#pragma once

#include "platform/win/types.h"

#include <string>

namespace tillet {

// The thread's body: runs until `stopEvent` (auto-reset) is signalled, then saves the root's cache
// and returns 0. `root` ends in "/". Initialises COM for the thread itself.
DWORD MonitorThread(const std::string& root, HANDLE stopEvent);

} // namespace tillet
