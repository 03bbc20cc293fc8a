// ReadDirectoryChangesW and its records, on DirectoryChangeWatcher.
//
// A folder opened for change listing is a handle (OpenDirectoryChangeHandle: what CreateFileA
// gives for a folder opened with FILE_LIST_DIRECTORY and FILE_FLAG_BACKUP_SEMANTICS). The first
// ReadDirectoryChangesW on it starts the watching, with that call's filter, subtree flag and
// buffer size; changes are then kept between calls until the next one collects them, and a
// batch that does not fit the buffer is reported as an overflow (TRUE with no bytes, last error
// ERROR_NOTIFY_ENUM_DIR): the caller rescans. Overlapped calls complete through the OVERLAPPED's
// event; GetOverlappedResult and CancelIo (overlapped.h) take their results or cancel them.
#pragma once

#include "platform/win/dirwatch.h"
#include "platform/win/overlapped.h"
#include "platform/win/types.h"

#include <string>
#include <vector>

// One record of a change buffer. Records are DWORD-aligned; NextEntryOffset is 0 for the last.
// FileName is UTF-16 without terminator, FileNameLength its length in bytes.
typedef struct _FILE_NOTIFY_INFORMATION {
    DWORD NextEntryOffset;
    DWORD Action;
    DWORD FileNameLength;
    char16_t FileName[1];
} FILE_NOTIFY_INFORMATION, *PFILE_NOTIFY_INFORMATION;

typedef void (*LPOVERLAPPED_COMPLETION_ROUTINE)(DWORD errorCode, DWORD bytesTransferred,
                                                LPOVERLAPPED overlapped);

namespace win {

// INVALID_HANDLE_VALUE with the last error set when `path` is not an existing folder. Writes inside
// folders named writesUnwatchedIn are not watched (DirectoryChangeWatcher::Open).
HANDLE OpenDirectoryChangeHandle(LPCSTR path, LPCSTR writesUnwatchedIn = nullptr);

// Synchronous without `overlapped`: blocks until changes arrive (or CancelIo from another
// thread: FALSE, ERROR_OPERATION_ABORTED). With it: TRUE at once, the request completes later.
// One request at a time per handle; completion routines are not supported. When the watched
// folder itself is removed, the pending request fails with ERROR_ACCESS_DENIED and so does every
// later call; when a folder that appeared could not be watched (the user's watch limit), it fails
// with ERROR_NOT_ENOUGH_QUOTA and watching goes on.
BOOL ReadDirectoryChangesW(HANDLE directory, LPVOID buffer, DWORD bufferLength, BOOL watchSubtree,
                           DWORD notifyFilter, LPDWORD bytesReturned, LPOVERLAPPED overlapped,
                           LPOVERLAPPED_COMPLETION_ROUTINE completionRoutine);

// Every record of a filled buffer, in order; stops at a record that does not lie inside `bytes`.
std::vector<DirectoryChange> ParseNotifyBuffer(const void* buffer, DWORD bytes);

// Writes the changes as records into a DWORD-aligned buffer; the bytes used, or 0 when they do
// not all fit (or there are none).
DWORD FillNotifyBuffer(const std::vector<DirectoryChange>& changes, void* buffer, DWORD length);

} // namespace win
