// The headless driver: nothing is shown; a program without a display gets it, and scripts say
// what a person would do.
//
//     auto driver = std::make_shared<ui::HeadlessDriver>();
//     ui::SetDriver(driver);
//     driver->OnEveryDialog(1036, ui::Script().Type(1121, "Fix the build").Click(IDOK));
//
// Scripts are kept per dialog resource id; each step acts through the controls' User* operations
// (so the dialog gets the notifications a person's action sends), then the dialog's thread handles
// what waits in its queue. Boxes take the first queued answer that fits them; folder and file
// choosers take theirs from queues of their own. Everything shown is recorded: each dialog as it
// opened, after each step and as it ended, each box with its answer, each cursor change. (The
// tests' driver, tests/support/ui, adds the calls that queue answers and read the records.)
//
// Nothing ever waits for a person: a modal dialog without a script, a script whose step cannot
// be done (a disabled button, a missing item), a dialog still open when its script is done, a box
// or chooser without an answer all fail at once: the failure, with the caption and what the
// window shows, is recorded and handed to the failure handler (tests make it a test failure),
// and the dialog ends with IDCANCEL, the box answers IDCANCEL, the chooser is cancelled.
#pragma once

#include "platform/ui/dialogcore.h"
#include "platform/ui/driver.h"
#include "platform/ui/snapshot.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {

class Control;
class HeadlessDriver;

// What a step works on: the dialog, on its own thread.
struct ScriptContext {
    HWND dialog = nullptr;
    HeadlessDriver* driver = nullptr;
};

class Script {
public:
    using StepFunction = std::function<bool(ScriptContext& context, std::string& why)>;

    // Replaces the text of an edit, rich edit or combo box's edit field (one change).
    Script& SetText(int id, std::string text);
    // Types the text at the caret, one character (and one notification) at a time.
    Script& Type(int id, std::string text);
    // Clicks a button (push button, check box, radio button).
    Script& Click(int id);
    // Clicks a check box or radio button when it is not in that state already; fails when the
    // click did not bring it there.
    Script& Check(int id, bool checked = true);
    // Selects in a combo box, list box, list view or tab, by index or by the item's text.
    Script& Select(int id, int index);
    Script& Select(int id, std::string text);
    // Picks several rows of a list view or multiple-selection list box, as a click on the first
    // and control-clicks on the others do; fails when the list does not keep them all selected.
    Script& SelectRows(int id, std::vector<int> indexes);
    // Clicks the first character of the rich edit's link `number` (from 0, in the order of the text).
    Script& ClickLinkNumber(int id, int number);
    // A key pressed with the focus where it is: Return, Escape, Tab, Space, Back.
    Script& Key(UINT virtualKey);
    // The window's close box.
    Script& Close();
    // Any step.
    Script& Step(std::string what, StepFunction run);

    struct Entry {
        std::string what;
        StepFunction run;
    };
    const std::vector<Entry>& Steps() const { return steps_; }

private:
    std::vector<Entry> steps_;
};

// A queued answer to a box (the tests' driver makes them).
struct BoxAnswer {
    int id = IDOK;
    std::string label;   // when set, the button with this label ("&" ignored) is pressed
    bool check = false;  // the kit's check box ("Don't ask me again")
    std::string caption; // when set, only for a box with this caption
    std::string text;    // when set, only for a box whose text contains this
};

struct DialogRecord {
    UINT templateId = 0;
    HWND hwnd = nullptr;
    DWORD thread = 0;
    bool modal = false;
    bool shown = false;
    bool ended = false;
    INT_PTR result = -1;
    WindowState opened;                  // as it was made (and, for a modal one, shown)
    std::vector<WindowState> afterSteps; // after each step of its scripts
    WindowState closed;                  // as it ended (modal dialogs)
};

struct BoxRecord {
    BoxRequest request;
    BoxResponse response;
    bool answered = false;   // false: it had no answer and failed
    bool remembered = false; // answered by the kit from a remembered answer, not shown
    DWORD thread = 0;
};

struct CursorRecord {
    DWORD thread = 0;
    int cursorId = -1; // 32514 for the wait cursor, 32512 for the arrow, -1 for none
};

struct ChooserRecord {
    bool folder = false;
    std::string title;
    std::string initial; // the folder chooser's selection at start, the file dialog's proposed name
    std::string filter;  // file dialogs
    std::vector<std::string> answer; // empty: cancelled
};

class HeadlessDriver : public Driver {
public:
    HeadlessDriver();
    ~HeadlessDriver() override;

    // A script used for every opening of the dialog id (after the queued ones are used up).
    void OnEveryDialog(UINT templateId, Script script);

    // Called with each failure's text (the default writes it to stderr).
    void SetFailureHandler(std::function<void(const std::string&)> handler);

    // The driver's side.
    void RunModal(ModalRun& run) override;
    void DialogCreated(HWND dialog, UINT templateId, bool modal) override;
    void DialogEnded(HWND dialog, INT_PTR result) override;
    BoxResponse ShowBox(const BoxRequest& request) override;
    std::vector<std::string> ChooseFiles(const FileRequest& request) override;
    std::optional<std::string> ChooseFolder(const FolderRequest& request) override;
    void CursorChanged(DWORD threadId, HCURSOR cursor) override;
    void BoxRemembered(const BoxRequest& request, int answer) override;
    void Fault(const std::string& text) override;

protected:
    // The queues and records are filled and read under lock_ (see the tests' driver).
    void Failure(const std::string& text);
    bool RunSteps(HWND dialog, const Script& script, ModalRun* run, std::string& failure);
    DialogRecord* RecordOf(HWND dialog);

    mutable std::mutex lock_;
    std::map<UINT, std::deque<Script>> scripts_;
    std::map<UINT, Script> everyTime_;
    std::deque<BoxAnswer> boxAnswers_;
    std::deque<std::optional<std::string>> folderAnswers_;
    std::deque<std::vector<std::string>> fileAnswers_;
    std::vector<DialogRecord> dialogs_;
    std::vector<BoxRecord> boxes_;
    std::vector<CursorRecord> cursors_;
    std::vector<ChooserRecord> choosers_;
    std::vector<std::string> failures_;
    std::function<void(const std::string&)> failureHandler_;
};

// The control with the id among the dialog's descendants (a visible one first, so the
// controls of the page shown win over those of hidden pages); null when none.
HWND FindControl(HWND dialog, int id);
// The control with the id when a person could act on it now; otherwise null, with the reason.
Control* ReachControl(HWND dialog, int id, std::string& why);

} // namespace ui
