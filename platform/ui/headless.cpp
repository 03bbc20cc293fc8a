/*
 * Answers dialogs, boxes and choosers from prepared scripts and answers instead of a person, and
 * records what was shown and how it ended. A modal dialog passes through DialogCreated, RunModal
 * and DialogEnded, which fill in one record; RunModal picks the script and RunSteps plays it.
 * Whatever has no usable answer is reported through Failure and then cancelled, so a run does not
 * hang waiting for input. The queues and records are shared between threads under lock_, which is
 * released before a script step, a message pump or the failure handler runs, because these can
 * come back into the driver.
 */
#include "platform/ui/headless.h"

#include "platform/ui/invoke.h"
#include "platform/ui/modal_wait.h"
#include "platform/ui/resources.h"
#include "platform/win/thread.h"

#include <cstdio>
#include <optional>

namespace ui {

namespace {

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// "&Yes" gives "Yes" and "Save && Exit" gives "Save & Exit": the first of two ampersands is kept,
// the second is dropped as a mark before the blank. An ampersand at the very end stays.
std::string WithoutMnemonic(const std::string& label) {
    std::string out;
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&' && i + 1 < label.size() && label[i + 1] != '&')
            continue;
        out += label[i];
    }
    return out;
}

std::string BoxDescription(const BoxRequest& request) {
    std::string buttons;
    for (const BoxButton& b : request.buttons)
        buttons += (buttons.empty() ? "" : ", ") + WithoutMnemonic(b.label);
    return std::string(request.kit ? "message box (kit) " : "message box ") + Quoted(request.caption) + ": " +
           Quoted(request.text) + " [" + buttons + "]" +
           (request.checkBox.empty() ? "" : " [" + request.checkBox + "]");
}

// An empty field of the answer matches any box. The caption must be equal, while the text need
// only occur somewhere in the box's text.
bool Fits(const BoxAnswer& answer, const BoxRequest& request) {
    if (!answer.caption.empty() && answer.caption != request.caption)
        return false;
    if (!answer.text.empty() && request.text.find(answer.text) == std::string::npos)
        return false;
    return true;
}

} // namespace

HeadlessDriver::HeadlessDriver() = default;

HeadlessDriver::~HeadlessDriver() = default;

// Replaces an earlier script for the same template. Scripts queued for the template are used up
// before this one gets its turn.
void HeadlessDriver::OnEveryDialog(UINT templateId, Script script) {
    std::lock_guard<std::mutex> hold(lock_);
    everyTime_[templateId] = std::move(script);
}

void HeadlessDriver::SetFailureHandler(std::function<void(const std::string&)> handler) {
    std::lock_guard<std::mutex> hold(lock_);
    failureHandler_ = std::move(handler);
}

// Takes lock_ itself, so a caller must not hold it: the mutex is not recursive. The handler is
// copied out and called after the lock is released, which lets it use the driver's own methods.
void HeadlessDriver::Failure(const std::string& text) {
    std::function<void(const std::string&)> handler;
    {
        std::lock_guard<std::mutex> hold(lock_);
        failures_.push_back(text);
        handler = failureHandler_;
    }
    if (handler) {
        handler(text);
    } else {
        std::fprintf(stderr, "headless driver: %s\n", text.c_str());
        std::fflush(stderr);
    }
}

void HeadlessDriver::Fault(const std::string& text) {
    Failure(text);
}

// Call with lock_ held, and use the pointer no longer than that. The search runs from the newest
// record back, because a window handle may be used again after its dialog is gone.
DialogRecord* HeadlessDriver::RecordOf(HWND dialog) {
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
        if (it->hwnd == dialog)
            return &*it;
    }
    return nullptr;
}

void HeadlessDriver::DialogCreated(HWND dialog, UINT templateId, bool modal) {
    DialogRecord record;
    record.templateId = templateId;
    record.hwnd = dialog;
    record.thread = win::GetCurrentThreadId();
    record.modal = modal;
    record.opened = Snapshot(dialog);
    // A modal dialog is still hidden here, so this is false for it until RunModal has shown it.
    record.shown = record.opened.visible;
    std::lock_guard<std::mutex> hold(lock_);
    dialogs_.push_back(std::move(record));
}

void HeadlessDriver::DialogEnded(HWND dialog, INT_PTR result) {
    WindowState closed = Snapshot(dialog);
    std::lock_guard<std::mutex> hold(lock_);
    if (DialogRecord* record = RecordOf(dialog)) {
        record->ended = true;
        record->result = result;
        record->closed = std::move(closed);
    }
}

// Plays the steps in order and stops at the first that fails, leaving the reason in `failure`; the
// caller reports it. `run` is null for a dialog without a modal loop, and then the window's
// existence is the one thing checked before a step.
bool HeadlessDriver::RunSteps(HWND dialog, const Script& script, ModalRun* run, std::string& failure) {
    ScriptContext context{dialog, this};
    int number = 0;
    for (const Script::Entry& step : script.Steps()) {
        ++number;
        // Steps left over after the dialog ended are a failure: if step 2 of 3 presses OK and ends
        // the run, the message names step 3. The last step may end it freely.
        if (run != nullptr && run->Ended()) {
            failure = "the dialog ended before step " + std::to_string(number) + " (" + step.what + ")";
            return false;
        }
        if (!win::IsWindow(dialog)) {
            failure = "the window is gone before step " + std::to_string(number) + " (" + step.what + ")";
            return false;
        }
        std::string why;
        bool ok = false;
        {
            // A modal dialog's step is a turn of its loop: work its handler runs is no waiting.
            std::optional<ModalTurn> turn;
            if (run != nullptr)
                turn.emplace(*run);
            // An exception derived from std::exception becomes an ordinary step failure, so
            // RunModal can still end the run.
            try {
                ok = step.run(context, why);
            } catch (const std::exception& e) {
                why = std::string("it threw: ") + e.what();
            }
            if (!ok) {
                failure = "step " + std::to_string(number) + " (" + step.what + ") failed: " + why;
                return false;
            }
            // The dialog's keyboard goes through the dialog manager, as every loop that runs a
            // dialog (modal, or a program's own loop with its filter) does.
            PumpMessages(dialog);
        }
        // The step may have destroyed the window, and then there is no state left to record.
        if (win::IsWindow(dialog)) {
            WindowState after = Snapshot(dialog);
            std::lock_guard<std::mutex> hold(lock_);
            if (DialogRecord* record = RecordOf(dialog))
                record->afterSteps.push_back(std::move(after));
        }
    }
    return true;
}

void HeadlessDriver::RunModal(ModalRun& run) {
    HWND dialog = run.Dialog();
    {
        // What the dialog posted to itself while it started comes before it shows.
        ModalTurn turn(run);
        PumpMessages(dialog);
    }
    // A dialog that ended itself this early is not shown, and a script queued for it stays in the
    // queue for the next dialog of the template.
    if (run.Ended())
        return;
    run.ShowAtFirstIdle();
    {
        WindowState shown = Snapshot(dialog);
        std::lock_guard<std::mutex> hold(lock_);
        if (DialogRecord* record = RecordOf(dialog)) {
            record->shown = true;
            // Replaces the state taken in DialogCreated, since pending messages and the showing
            // itself may have changed the dialog.
            record->opened = std::move(shown);
        }
    }

    // Taken out under the lock but played without it. A queued script is moved out and serves one
    // dialog; the every-time script is copied so it can serve again.
    std::optional<Script> script;
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto queued = scripts_.find(run.TemplateId());
        if (queued != scripts_.end() && !queued->second.empty()) {
            script = std::move(queued->second.front());
            queued->second.pop_front();
        } else if (auto every = everyTime_.find(run.TemplateId()); every != everyTime_.end()) {
            script = every->second;
        }
    }
    if (!script) {
        Failure("dialog " + std::to_string(run.TemplateId()) + " opened with no script; it shows " +
                Describe(Snapshot(dialog)));
        run.End(IDCANCEL);
        return;
    }
    std::string failure;
    if (!RunSteps(dialog, *script, &run, failure)) {
        Failure("dialog " + std::to_string(run.TemplateId()) + " " +
                Quoted(win::GetWindowTextString(dialog)) + ": " + failure + "; it shows " +
                Describe(Snapshot(dialog)));
        // The failure may be that the dialog had already ended, and then its own result must
        // stand.
        if (!run.Ended())
            run.End(IDCANCEL);
        return;
    }
    // The script is through but the dialog is open: one more pump lets messages that are still
    // waiting end it before this counts as a failure.
    if (!run.Ended()) {
        {
            ModalTurn turn(run);
            PumpMessages(dialog);
        }
        if (!run.Ended()) {
            Failure("dialog " + std::to_string(run.TemplateId()) +
                    " is still open after its script; it shows " + Describe(Snapshot(dialog)));
            run.End(IDCANCEL);
        }
    }
}

BoxResponse HeadlessDriver::ShowBox(const BoxRequest& request) {
    BoxRecord record;
    record.request = request;
    record.thread = win::GetCurrentThreadId();
    std::optional<BoxAnswer> answer;
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The first answer that fits wins, whatever its place in the queue, and is used up even if
        // it turns out below to name a button the box lacks.
        for (auto it = boxAnswers_.begin(); it != boxAnswers_.end(); ++it) {
            if (Fits(*it, request)) {
                answer = *it;
                boxAnswers_.erase(it);
                break;
            }
        }
    }
    std::string problem;
    if (!answer) {
        problem = BoxDescription(request) + " shown with no answer";
    } else {
        // Zero stands for "no button matched". A label, when given, decides over the id, and
        // mnemonics are ignored on both sides, so "Yes" finds "&Yes".
        int id = 0;
        for (const BoxButton& b : request.buttons) {
            bool match = answer->label.empty() ? b.id == answer->id
                                               : WithoutMnemonic(b.label) == WithoutMnemonic(answer->label);
            if (match) {
                id = b.id;
                break;
            }
        }
        if (id == 0) {
            problem = BoxDescription(request) + " has no button " +
                      (answer->label.empty() ? std::to_string(answer->id) : Quoted(answer->label));
        } else if (answer->check && request.checkBox.empty()) {
            problem = BoxDescription(request) + " has no check box to tick";
        } else {
            record.response.id = id;
            record.response.checked = answer->check;
            record.answered = true;
        }
    }
    // Covers all three problems, including a tick asked of a box without a check box: the matched
    // button is then dropped and the box is cancelled.
    if (!record.answered) {
        record.response = BoxResponse{IDCANCEL, false};
        Failure(problem);
    }
    BoxResponse response = record.response;
    std::lock_guard<std::mutex> hold(lock_);
    boxes_.push_back(std::move(record));
    return response;
}

// The box was not shown, so no queued answer is used up; the record is marked to tell it from an
// answered one.
void HeadlessDriver::BoxRemembered(const BoxRequest& request, int answer) {
    BoxRecord record;
    record.request = request;
    record.response.id = answer;
    record.answered = true;
    record.remembered = true;
    record.thread = win::GetCurrentThreadId();
    std::lock_guard<std::mutex> hold(lock_);
    boxes_.push_back(std::move(record));
}

std::vector<std::string> HeadlessDriver::ChooseFiles(const FileRequest& request) {
    // Empty here means nothing was queued, which is a failure. A queued empty list is a scripted
    // cancel and passes without complaint.
    std::optional<std::vector<std::string>> answer;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!fileAnswers_.empty()) {
            answer = std::move(fileAnswers_.front());
            fileAnswers_.pop_front();
        }
    }
    if (!answer)
        Failure(std::string(request.open ? "open" : "save") + " file dialog " + Quoted(request.title) +
                " shown with no answer");
    std::vector<std::string> paths = answer.value_or(std::vector<std::string>{});
    std::lock_guard<std::mutex> hold(lock_);
    choosers_.push_back(ChooserRecord{false, request.title, request.fileName, request.filter, paths});
    return paths;
}

std::optional<std::string> HeadlessDriver::ChooseFolder(const FolderRequest& request) {
    // The outer optional tells whether an answer was queued, the inner one whether it names a
    // folder. A queued empty inner value is a scripted cancel; both cases return nothing, but only
    // the missing answer is reported.
    std::optional<std::optional<std::string>> answer;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!folderAnswers_.empty()) {
            answer = std::move(folderAnswers_.front());
            folderAnswers_.pop_front();
        }
    }
    if (!answer)
        Failure("folder chooser " + Quoted(request.title) + " shown with no answer");
    std::optional<std::string> folder = answer.value_or(std::nullopt);
    std::lock_guard<std::mutex> hold(lock_);
    choosers_.push_back(
        ChooserRecord{true, request.title, request.initialPath, std::string(),
                      folder ? std::vector<std::string>{*folder} : std::vector<std::string>{}});
    return folder;
}

void HeadlessDriver::CursorChanged(DWORD threadId, HCURSOR cursor) {
    std::lock_guard<std::mutex> hold(lock_);
    cursors_.push_back(CursorRecord{threadId, CursorIdOf(cursor)});
}

} // namespace ui
