// The Win32 stand-ins: registry, files and attributes, temporary names, processes, threads,
// events and locks, tick count, folder change notification, window handles and message queues,
// timers and fault translation, each on its Linux part.
//
// May use: nothing
#pragma once
