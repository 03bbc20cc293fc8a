// What the environment's user does with the provider's message boxes and dialogs, when scc-host runs a
// script: every box, dialog and chooser the provider shows is written to the transcript, and answered by
// the script's rules instead of a person.
//
// Boxes: the answers set by SetBoxAnswers are used in order, one per box; the last one stands for every
// box after it. The answer kDefaultAnswer (and the rule before any is set) presses the box's default
// button, as a user who presses Return does. An answer that names a button the box does not have
// presses the default button too (a person cannot press a button that is not there), and says so.
// Dialogs: steps queued for a dialog id (QueueDialogSteps) are done at its next opening, on whichever thread
// shows it (the provider's own threads show dialogs too), one queue entry per opening; after them a dialog id
// answered "ok" gets its OK button clicked, and every other dialog is cancelled as with Escape. Each dialog
// is written with every control and its state as it opens (after it shows) and as it ends, each queued step
// as it is done. A step that cannot be done (no such control, a disabled one, no such item), or a dialog its
// steps leave open, is written to the transcript and the dialog is cancelled. File and folder choosers are
// cancelled.
#pragma once

#include "host/dialog_steps.h"
#include "platform/ui/driver.h"
#include "platform/ui/headless.h"
#include "platform/win/unique_handle.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The box answer that presses the default button.
constexpr int kDefaultAnswer = 0;

// A box answer word (default, ok, cancel, yes, no, abort, retry, ignore, try-again, continue, yes-to-all,
// no-to-all, skip, skip-all, ignore-all, custom1 to custom4) to its button id; nullopt when unknown.
std::optional<int> ParseBoxAnswer(std::string_view word);
// The word of a button id, or its number.
std::string BoxAnswerName(int id);
// The words ParseBoxAnswer knows, joined with "|" (for usage texts).
std::string BoxAnswerWords();

class UiDriver : public ui::Driver {
public:
    // Lines go to `sink` (one event each, without an end of line); with no sink to standard output.
    using Sink = std::function<void(const std::string& line)>;

    UiDriver();
    ~UiDriver() override;

    void SetSink(Sink sink);
    // Answers for the boxes shown from now on (see the top of this file); empty is {kDefaultAnswer}.
    // With `check`, a box's check box ("Don't ask me again") is ticked as well.
    void SetBoxAnswers(std::vector<int> answers, bool check = false);
    // How every later opening of the dialog is answered: IDOK clicks OK, IDCANCEL cancels.
    void SetDialogAnswer(UINT templateId, int answer);
    // Steps for the next opening of the dialog that has none queued yet (before the answer rule).
    void QueueDialogSteps(UINT templateId, std::vector<DialogStep> steps);

    // Whether an opening of the dialog has ended (on any thread) that no earlier call took; takes it.
    bool TakeEnded(UINT templateId);
    // Set (auto-reset) after each dialog's end is written and counted.
    HANDLE EndedEvent() const { return ended_.Get(); }

    void RunModal(ui::ModalRun& run) override;
    void DialogCreated(HWND dialog, UINT templateId, bool modal) override;
    void DialogEnded(HWND dialog, INT_PTR result) override;
    ui::BoxResponse ShowBox(const ui::BoxRequest& request) override;
    std::vector<std::string> ChooseFiles(const ui::FileRequest& request) override;
    std::optional<std::string> ChooseFolder(const ui::FolderRequest& request) override;
    void CursorChanged(DWORD threadId, HCURSOR cursor) override;
    void BoxRemembered(const ui::BoxRequest& request, int answer) override;
    void Fault(const std::string& text) override;

private:
    void Emit(const std::string& line);
    // The heading line, then one indented line per control.
    void EmitDialog(const std::string& heading, const ui::WindowState& state);

    std::mutex lock_;
    Sink sink_;
    std::vector<int> boxAnswers_{kDefaultAnswer};
    size_t nextBoxAnswer_ = 0;
    bool check_ = false;
    std::map<UINT, int> dialogAnswers_;
    std::map<UINT, std::deque<std::vector<DialogStep>>> dialogSteps_;
    std::map<UINT, size_t> endedOpenings_;
    win::UniqueHandle ended_;
    // Runs the dialogs: the ui layer's own driver, given one script per opening.
    std::shared_ptr<ui::HeadlessDriver> runner_;
};

// The text of a box as the transcript shows it: caption, text, buttons (the default marked), check box.
std::string DescribeBox(const ui::BoxRequest& request);
// A control as the transcript shows it: id, kind, text and state (checks, items, selection, disabled,
// hidden, ...).
std::string DescribeControl(const ui::ControlState& control);

} // namespace host
