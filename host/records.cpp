/*
 * Turns the provider's callbacks into an ordered list of records that the environment can read.
 * Each static thunk finds its Recorder under g_slotLock, by slot number for text-out and by caller
 * data for the others, and calls the matching On method. That method copies the strings, appends a
 * record under lock_ and returns either an answer set through SetAnswers or a fixed one. Adding a
 * record also sets the arrival event. Locks are taken in the order g_slotLock, then lock_, so code
 * holding lock_ must not create or destroy a Recorder.
 */
#include "host/records.h"

#include "platform/win/sync.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace host {
namespace {

// The constructor's error text spells this number out, so both must change together.
constexpr size_t kSlots = 16;

// Live recorders by text-out slot. Callbacks look their recorder up here under the lock, so a call that
// arrives while a recorder goes away never reaches freed memory.
std::mutex g_slotLock;
std::array<Recorder*, kSlots> g_recorders{};

// One function per slot: the callback gets no caller data, so the function's own address tells
// which recorder is meant. The lock is held through the whole call, which also makes the callbacks
// of all recorders run one at a time.
template <size_t I> LONG TextOutThunk(LPSTR text, LONG type) {
    std::lock_guard lock(g_slotLock);
    Recorder* recorder = g_recorders[I];
    return recorder != nullptr ? recorder->OnTextOut(text, type) : static_cast<LONG>(SCC_MSG_RTN_OK);
}

// The table is made when compiling: nothing runs this at run time.
template <size_t... I> consteval std::array<LPTEXTOUTPROC, kSlots> MakeThunks(std::index_sequence<I...>) {
    return {&TextOutThunk<I>...};
}

constexpr std::array<LPTEXTOUTPROC, kSlots> kThunks = MakeThunks(std::make_index_sequence<kSlots>());

// The recorder behind caller data, only when it is one that lives.
Recorder* LiveRecorder(LPVOID data) {
    // Compares addresses and never reads through data, which may point to a recorder that is gone.
    // The caller holds g_slotLock.
    for (Recorder* recorder : g_recorders)
        if (recorder != nullptr && recorder == data)
            return recorder;
    return nullptr;
}

BOOL PopulateThunk(LPVOID data, BOOL add, LONG status, LPSTR file) {
    std::lock_guard lock(g_slotLock);
    Recorder* recorder = LiveRecorder(data);
    return recorder != nullptr ? recorder->OnPopulate(add, status, file) : FALSE;
}

// This callback answers with an SCC result code, not with TRUE or FALSE: SCC_OK goes on, so a
// vanished recorder answers with a cancel.
BOOL PopulateDirThunk(LPVOID data, BOOL folder, LPCSTR name) {
    std::lock_guard lock(g_slotLock);
    Recorder* recorder = LiveRecorder(data);
    return recorder != nullptr ? recorder->OnPopulateDir(folder, name)
                               : static_cast<BOOL>(SCC_I_OPERATIONCANCELED);
}

BOOL QueryChangesThunk(LPVOID data, QUERYCHANGESDATA* changes) {
    std::lock_guard lock(g_slotLock);
    Recorder* recorder = LiveRecorder(data);
    return recorder != nullptr ? recorder->OnQueryChanges(changes)
                               : static_cast<BOOL>(SCC_I_OPERATIONCANCELED);
}

BOOL QueryInfoExThunk(LPVOID data, QueryInfoExRecord* record) {
    std::lock_guard lock(g_slotLock);
    Recorder* recorder = LiveRecorder(data);
    return recorder != nullptr ? recorder->OnQueryInfoEx(record) : FALSE;
}

// Keeps a null pointer apart from an empty string: null gives has = false and leaves the target as
// it was. The text is copied because the record outlives the callback.
void CopyText(const char* from, bool& has, std::string& to) {
    has = from != nullptr;
    if (from != nullptr)
        to = from;
}

} // namespace

Recorder::Recorder() : arrived_(win::CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
    std::lock_guard lock(g_slotLock);
    // Takes the lowest free slot: with 0 and 2 taken, the new recorder gets 1. The members are
    // already built when the slot is filled, so a callback may arrive at once.
    for (size_t i = 0; i < kSlots; ++i)
        if (g_recorders[i] == nullptr) {
            g_recorders[i] = this;
            slot_ = i;
            return;
        }
    throw std::runtime_error("too many host environments in one process (at most 16)");
}

// Waits for a callback in progress, since the thunks hold the same lock; a Recorder must therefore
// not be destroyed from inside one of its callbacks.
Recorder::~Recorder() {
    std::lock_guard lock(g_slotLock);
    g_recorders[slot_] = nullptr;
}

LPTEXTOUTPROC Recorder::TextOutProc() const {
    return kThunks[slot_];
}

POPLISTFUNC Recorder::PopulateProc() {
    return &PopulateThunk;
}

POPDIRLISTFUNC Recorder::PopulateDirProc() {
    return &PopulateDirThunk;
}

QUERYCHANGESFUNC Recorder::QueryChangesProc() {
    return &QueryChangesThunk;
}

QUERYINFOEXFUNC Recorder::QueryInfoExProc() {
    return &QueryInfoExThunk;
}

void Recorder::SetAnswers(const Answers& answers) {
    std::lock_guard lock(lock_);
    answers_ = answers;
}

Answers Recorder::GetAnswers() const {
    std::lock_guard lock(lock_);
    return answers_;
}

// Keeps the pointer, not a copy, and leaves earlier records in place.
void Recorder::BeginCall(const std::vector<LPCSTR>* names) {
    std::lock_guard lock(lock_);
    currentNames_ = names;
    populateCalls_ = 0;
    infoExCalls_ = 0;
}

void Recorder::EndCall() {
    std::lock_guard lock(lock_);
    currentNames_ = nullptr;
}

// With 5 records, index 3 gives the last two and index 5 gives none.
std::vector<Record> Recorder::RecordsFrom(size_t index) const {
    std::lock_guard lock(lock_);
    if (index >= records_.size())
        return {};
    return std::vector<Record>(records_.begin() + static_cast<std::ptrdiff_t>(index), records_.end());
}

size_t Recorder::RecordCount() const {
    std::lock_guard lock(lock_);
    return records_.size();
}

LONG Recorder::OnTextOut(LPSTR text, LONG type) {
    std::lock_guard lock(lock_);
    OutputLine line;
    line.type = type;
    // The background kinds pass a record where other kinds pass the line.
    switch (type) {
    case SCC_MSG_BACKGROUND_IS_CANCELLED:
        // A null record still gets its answer and is logged with background left false.
        if (text != nullptr) {
            line.background = true;
            line.operationId = reinterpret_cast<const SccMsgDataIsCancelled*>(text)->dwBackgroundOperationID;
        }
        line.answer = answers_.cancelled ? SCC_MSG_RTN_CANCEL : SCC_MSG_RTN_OK;
        break;
    case SCC_MSG_BACKGROUND_ON_BEFORE_GET_FILE:
        if (text != nullptr) {
            const auto* data = reinterpret_cast<const SccMsgDataOnBeforeGetFile*>(text);
            line.background = true;
            line.operationId = data->dwBackgroundOperationID;
            CopyText(data->szFile, line.hasFile, line.file);
        }
        break;
    case SCC_MSG_BACKGROUND_ON_AFTER_GET_FILE:
        if (text != nullptr) {
            const auto* data = reinterpret_cast<const SccMsgDataOnAfterGetFile*>(text);
            line.background = true;
            line.operationId = data->dwBackgroundOperationID;
            CopyText(data->szFile, line.hasFile, line.file);
            line.fileResult = data->sResult;
        }
        break;
    case SCC_MSG_BACKGROUND_ON_MESSAGE:
        if (text != nullptr) {
            const auto* data = reinterpret_cast<const SccMsgDataOnMessage*>(text);
            line.background = true;
            line.operationId = data->dwBackgroundOperationID;
            CopyText(data->szMessage, line.hasText, line.text);
            line.isError = data->bIsError != FALSE;
        }
        break;
    case SCC_MSG_DOCANCEL:
        CopyText(text, line.hasText, line.text);
        line.answer = answers_.cancelled ? SCC_MSG_RTN_CANCEL : SCC_MSG_RTN_OK;
        break;
    case SCC_MSG_STARTCANCEL:
    case SCC_MSG_STOPCANCEL:
        CopyText(text, line.hasText, line.text);
        break;
    default:
        CopyText(text, line.hasText, line.text);
        line.answer = answers_.outputAnswer;
        break;
    }
    Add(line);
    return line.answer;
}

BOOL Recorder::OnPopulate(BOOL add, LONG status, LPSTR file) {
    std::lock_guard lock(lock_);
    PopulateEntry entry;
    entry.add = add != FALSE;
    entry.status = status;
    CopyText(file, entry.hasFile, entry.file);
    Add(entry);
    // Counted before the test, so a limit of 3 answers TRUE, TRUE, FALSE, and FALSE again for
    // later calls until BeginCall restarts the count.
    ++populateCalls_;
    return answers_.stopPopulateAfter && populateCalls_ >= *answers_.stopPopulateAfter ? FALSE : TRUE;
}

BOOL Recorder::OnPopulateDir(BOOL folder, LPCSTR name) {
    std::lock_guard lock(lock_);
    DirEntry entry;
    entry.folder = folder != FALSE;
    CopyText(name, entry.hasName, entry.name);
    Add(entry);
    return SCC_OK;
}

BOOL Recorder::OnQueryChanges(QUERYCHANGESDATA* data) {
    std::lock_guard lock(lock_);
    ChangeEntry entry;
    if (data != nullptr) {
        entry.hasRecord = true;
        entry.size = data->dwSize;
        CopyText(data->lpFileName, entry.hasFile, entry.file);
        entry.changeType = data->dwChangeType;
        CopyText(data->lpLatestName, entry.hasLatestName, entry.latestName);
    }
    Add(entry);
    return SCC_OK;
}

BOOL Recorder::OnQueryInfoEx(QueryInfoExRecord* record) {
    std::lock_guard lock(lock_);
    InfoExEntry entry;
    if (record != nullptr) {
        entry.hasRecord = true;
        entry.size = record->dwSize;
        entry.kind = record->dwKind;
        entry.reservedZero = record->dwReserved1 == 0 && record->dwReserved2 == 0;
        for (DWORD reserved : record->dwReserved3)
            entry.reservedZero = entry.reservedZero && reserved == 0;
        CopyText(record->lpFileName, entry.hasFile, entry.file);
        CopyText(record->lpExtendedStatus, entry.hasStatusText, entry.statusText);
        // Compares pointers, not text: the index tells whether the provider passed back the
        // environment's own string. An equal name at another address stays -1, and a pointer
        // listed twice yields its first place.
        if (currentNames_ != nullptr)
            for (size_t i = 0; i < currentNames_->size(); ++i)
                if ((*currentNames_)[i] == record->lpFileName && record->lpFileName != nullptr) {
                    entry.fileIndex = static_cast<int>(i);
                    break;
                }
    }
    ++infoExCalls_;
    entry.answer = answers_.stopInfoExAfter && infoExCalls_ >= *answers_.stopInfoExAfter ? FALSE : TRUE;
    Add(entry);
    return entry.answer;
}

// Expects lock_ to be held, as a std::mutex must not be locked twice by one thread. The event is
// set after the append, so a woken reader finds the record. Several arrivals before a wait may
// merge into one wake, so a waiter should read everything new.
void Recorder::Add(Record record) {
    records_.push_back(std::move(record));
    win::SetEvent(arrived_.Get());
}

HANDLE Recorder::ArrivalEvent() const {
    return arrived_.Get();
}

void Recorder::OnUi(std::string text) {
    std::lock_guard lock(lock_);
    Add(UiEvent{std::move(text)});
}

} // namespace host
