// The session part: the connection to the client component and the session's lifetime, the
// client calls and records every higher part shares (client calls, URL text and URL normalising,
// info records), the on-line state and its background check, project records and call brackets,
// the session cache and status fetch, status flags and the event queue, the folder watcher and
// change queues, the monitor worker, the check-out list, listings, working-copy preparation,
// roots and externals, and path canonicalization.
//
// May use: platform components provider/core
#pragma once

// Installs the session part's hooks in the core (its shared-table resets, the known-path rename,
// the session-value lookup, the working-copy turns). Once per process, before the first session is made.
void InstallSessionPart();
