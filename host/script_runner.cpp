/*
 * Runs checked statements against a source control provider and writes a transcript of what
 * happened. Run echoes a statement and hands it to Execute, which calls the provider through env_,
 * prints the records that arrived meanwhile, then the values handed back and the result. Two
 * pieces of state link the statements: printed_ marks how far the recorder's list has been
 * written, and lastResult_ is what a later expect compares with. The statements must come from
 * Parse without errors, since arguments are indexed and converted here without a test. Finish is
 * meant for the end, when it closes the contexts still open.
 */
#include "host/script_runner.h"

#include "host/names.h"
#include "platform/win/error.h"
#include "platform/win/files.h"
#include "platform/win/message.h"
#include "platform/win/timeapi.h"

#include <functional>
#include <map>

namespace host::script {
namespace {

LONG ValueOf(const std::string& text) {
    return *ParseValue(text); // checked by the parser
}

// Without --flags the provider gets 0.
LONG FlagsOf(const Statement& statement) {
    std::optional<std::string> flags = statement.Option("--flags");
    return flags ? ValueOf(*flags) : 0;
}

// A missing --comment and an empty one are kept apart: the first gives Comment::None(), while
// --comment "" gives Comment::Of with an empty text.
Comment CommentOf(const Statement& statement) {
    std::optional<std::string> comment = statement.Option("--comment");
    return comment ? Comment::Of(*comment) : Comment::None();
}

// Used where leading arguments are not files. With populate-list and a command alone, first and
// the size are both 1 and the list is empty; the test also keeps the iterator from being moved
// past the end.
std::vector<std::string> ArgsFrom(const Statement& statement, size_t first) {
    if (first >= statement.args.size())
        return {};
    return std::vector<std::string>(statement.args.begin() + static_cast<std::ptrdiff_t>(first),
                                    statement.args.end());
}

// The quotes make an empty text or blanks at its ends visible in the transcript.
std::string Quoted(const std::string& text) {
    return "\"" + Printable(text) + "\"";
}

// The marker for a value the provider left alone is tested first, or it would be reported as a yes
// or no. The number is printed too, so 1 and -1 can be told apart.
std::string Boolean(LONG value) {
    if (value == kStatusNotWritten)
        return "not written";
    return value == 0 ? "no (0)" : "yes (" + std::to_string(value) + ")";
}

// Background messages are built from their operation number, file, result or text, depending on
// the type; others show just their text. A null pointer shows as "(null)" or "(no text)", which
// keeps it distinct from an empty text.
std::string OutputText(const OutputLine& line) {
    std::string text = "output " + MessageTypeName(line.type);
    if (line.background) {
        text += ": operation " + std::to_string(line.operationId);
        if (line.type == SCC_MSG_BACKGROUND_ON_BEFORE_GET_FILE ||
            line.type == SCC_MSG_BACKGROUND_ON_AFTER_GET_FILE)
            text += ", file " + (line.hasFile ? Printable(line.file) : std::string("(null)"));
        if (line.type == SCC_MSG_BACKGROUND_ON_AFTER_GET_FILE)
            text += ", result " + DescribeResult(line.fileResult);
        if (line.type == SCC_MSG_BACKGROUND_ON_MESSAGE)
            text += std::string(line.isError ? ", error: " : ", message: ") +
                    (line.hasText ? Printable(line.text) : std::string("(null)"));
    } else if (line.hasText) {
        text += ": " + Printable(line.text);
    } else {
        text += " (no text)";
    }
    // The ordinary answer is left out, so the addition marks lines where the host answered
    // something else.
    if (line.answer != SCC_MSG_RTN_OK)
        text += " -> answered " + MessageTypeName(line.answer);
    return text;
}

// Tries the record types one after another and makes one line of text. Null records and null names
// get their own wording, so a provider that passes them can be seen in the transcript.
std::string RecordText(const Record& record) {
    if (const auto* event = std::get_if<UiEvent>(&record))
        return event->text;
    if (const auto* line = std::get_if<OutputLine>(&record))
        return OutputText(*line);
    if (const auto* entry = std::get_if<PopulateEntry>(&record))
        return std::string("populate ") + (entry->add ? "add " : "remove ") +
               (entry->hasFile ? Printable(entry->file) : "(null)") + ": " + StatusText(entry->status);
    if (const auto* entry = std::get_if<DirEntry>(&record))
        return std::string("populate-dir ") + (entry->folder ? "folder " : "file ") +
               (entry->hasName ? Printable(entry->name) : "(null)");
    if (const auto* entry = std::get_if<ChangeEntry>(&record)) {
        if (!entry->hasRecord)
            return "change (null record)";
        std::string text = "change " + (entry->hasFile ? Printable(entry->file) : std::string("(null)")) +
                           ": " + ChangeTypeName(entry->changeType);
        if (entry->hasLatestName)
            text += ", latest name " + Printable(entry->latestName);
        // Sizes are mentioned when they differ from the expected structure, so a normal record
        // stays short.
        if (entry->size != sizeof(QUERYCHANGESDATA))
            text += ", record size " + std::to_string(entry->size);
        return text;
    }
    // What is left must be an InfoExEntry. If a further type joins the variant without a branch
    // above, std::get throws std::bad_variant_access here.
    const auto& entry = std::get<InfoExEntry>(record);
    if (!entry.hasRecord)
        return "info-ex (null record)";
    std::string text = "info-ex " + (entry.hasFile ? Printable(entry.file) : std::string("(null)")) + ": " +
                       (entry.hasStatusText ? Quoted(entry.statusText) : std::string("(null)"));
    // The tests from here on add text for departures from the expected record, and several can
    // apply to one record. An ordinary one ends after its status text.
    if (entry.size != QUERYINFOEX_RECORD_SIZE)
        text += ", record size " + std::to_string(entry.size);
    if (entry.kind != QUERYINFOEX_KIND_STATUSTEXT)
        text += ", kind " + std::to_string(entry.kind);
    if (!entry.reservedZero)
        text += ", reserved fields not zero";
    if (entry.fileIndex < 0)
        text += ", file name is not the environment's own text";
    if (entry.answer == FALSE)
        text += " -> answered stop";
    return text;
}

} // namespace

Runner::Runner(Environment& environment, std::ostream& out) : env_(environment), out_(out) {}

// The two blanks set the output of a statement apart from its echoed "> " line.
void Runner::Say(const std::string& text) {
    out_ << "  " << text << "\n";
}

// For values that are SCC result codes, which DescribeResult puts into words. It also sets
// lastResult_, so it must be called for the value a following expect should see.
void Runner::Result(LONG result) {
    lastResult_ = result;
    Say("result: " + DescribeResult(result));
}

// For numbers that are not SCC result codes, such as a version, printed as they are. They can be
// tested by expect just the same.
void Runner::PlainResult(LONG result) {
    lastResult_ = result;
    Say("result: " + std::to_string(result));
}

// The folder flag picks the wording, because the status of a directory is described by another
// function than that of a file. The marker for an unwritten status is tested before either.
void Runner::Status(const std::string& name, LONG status, bool folder) {
    Say("status " + name + ": " +
        (status == kStatusNotWritten ? std::string("not written")
         : folder                    ? DirStatusText(status)
                                     : StatusText(status)));
}

// Writes the records from index printed_ on and moves it along. With 5 printed and 8 recorded,
// three lines come out and printed_ ends at 8, so a second call repeats nothing.
void Runner::PrintPending() {
    const size_t count = env_.recorder().RecordCount();
    // Fewer records than were printed means the list started again, so its first record is new.
    // Without the reset the start index would lie beyond the end.
    if (count < printed_)
        printed_ = 0; // the records were cleared
    for (const Record& record : env_.recorder().RecordsFrom(printed_)) {
        Say(RecordText(record));
        ++printed_;
    }
}

// Keeps the thread's windows alive while it waits, printing records as they arrive. Returns true
// as soon as done says so and false when the time is up; with a null done it waits the full time.
// Even with 0 milliseconds it makes one pass, so something that is already done still counts.
bool Runner::Rest(DWORD milliseconds, const std::function<bool()>& done) {
    const DWORD start = win::GetTickCount();
    // The arrival event wakes the loop when a record comes in, so it is printed at once and not at
    // the end of the wait. The driver's event is added when there is a driver.
    std::vector<HANDLE> wakes = {env_.recorder().ArrivalEvent()};
    if (ui_ != nullptr)
        wakes.push_back(ui_->EndedEvent());
    for (;;) {
        MSG msg;
        // Empties the queue before waiting, because MsgWaitForMultipleObjects does not wake for
        // messages that were already seen and left there. Dispatching them lets windows of this
        // thread work.
        while (win::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            win::TranslateMessage(&msg);
            win::DispatchMessageA(&msg);
        }
        // Asked before printing: what counts as done was written before it was counted.
        const bool finished = done && done();
        PrintPending();
        out_.flush();
        if (finished)
            return true;
        // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32.
        const DWORD elapsed = win::GetTickCount() - start;
        if (elapsed >= milliseconds)
            return false;
        // Waits for the rest of the time, which cannot go below zero after the test above: with
        // 1000 asked and 400 gone it is 600. A wake-up for another reason just leads to another
        // round.
        win::MsgWaitForMultipleObjects(static_cast<DWORD>(wakes.size()), wakes.data(), FALSE,
                                       milliseconds - elapsed, QS_ALLINPUT);
    }
}

// False ends the script, as with a failed expect. When a person answers the dialogs, the full time
// passes and the statement succeeds whether or not the dialog ended.
bool Runner::WaitDialog(const Statement& statement) {
    const UINT id = static_cast<UINT>(ValueOf(statement.args[0]));
    const DWORD bound = static_cast<DWORD>(ValueOf(statement.args[1]));
    if (person_) {
        Rest(bound, nullptr);
        Say("waited " + std::to_string(bound) + " ms: the dialogs show to a person");
        return true;
    }
    if (ui_ == nullptr) {
        Say("wait-dialog failed: no driver answers the provider's boxes and dialogs here");
        return false;
    }
    // TakeEnded takes the ending it reports, and Rest returns on its first true, so one statement
    // uses up one ending.
    if (Rest(bound, [this, id] { return ui_->TakeEnded(id); })) {
        Say("dialog " + std::to_string(id) + " ended");
        return true;
    }
    Say("wait-dialog failed: dialog " + std::to_string(id) + " did not end within " + std::to_string(bound) +
        " ms");
    return false;
}

// Prints nothing when the result matches. Without a last result it fails for whatever value is
// wanted, with "no result" in the message.
bool Runner::Expect(const Statement& statement) {
    LONG wanted = ValueOf(statement.args[0]);
    if (lastResult_ && *lastResult_ == wanted)
        return true;
    Say("expect failed: wanted " + DescribeResult(wanted) + ", got " +
        (lastResult_ ? DescribeResult(*lastResult_) : std::string("no result")));
    return false;
}

// Returns false when an expect or a wait-dialog is not met, and the statements after it are not
// run. An exception from Execute is written as an error line and the script goes on.
bool Runner::Run(const std::vector<Statement>& statements) {
    for (const Statement& statement : statements) {
        // What the provider's threads showed since the last statement ended.
        PrintPending();
        out_ << "> " << statement.source << "\n";
        // Flushed before the call, so the transcript already names the statement if the provider
        // hangs or ends the process.
        out_.flush();
        if (statement.name == "expect" || statement.name == "wait-dialog") {
            bool met = statement.name == "expect" ? Expect(statement) : WaitDialog(statement);
            out_.flush();
            if (!met)
                return false;
            continue;
        }
        try {
            Execute(statement);
        } catch (const std::exception& error) {
            // A missing export or a text too long for its buffer: the call was not made.
            PrintPending();
            // Forgets the result of the earlier call, so that an expect after a failed statement
            // cannot pass on it.
            lastResult_.reset();
            Say(std::string("error: ") + error.what());
        }
        out_.flush();
    }
    return true;
}

// Writes late records, then closes a project if one is open and uninitializes one context per
// round until none is left. It has no effect on lastResult_ and adds no closing line when the
// script cleaned up after itself.
void Runner::Finish() {
    PrintPending();
    if (env_.OpenContexts() == 0) {
        out_.flush();
        return;
    }
    out_ << "> (end of script: the host closes what is still open)\n";
    while (env_.OpenContexts() > 0) {
        try {
            if (env_.ProjectOpen()) {
                SCCRTN result = env_.CloseProject();
                PrintPending();
                Say("close-project result: " + DescribeResult(result));
            }
            SCCRTN result = env_.Uninitialize();
            PrintPending();
            Say("uninitialize result: " + DescribeResult(result));
        } catch (const std::exception& error) {
            Say(std::string("error: ") + error.what());
            // After an exception the orderly way is given up and everything is closed at once, as
            // repeating the same call could fail the same way without end.
            env_.CloseAll();
        }
    }
    out_.flush();
}

// Chooses the action by name, in the same words as the statement table. A branch makes its call,
// prints the records, then the returned values, and sets the result last. The arguments in a are
// used by position, in the order of the table's placeholders.
void Runner::Execute(const Statement& st) {
    const std::string& name = st.name;
    const auto& a = st.args;
    // Records first (they arrived during the call), then what the call handed back.
    auto records = [&] { PrintPending(); };

    if (name == "initialize") {
        InitializeResult r = env_.Initialize(a[0]);
        records();
        Say("provider name: " + Quoted(r.sccName));
        Say("capabilities: " + CapabilitiesText(r.caps));
        Say("aux path label: " + Quoted(r.auxPathLabel));
        Say("check-out comment length: " + std::to_string(r.checkoutCommentLen));
        Say("comment length: " + std::to_string(r.commentLen));
        // The number of open contexts is added from the second on, so an ordinary script with one
        // context does not show it.
        Say(std::string("context: ") + (r.context != nullptr ? "received" : "none") +
            (env_.OpenContexts() > 1 ? ", " + std::to_string(env_.OpenContexts()) + " open" : ""));
        Result(r.result);
    } else if (name == "uninitialize") {
        SCCRTN r = env_.Uninitialize();
        records();
        Result(r);
    } else if (name == "get-version") {
        LONG version = env_.GetVersion();
        records();
        Say("version: " + std::to_string(SCC_GET_MAJOR_VER(version)) + "." +
            std::to_string(SCC_GET_MINOR_VER(version)));
        // The packed version number goes out unsplit as the result, so expect compares with the
        // whole number and not with the major and minor parts above.
        PlainResult(version);
    } else if (name == "open-project") {
        OpenProjectResult r = env_.OpenProject({a[0], a[1], a[2], a[3]}, CommentOf(st), FlagsOf(st));
        records();
        Say("user: " + Quoted(r.texts.user));
        Say("project name: " + Quoted(r.texts.projName));
        Say("aux project path: " + Quoted(r.texts.auxPath));
        Result(r.result);
    } else if (name == "close-project") {
        SCCRTN r = env_.CloseProject();
        records();
        Result(r);
    } else if (name == "set-option") {
        SCCRTN r = env_.SetOption(ValueOf(a[0]), ValueOf(a[1]));
        records();
        Result(r);
    } else if (name == "get-command-options") {
        // The dereference rests on the table marking this argument as Kind::Command, which the
        // parser has tested.
        LONG command = *ParseCommand(a[0]);
        SCCRTN r = env_.GetCommandOptions(command);
        records();
        Say(std::string("options record: ") + (env_.CommandOptions(command) != nullptr ? "kept" : "none"));
        Result(r);
    } else if (name == "query-info" || name == "query-info-ex" || name == "dir-query-info") {
        bool folders = name == "dir-query-info";
        // Three calls share the branch because they return the same structure. The loop pairs
        // r.status[i] with a[i], so the status list must have an entry for each name, in the same
        // order.
        StatusResult r = name == "query-info"      ? env_.QueryInfo(a)
                         : name == "query-info-ex" ? env_.QueryInfoEx(a)
                                                   : env_.DirQueryInfo(a);
        records();
        for (size_t i = 0; i < a.size(); ++i)
            Status(a[i], r.status[i], folders);
        Result(r.result);
    } else if (name == "get-events") {
        EventResult r = env_.GetEvents();
        records();
        Say("file: " + Quoted(r.file));
        Say("status: " + (r.status == kStatusNotWritten ? std::string("not written") : StatusText(r.status)));
        Say("events remaining: " +
            (r.remaining == kStatusNotWritten ? std::string("not written") : std::to_string(r.remaining)));
        Result(r.result);
    } else if (name == "query-changes") {
        SCCRTN r = env_.QueryChanges(a);
        records();
        Result(r);
    } else if (name == "populate-list") {
        StatusResult r =
            env_.PopulateList(*ParseCommand(a[0]), ArgsFrom(st, 1), FlagsOf(st), !st.Has("--no-status"));
        records();
        // Runs over the returned statuses and not over a, because a[0] is the command: r.status[0]
        // belongs to a[1].
        for (size_t i = 0; i < r.status.size(); ++i)
            Status(a[i + 1], r.status[i], false);
        Result(r.result);
    } else if (name == "populate-dir-list") {
        SCCRTN r = env_.PopulateDirList(a, FlagsOf(st));
        records();
        Result(r);
    } else if (name == "enum-changed-files") {
        ValuesResult r = env_.EnumChangedFiles(a);
        records();
        for (size_t i = 0; i < a.size(); ++i)
            Say("different " + a[i] + ": " + Boolean(r.values[i]));
        Result(r.result);
    } else if (name == "checkout") {
        SCCRTN r = env_.Checkout(a, CommentOf(st), FlagsOf(st));
        records();
        Result(r);
    } else if (name == "checkin") {
        SCCRTN r = env_.Checkin(a, CommentOf(st), FlagsOf(st));
        records();
        Result(r);
    } else if (name == "uncheckout") {
        SCCRTN r = env_.Uncheckout(a, FlagsOf(st));
        records();
        Result(r);
    } else if (name == "get") {
        SCCRTN r = env_.Get(a, FlagsOf(st));
        records();
        Result(r);
    } else if (name == "background-get") {
        std::optional<std::string> id = st.Option("--id");
        // Without --id the operation number is 1, so several background gets need their own --id
        // to be told apart in the output.
        SCCRTN r = env_.BackgroundGet(a, FlagsOf(st), id ? ValueOf(*id) : 1);
        records();
        Result(r);
    } else if (name == "add") {
        SCCRTN r = env_.Add(a, CommentOf(st), FlagsOf(st));
        records();
        Result(r);
    } else if (name == "remove") {
        SCCRTN r = env_.Remove(a, CommentOf(st), FlagsOf(st));
        records();
        Result(r);
    } else if (name == "remove-dir") {
        SCCRTN r = env_.RemoveDir(a, CommentOf(st), FlagsOf(st));
        records();
        Result(r);
    } else if (name == "rename") {
        // The environment renames the file itself before it tells the provider; it never replaces a file.
        if (!st.Has("--no-move")) {
            // The outcome of the move affects nothing but the line printed: whichever branch is
            // taken, the provider is told of the rename afterwards. That lets a script try a
            // rename whose file is missing or was moved earlier.
            if (!win::PathFileExistsA(a[0].c_str()))
                Say("host: " + a[0] + " does not exist; nothing moved");
            else if (win::PathFileExistsA(a[1].c_str()))
                Say("host: " + a[1] + " exists already; nothing moved");
            else if (win::MoveFileA(a[0].c_str(), a[1].c_str()))
                Say("host: moved " + a[0] + " to " + a[1]);
            else
                Say("host: could not move " + a[0] + " to " + a[1] + " (error " +
                    std::to_string(win::GetLastError()) + ")");
        }
        SCCRTN r = env_.Rename(a[0], a[1]);
        records();
        Result(r);
    } else if (name == "diff") {
        SCCRTN r = env_.Diff(a[0], FlagsOf(st));
        records();
        Result(r);
    } else if (name == "dir-diff") {
        SCCRTN r = env_.DirDiff(a[0], FlagsOf(st));
        records();
        Result(r);
    } else if (name == "history") {
        SCCRTN r = env_.History(a, FlagsOf(st));
        records();
        Result(r);
    } else if (name == "properties") {
        SCCRTN r = env_.Properties(a[0]);
        records();
        Result(r);
    } else if (name == "run-scc") {
        SCCRTN r = env_.RunScc(a);
        records();
        Result(r);
    } else if (name == "add-from-scc") {
        AddFromSccResult r = env_.AddFromScc();
        records();
        for (const std::string& file : r.files)
            Say("file: " + file);
        Result(r.result);
    } else if (name == "add-files-from-scc") {
        // The destination is the third word of the statement but the fourth parameter of the call,
        // after the files. These start at a[3], so r.results[i] belongs to a[i + 3].
        AddFilesFromSccResult r = env_.AddFilesFromScc(a[0], a[1], ArgsFrom(st, 3), a[2], CommentOf(st));
        records();
        Say("user: " + Quoted(r.user));
        Say("aux project path: " + Quoted(r.auxPath));
        for (size_t i = 0; i < r.results.size(); ++i)
            Say("added " + a[i + 3] + ": " + Boolean(r.results[i]));
        Result(r.result);
    } else if (name == "get-extended-capabilities") {
        // Kept in a variable because the number is needed twice, for the call and for its name in
        // the transcript.
        LONG capability = ValueOf(a[0]);
        ValueResult r = env_.GetExtendedCapabilities(capability);
        records();
        Say("supported " + ExtendedCapabilityName(capability) + ": " + Boolean(r.value));
        Result(r.result);
    } else if (name == "get-user-option") {
        ValueResult r = env_.GetUserOption(ValueOf(a[0]));
        records();
        Say("value: " +
            (r.value == kStatusNotWritten ? std::string("not written") : std::to_string(r.value)));
        Result(r.result);
    } else if (name == "is-multi-checkout-enabled") {
        ValueResult r = env_.IsMultiCheckoutEnabled();
        records();
        Say("multiple check-out: " + Boolean(r.value));
        Result(r.result);
    } else if (name == "will-create-scc-file") {
        ValuesResult r = env_.WillCreateSccFile(a);
        records();
        for (size_t i = 0; i < a.size(); ++i)
            Say("creates an SCC file for " + a[i] + ": " + Boolean(r.values[i]));
        Result(r.result);
    } else if (name == "get-proj-path") {
        ProjPathResult r = env_.GetProjPath({a[0], a[1], a[2], a[3]}, st.Has("--allow-change"));
        records();
        Say("user: " + Quoted(r.texts.user));
        Say("project name: " + Quoted(r.texts.projName));
        Say("local path: " + Quoted(r.texts.localPath));
        Say("aux project path: " + Quoted(r.texts.auxPath));
        Say("new project: " + Boolean(r.isNew));
        Result(r.result);
    } else if (name == "create-sub-project") {
        SubProjectResult r = env_.CreateSubProject(a[0], a[1], a[2], a[3]);
        records();
        Say("user: " + Quoted(r.user));
        Say("aux project path: " + Quoted(r.auxPath));
        Say("sub-project path: " + Quoted(r.subProjPath));
        Result(r.result);
    } else if (name == "get-parent-project-path") {
        ParentProjectResult r = env_.GetParentProjectPath(a[0], a[1], a[2]);
        records();
        Say("user: " + Quoted(r.user));
        Say("aux project path: " + Quoted(r.auxPath));
        Say("parent project path: " + Quoted(r.parentProjPath));
        Result(r.result);
    } else if (name == "begin-batch") {
        SCCRTN r = env_.BeginBatch();
        records();
        Result(r);
    } else if (name == "end-batch") {
        SCCRTN r = env_.EndBatch();
        records();
        Result(r);
    } else if (name == "p-scc-properties") {
        env_.ProviderProperties();
        records();
        // The call returns nothing, so the result of the statement before must not remain for an
        // expect to match.
        lastResult_.reset();
        Say("returned (no result)");
    } else if (name == "test-set-test-mode") {
        TestModeResult r = env_.TestSetTestMode();
        records();
        Say("version text: " + Quoted(r.version));
        PlainResult(r.result);
    } else if (name == "test-set-options") {
        std::vector<TestOption> options;
        // Takes three words per round, so six arguments give two options. The parser has made sure
        // that the count is a multiple of three and that the operations are known.
        for (size_t i = 0; i + 2 < a.size(); i += 3)
            options.push_back({*ParseTestOperation(a[i]), a[i + 1], a[i + 2]});
        int r = env_.TestSetOptions(options);
        records();
        PlainResult(r);
    } else if (name == "test-clear-glob-settings") {
        int r = env_.TestClearGlobSettings();
        records();
        PlainResult(r);
    } else if (name == "host-set") {
        // Starts from the answers in force and changes one of them, so earlier host-set statements
        // keep their effect. No result is set, which means an expect after it still sees the last
        // provider call.
        Answers answers = env_.recorder().GetAnswers();
        // No value means no limit. The dereference and the cast hold because CheckHostSetting let
        // through just "never" or a number from 1.
        auto count = [](const std::string& value) -> std::optional<size_t> {
            if (value == "never")
                return std::nullopt;
            return static_cast<size_t>(*ParseNumber(value));
        };
        if (a[0] == "cancel")
            answers.cancelled = a[1] == "on";
        else if (a[0] == "output-answer")
            answers.outputAnswer = a[1] == "cancel" ? SCC_MSG_RTN_CANCEL : SCC_MSG_RTN_OK;
        else if (a[0] == "stop-populate")
            answers.stopPopulateAfter = count(a[1]);
        else
            answers.stopInfoExAfter = count(a[1]);
        env_.SetAnswers(answers);
    } else if (name == "answer-boxes" || name == "answer-dialog" || name == "dialog") {
        // The exception ends up in Run as an error line, and the script continues. This differs
        // from wait-dialog, which stops the script when there is no driver.
        if (ui_ == nullptr)
            throw std::runtime_error("no driver answers the provider's boxes and dialogs here");
        if (name == "answer-boxes") {
            std::vector<int> answers;
            for (const std::string& word : a)
                answers.push_back(*ParseBoxAnswer(word));
            ui_->SetBoxAnswers(std::move(answers), st.Has("--check"));
        } else if (name == "dialog") {
            std::string error;
            // The same words passed CheckDialogSteps during parsing, so the steps are dereferenced
            // and the error text is not read.
            ui_->QueueDialogSteps(static_cast<UINT>(ValueOf(a[0])),
                                  *ParseDialogSteps({a.begin() + 1, a.end()}, error));
        } else {
            ui_->SetDialogAnswer(static_cast<UINT>(ValueOf(a[0])), a[1] == "ok" ? IDOK : IDCANCEL);
        }
    } else if (name == "pause") {
        // With no condition to wait for, the return value says nothing and is ignored. The last
        // result stays, so an expect after a pause still tests the call before it.
        Rest(static_cast<DWORD>(ValueOf(a[0])), nullptr);
    } else if (name == "echo") {
        std::string text;
        for (const std::string& word : a)
            text += (text.empty() ? "" : " ") + word;
        Say(text);
    } else {
        // Reached when the statement table has a name that no branch above handles. Run turns the
        // exception into an error line, so the two lists have to be kept in step by hand.
        throw std::logic_error("statement " + name + " has no action");
    }
}

} // namespace host::script
