// What the environment receives from a provider through its callbacks, in order of arrival: output lines
// (text-out), populate-list and populate-dir-list entries, query-changes records and QueryInfoEx records;
// and the boxes and dialogs the provider showed.
#pragma once

#include "platform/win/unique_handle.h"
#include "scc/scc.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace host {

// One call of the text-out procedure.
struct OutputLine {
    LONG type = 0;
    bool hasText = false; // false for a null display string (the cancel-mode brackets send none)
    std::string text;     // the line; for SCC_MSG_BACKGROUND_ON_MESSAGE the record's message
    // The SCC_MSG_BACKGROUND_* kinds carry a record instead of a line.
    bool background = false;
    DWORD operationId = 0;
    bool hasFile = false;
    std::string file;
    SCCRTN fileResult = 0;        // SCC_MSG_BACKGROUND_ON_AFTER_GET_FILE
    bool isError = false;         // SCC_MSG_BACKGROUND_ON_MESSAGE
    LONG answer = SCC_MSG_RTN_OK; // what the environment answered
};

// One call of the SccPopulateList callback.
struct PopulateEntry {
    bool add = false;
    LONG status = 0;
    bool hasFile = false;
    std::string file;
};

// One call of the SccPopulateDirList callback.
struct DirEntry {
    bool folder = false;
    bool hasName = false;
    std::string name;
};

// One call of the SccQueryChanges callback.
struct ChangeEntry {
    bool hasRecord = false;
    DWORD size = 0;
    bool hasFile = false;
    std::string file;
    DWORD changeType = 0;
    bool hasLatestName = false;
    std::string latestName;
};

// One call of the SccQueryInfoEx callback.
struct InfoExEntry {
    bool hasRecord = false;
    DWORD size = 0;
    DWORD kind = 0;
    bool reservedZero = true; // every reserved field of the record was 0
    int fileIndex = -1;       // which element of the environment's array the file name pointer is; -1: none
    bool hasFile = false;
    std::string file;
    bool hasStatusText = false;
    std::string statusText;
    BOOL answer = TRUE;
};

// What the user saw of the provider's dialog layer (a box and its answer, a dialog), as one line.
struct UiEvent {
    std::string text;
};

using Record = std::variant<OutputLine, PopulateEntry, DirEntry, ChangeEntry, InfoExEntry, UiEvent>;

// How the environment answers; changeable at any time.
struct Answers {
    bool cancelled = false;                  // SCC_MSG_DOCANCEL and SCC_MSG_BACKGROUND_IS_CANCELLED
    LONG outputAnswer = SCC_MSG_RTN_OK;      // every other line
    std::optional<size_t> stopPopulateAfter; // the populate callback answers FALSE at this call (1-based)
    std::optional<size_t> stopInfoExAfter;   // the QueryInfoEx callback answers 0 at this call (1-based)
};

// The receiving side of the callbacks: thread-safe, since a provider may write output from threads of
// its own. Each Recorder holds one of a fixed number of text-out slots for as long as it lives, because
// the text-out procedure carries no caller data.
class Recorder {
public:
    Recorder(); // throws std::runtime_error when every slot is taken
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // The text-out procedure that reaches this recorder.
    LPTEXTOUTPROC TextOutProc() const;
    // The callbacks that take caller data; the data to pass is CallerData().
    static POPLISTFUNC PopulateProc();
    static POPDIRLISTFUNC PopulateDirProc();
    static QUERYCHANGESFUNC QueryChangesProc();
    static QUERYINFOEXFUNC QueryInfoExProc();
    LPVOID CallerData() { return this; }

    void SetAnswers(const Answers& answers);
    Answers GetAnswers() const;

    // Brackets one SCC call: the callbacks' call counts start again, and a QueryInfoEx record's file
    // name pointer is matched to its element of `names` (which must outlive the call).
    void BeginCall(const std::vector<LPCSTR>* names = nullptr);
    void EndCall();

    // Set (auto-reset) whenever a record arrives, from any thread: a waiting environment wakes on it.
    HANDLE ArrivalEvent() const;

    // The records from position `index` on: with a RecordCount() taken earlier, what arrived since.
    std::vector<Record> RecordsFrom(size_t index) const;
    size_t RecordCount() const;

    // Entry points of the static callbacks.
    LONG OnTextOut(LPSTR text, LONG type);
    BOOL OnPopulate(BOOL add, LONG status, LPSTR file);
    BOOL OnPopulateDir(BOOL folder, LPCSTR name);
    BOOL OnQueryChanges(QUERYCHANGESDATA* data);
    BOOL OnQueryInfoEx(QueryInfoExRecord* record);
    // The dialog layer's driver: what was shown and answered, in order with the callbacks.
    void OnUi(std::string text);

private:
    // Under lock_.
    void Add(Record record);

    size_t slot_;
    win::UniqueHandle arrived_;
    mutable std::mutex lock_;
    Answers answers_;
    const std::vector<LPCSTR>* currentNames_ = nullptr;
    size_t populateCalls_ = 0;
    size_t infoExCalls_ = 0;
    std::vector<Record> records_;
};

} // namespace host
