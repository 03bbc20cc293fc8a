/*
 * Serves Win32-shaped change reads from a DirectoryChangeWatcher. A handle carries one request at
 * a time: a synchronous read runs on the calling thread, an overlapped one on the handle's worker
 * thread, and both go through RunRead and then Complete. One mutex guards the request and is let
 * go while the watcher blocks; one condition variable announces new requests as well as finished
 * ones. Results travel as a chain of records that FillNotifyBuffer writes and ParseNotifyBuffer
 * reads back.
 */
#include "platform/win/dirwatch_win32.h"

#include "platform/win/dirwatch_text.h"
#include "platform/win/error.h"
#include "platform/win/sync.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

namespace win {

namespace {

// The fields before the name are reached by literal offsets 0, 4 and 8, so the layout has to stay
// fixed.
constexpr DWORD kNameOffset = offsetof(FILE_NOTIFY_INFORMATION, FileName);
static_assert(kNameOffset == 12, "FILE_NOTIFY_INFORMATION must keep the Windows layout");

// memcpy makes no demand on the alignment or type of the caller's memory.
void StoreDword(unsigned char* at, DWORD value) {
    std::memcpy(at, &value, sizeof value);
}

DWORD LoadDword(const unsigned char* at) {
    DWORD value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// A folder opened for change listing. The watcher starts with the first read; overlapped reads
// run on a thread of the handle's own, which is joined when the handle is destroyed.
class DirectoryChangeHandle final : public OverlappedIoObject {
public:
    DirectoryChangeHandle(std::string path, std::string writesUnwatchedIn)
        : path_(std::move(path)), writesUnwatchedIn_(std::move(writesUnwatchedIn)) {}
    ~DirectoryChangeHandle() override;

    BOOL Read(LPVOID buffer, DWORD length, BOOL subtree, DWORD filter, LPDWORD bytesReturned,
              LPOVERLAPPED overlapped);
    BOOL GetOverlappedResult(LPOVERLAPPED overlapped, LPDWORD bytesTransferred, BOOL wait) override;
    BOOL CancelIo() override;

private:
    struct Request {
        // Lets CancelIo tell the request it cancelled from a later one that has taken its place.
        unsigned long serial = 0;
        LPVOID buffer = nullptr;
        DWORD length = 0;
        LPOVERLAPPED overlapped = nullptr;
        bool running = false;
        // Set under the lock before the watcher is woken; RunRead looks at it to decide whether a
        // Cancelled batch belongs to this request.
        bool cancel = false;
    };
    struct Outcome {
        DWORD error = ERROR_SUCCESS;
        DWORD bytes = 0;
    };

    DirectoryChangeBatch RunRead(std::unique_lock<std::mutex>& lock);
    Outcome Complete(const DirectoryChangeBatch& batch);
    void WorkerLoop();

    const std::string path_;
    const std::string writesUnwatchedIn_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // Opened by the first Read and kept until the handle goes, so changes between two reads are
    // not lost. The filter, subtree choice and batch size of that first call stay in force for
    // later ones.
    std::unique_ptr<DirectoryChangeWatcher> watcher_;
    std::optional<Request> active_;
    unsigned long nextSerial_ = 1;
    // Once set, later reads fail at once with ERROR_ACCESS_DENIED.
    bool rootGone_ = false;
    bool shutdown_ = false;
    std::thread worker_;
};

DirectoryChangeHandle::~DirectoryChangeHandle() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // Both flags are set before CancelRead, so a worker that wakes with Cancelled finds a
        // reason to stop instead of reading again.
        shutdown_ = true;
        if (active_)
            active_->cancel = true;
        if (watcher_)
            watcher_->CancelRead();
    }
    // The worker needs the mutex to finish its request, so the lock must be gone before the join.
    changed_.notify_all();
    if (worker_.joinable())
        worker_.join();
}

// Reads for the active request until it has a result of its own: a cancel meant for an earlier
// request that had already completed is passed over.
DirectoryChangeBatch DirectoryChangeHandle::RunRead(std::unique_lock<std::mutex>& lock) {
    // The pointer stays good without the lock: watcher_ is never replaced once it is set.
    DirectoryChangeWatcher* watcher = watcher_.get();
    for (;;) {
        lock.unlock();
        DirectoryChangeBatch batch = watcher->Read(INFINITE);
        lock.lock();
        // If changes arrive just before a cancel, the request ends with them and the unused cancel
        // wakes the next request's read. That request's own flag is false, so it waits again.
        if (batch.Status == DirectoryWatchStatus::Cancelled && !active_->cancel && !shutdown_)
            continue;
        return batch;
    }
}

// Called under the lock: writes the result into the caller's buffer and OVERLAPPED, sets the
// event and ends the request.
DirectoryChangeHandle::Outcome DirectoryChangeHandle::Complete(const DirectoryChangeBatch& batch) {
    Outcome outcome;
    switch (batch.Status) {
    case DirectoryWatchStatus::Changes:
        outcome.bytes = FillNotifyBuffer(batch.Changes, active_->buffer, active_->length);
        // A Changes batch has at least one record, so zero bytes means it did not fit. This can
        // happen when a later read brings a smaller buffer than the first one did. The batch is
        // dropped and the caller has to rescan.
        if (outcome.bytes == 0)
            outcome.error = ERROR_NOTIFY_ENUM_DIR;
        break;
    case DirectoryWatchStatus::Overflow:
        outcome.error = ERROR_NOTIFY_ENUM_DIR;
        break;
    case DirectoryWatchStatus::RootGone:
        rootGone_ = true;
        outcome.error = ERROR_ACCESS_DENIED;
        break;
    case DirectoryWatchStatus::WatchesMissing:
        outcome.error = ERROR_NOT_ENOUGH_QUOTA;
        break;
    default:
        outcome.error = ERROR_OPERATION_ABORTED;
        break;
    }
    if (LPOVERLAPPED overlapped = active_->overlapped) {
        // The count and status are stored before the event is set, so a thread woken by the event
        // finds both. Complete does not touch the OVERLAPPED after that.
        overlapped->InternalHigh = outcome.bytes;
        overlapped->Internal = outcome.error;
        if (overlapped->hEvent)
            SetEvent(overlapped->hEvent);
    }
    active_.reset();
    // Wakes CancelIo and GetOverlappedResult, which wait on the same condition variable as the
    // worker; hence notify_all.
    changed_.notify_all();
    return outcome;
}

void DirectoryChangeHandle::WorkerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Synchronous requests have no OVERLAPPED and are left to their calling thread.
        changed_.wait(lock,
                      [&] { return shutdown_ || (active_ && active_->overlapped && !active_->running); });
        // On shutdown a request still waiting is run once more: the pending cancel ends its read,
        // and Complete gives its OVERLAPPED a final status and sets its event.
        if (shutdown_ && !(active_ && active_->overlapped))
            return;
        active_->running = true;
        DirectoryChangeBatch batch = RunRead(lock);
        Complete(batch);
    }
}

BOOL DirectoryChangeHandle::Read(LPVOID buffer, DWORD length, BOOL subtree, DWORD filter,
                                 LPDWORD bytesReturned, LPOVERLAPPED overlapped) {
    std::unique_lock<std::mutex> lock(mutex_);
    // A second read is refused, not queued, while one is active.
    if (active_ || shutdown_) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (rootGone_) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!watcher_) {
        // On failure watcher_ stays null, so the next read tries to open it again.
        watcher_ = DirectoryChangeWatcher::Open(path_, filter, subtree != FALSE, length, writesUnwatchedIn_);
        if (!watcher_)
            return FALSE; // the last error is set
    }
    Request request;
    request.serial = nextSerial_++;
    request.buffer = buffer;
    request.length = length;
    request.overlapped = overlapped;
    active_ = request;

    if (overlapped) {
        // Done under the lock before the worker can take the request; later, it could overwrite a
        // finished result.
        overlapped->Internal = STATUS_PENDING;
        overlapped->InternalHigh = 0;
        // A signal left from an earlier read would otherwise look like this one's completion.
        if (overlapped->hEvent)
            ResetEvent(overlapped->hEvent);
        if (!worker_.joinable())
            worker_ = std::thread([this] { WorkerLoop(); });
        changed_.notify_all();
        return TRUE;
    }

    active_->running = true;
    DirectoryChangeBatch batch = RunRead(lock);
    const Outcome outcome = Complete(batch);
    if (bytesReturned)
        *bytesReturned = outcome.bytes;
    if (outcome.error == ERROR_SUCCESS)
        return TRUE;
    SetLastError(outcome.error);
    // Lost changes count as success with zero bytes, and the last error tells the caller to
    // rescan. A cancel, a vanished root or missing watches return FALSE.
    return outcome.error == ERROR_NOTIFY_ENUM_DIR ? TRUE : FALSE;
}

BOOL DirectoryChangeHandle::GetOverlappedResult(LPOVERLAPPED overlapped, LPDWORD bytesTransferred,
                                                BOOL wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (overlapped->Internal == STATUS_PENDING) {
        const bool ours = active_ && active_->overlapped == overlapped;
        // A pending OVERLAPPED that is not the active request would never be completed here, so
        // waiting on it could go on for ever.
        if (!ours) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        if (!wait) {
            SetLastError(ERROR_IO_INCOMPLETE);
            return FALSE;
        }
        // Waits on the status, not on active_, because another read may have begun by the time
        // this thread wakes.
        changed_.wait(lock, [&] { return overlapped->Internal != STATUS_PENDING; });
    }
    *bytesTransferred = static_cast<DWORD>(overlapped->InternalHigh);
    const DWORD error = static_cast<DWORD>(overlapped->Internal);
    if (error == ERROR_SUCCESS)
        return TRUE;
    SetLastError(error);
    return error == ERROR_NOTIFY_ENUM_DIR ? TRUE : FALSE;
}

BOOL DirectoryChangeHandle::CancelIo() {
    std::unique_lock<std::mutex> lock(mutex_);
    // With no request there is nothing to wake, and no cancel is left behind for the next read.
    if (!active_)
        return TRUE;
    const unsigned long serial = active_->serial;
    active_->cancel = true;
    // An active request implies a watcher, since Read opens it before it sets active_.
    watcher_->CancelRead();
    // Returns once the request has ended, so its buffer is no longer written to. If request 3 ends
    // and request 4 starts before this thread wakes, the differing serial still ends the wait.
    changed_.wait(lock, [&] { return !active_ || active_->serial != serial; });
    return TRUE;
}

} // namespace

// Checks the folder up front but starts no watch: changes made before the first read are not
// reported. stat follows symbolic links, so a link to a folder is accepted.
HANDLE OpenDirectoryChangeHandle(LPCSTR path, LPCSTR writesUnwatchedIn) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string folder = path;
    std::replace(folder.begin(), folder.end(), '\\', '/');
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        SetLastError(errno == ENOENT    ? ERROR_FILE_NOT_FOUND
                     : errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                        : ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return INVALID_HANDLE_VALUE;
    }
    return RegisterHandle(std::make_shared<DirectoryChangeHandle>(
        std::move(folder), writesUnwatchedIn ? writesUnwatchedIn : ""));
}

BOOL ReadDirectoryChangesW(HANDLE directory, LPVOID buffer, DWORD bufferLength, BOOL watchSubtree,
                           DWORD notifyFilter, LPDWORD bytesReturned, LPOVERLAPPED overlapped,
                           LPOVERLAPPED_COMPLETION_ROUTINE completionRoutine) {
    auto object = ObjectFromHandleAs<DirectoryChangeHandle>(directory);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The buffer must hold at least a record header and be DWORD-aligned. Completion routines are
    // not supported, and a synchronous read needs bytesReturned because its byte count has no
    // other way out.
    if (!buffer || bufferLength < kNameOffset || reinterpret_cast<uintptr_t>(buffer) % alignof(DWORD) != 0 ||
        completionRoutine != nullptr || (!overlapped && !bytesReturned)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return object->Read(buffer, bufferLength, watchSubtree, notifyFilter, bytesReturned, overlapped);
}

// Keeps the records read so far when it meets a header or name that runs past the data.
std::vector<DirectoryChange> ParseNotifyBuffer(const void* buffer, DWORD bytes) {
    std::vector<DirectoryChange> changes;
    const auto* base = static_cast<const unsigned char*>(buffer);
    for (DWORD offset = 0; offset + kNameOffset <= bytes;) {
        const DWORD next = LoadDword(base + offset);
        const DWORD action = LoadDword(base + offset + 4);
        const DWORD nameBytes = LoadDword(base + offset + 8);
        // The loop condition ensures the subtraction cannot wrap, whereas adding a huge nameBytes
        // to the offset could.
        if (nameBytes > bytes - offset - kNameOffset)
            break;
        // An odd byte count is rounded down: 5 bytes give 2 units.
        std::u16string units(nameBytes / 2, u'\0');
        std::memcpy(units.data(), base + offset + kNameOffset, units.size() * 2);
        changes.push_back(DirectoryChange{action, FileNameFromUtf16(units)});
        // Zero marks the last record. Any other value moves the offset forward, so the walk ends.
        if (next == 0 || next > bytes - offset)
            break;
        offset += next;
    }
    return changes;
}

// Each record is 12 bytes plus 2 per UTF-16 unit, and starts on a multiple of 4. For "a.txt" and
// "b" the first ends at 22, the second starts at 24 and ends at 38; the result is 38, without
// trailing padding.
DWORD FillNotifyBuffer(const std::vector<DirectoryChange>& changes, void* buffer, DWORD length) {
    auto* base = static_cast<unsigned char*>(buffer);
    uint64_t offset = 0;
    uint64_t previous = 0;
    uint64_t end = 0;
    for (size_t i = 0; i < changes.size(); ++i) {
        const std::u16string name = FileNameToUtf16(changes[i].FileName);
        const uint64_t nameBytes = name.size() * 2;
        // It is all or nothing: earlier records may already be in the buffer, but 0 tells the
        // caller to ignore them.
        if (offset + kNameOffset + nameBytes > length)
            return 0;
        // The link is written only once the next record is known to fit, so the last one keeps its
        // 0.
        if (i > 0)
            StoreDword(base + previous, static_cast<DWORD>(offset - previous));
        StoreDword(base + offset, 0);
        StoreDword(base + offset + 4, changes[i].Action);
        StoreDword(base + offset + 8, static_cast<DWORD>(nameBytes));
        std::memcpy(base + offset + kNameOffset, name.data(), nameBytes);
        end = offset + kNameOffset + nameBytes;
        previous = offset;
        offset = (end + 3) & ~uint64_t{3};
    }
    return static_cast<DWORD>(end);
}

} // namespace win
