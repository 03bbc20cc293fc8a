// The tests' headless driver and scripts: the dialog layer's headless driver with what only tests
// call, queues of scripts and answers (and the box answers' builder) and the records to assert on,
// the script steps that only tests take (tree items, track bars, keys held, the timer clock, the
// mouse, test code and checks), and forgetting the answers the XMessageBox kit remembered.
//
//     auto driver = std::make_shared<testui::HeadlessDriver>();
//     ui::SetDriver(driver);
//     driver->OnDialog(1036, testui::Script().Type(1121, "Fix the build").Click(IDOK));
//     driver->AnswerBox(testui::BoxAnswer::Press(IDYES).Containing("Are you sure"));
//
// Scripts of a dialog id are used in order, one per opening of a modal dialog. Modeless dialogs run
// no script by themselves: Drive runs one against a window that exists, on the window's own thread,
// from any thread.
#pragma once

#include "platform/ui/controls/combobox.h"
#include "platform/ui/controls/listbox.h"
#include "platform/ui/controls/listview.h"
#include "platform/ui/controls/richedit.h"
#include "platform/ui/controls/trackbar.h"
#include "platform/ui/controls/treeview.h"
#include "platform/ui/headless.h"
#include "platform/ui/invoke.h"
#include "platform/ui/resources.h"
#include "platform/ui/xmsgbox.h"
#include "platform/win/registry.h"
#include "platform/win/timer.h"
#include "tests/support/manual_timer_clock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testui {

// An answer to a box, built as it reads: BoxAnswer::Press(IDYES).Containing("Are you sure").
struct BoxAnswer : ui::BoxAnswer {
    static BoxAnswer Press(int buttonId) {
        BoxAnswer answer;
        answer.id = buttonId;
        return answer;
    }
    static BoxAnswer PressLabel(std::string buttonLabel) {
        BoxAnswer answer;
        answer.label = std::move(buttonLabel);
        return answer;
    }
    BoxAnswer& ForCaption(std::string boxCaption) {
        caption = std::move(boxCaption);
        return *this;
    }
    BoxAnswer& Containing(std::string part) {
        text = std::move(part);
        return *this;
    }
    BoxAnswer& Checked(bool checked = true) {
        check = checked;
        return *this;
    }
};

class HeadlessDriver : public ui::HeadlessDriver {
public:
    ~HeadlessDriver() override {
        // Timers go back to real time when the clock this driver installed is still in force.
        if (clock_ && win::GetTimerClock() == clock_)
            win::SetTimerClockForTesting(nullptr);
    }

    // Scripts of a dialog id, one per opening, in the order given.
    void OnDialog(UINT templateId, ui::Script script) {
        std::lock_guard<std::mutex> hold(lock_);
        scripts_[templateId].push_back(std::move(script));
    }
    void AnswerBox(ui::BoxAnswer answer) {
        std::lock_guard<std::mutex> hold(lock_);
        boxAnswers_.push_back(std::move(answer));
    }
    void AnswerBox(int id) { AnswerBox(BoxAnswer::Press(id)); }
    // Folder chooser answers (nothing: cancel) and file dialog answers (empty: cancel).
    void AnswerFolder(std::optional<std::string> folder) {
        std::lock_guard<std::mutex> hold(lock_);
        folderAnswers_.push_back(std::move(folder));
    }
    void AnswerFiles(std::vector<std::string> paths) {
        std::lock_guard<std::mutex> hold(lock_);
        fileAnswers_.push_back(std::move(paths));
    }

    // Runs a script against a dialog that exists, on its thread; false when a step failed (the
    // failure is recorded and reported, the dialog stays as it is).
    bool Drive(HWND dialog, const ui::Script& script) {
        std::string failure;
        bool ok = false;
        bool ran = ui::RunOnWindowThread(dialog, [&] { ok = RunSteps(dialog, script, nullptr, failure); });
        if (!ran) {
            Failure("cannot drive window " + std::to_string(reinterpret_cast<UINT_PTR>(dialog)) +
                    ": it is gone");
            return false;
        }
        if (!ok) {
            UINT id = 0;
            ui::RunOnWindowThread(dialog, [&] {
                if (ui::DialogInfo* info = ui::DialogInfoOf(dialog))
                    id = info->templateId;
            });
            Failure("dialog " + std::to_string(id) + " \"" + win::GetWindowTextString(dialog) +
                    "\": " + failure);
        }
        return ok;
    }

    // The manual timer clock, installed as the process's timer clock on first use (and taken out
    // again when the driver goes, unless another clock replaced it).
    std::shared_ptr<testsupport::ManualTimerClock> Clock() {
        std::lock_guard<std::mutex> hold(lock_);
        if (!clock_) {
            clock_ = std::make_shared<testsupport::ManualTimerClock>(1000);
            win::SetTimerClockForTesting(clock_);
        }
        return clock_;
    }

    // What happened.
    std::vector<ui::DialogRecord> Dialogs() const {
        std::lock_guard<std::mutex> hold(lock_);
        return dialogs_;
    }
    // The latest record of a dialog id; an empty one when it never opened.
    ui::DialogRecord LastDialog(UINT templateId) const {
        std::lock_guard<std::mutex> hold(lock_);
        for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it)
            if (it->templateId == templateId)
                return *it;
        return ui::DialogRecord{};
    }
    std::vector<ui::BoxRecord> Boxes() const {
        std::lock_guard<std::mutex> hold(lock_);
        return boxes_;
    }
    std::vector<ui::CursorRecord> Cursors() const {
        std::lock_guard<std::mutex> hold(lock_);
        return cursors_;
    }
    std::vector<ui::ChooserRecord> Choosers() const {
        std::lock_guard<std::mutex> hold(lock_);
        return choosers_;
    }
    std::vector<std::string> Failures() const {
        std::lock_guard<std::mutex> hold(lock_);
        return failures_;
    }
    // Scripts and answers left over (unused scripts are a test's own concern).
    size_t PendingScripts(UINT templateId) const {
        std::lock_guard<std::mutex> hold(lock_);
        auto it = scripts_.find(templateId);
        return it != scripts_.end() ? it->second.size() : 0;
    }
    size_t PendingBoxAnswers() const {
        std::lock_guard<std::mutex> hold(lock_);
        return boxAnswers_.size();
    }

private:
    std::shared_ptr<testsupport::ManualTimerClock> clock_;
};

// Forgets an answer the XMessageBox kit remembered (the kit's own key unless another is given).
inline void ForgetXMessageBoxAnswer(const std::string& valueName,
                                    const std::string& registryKey = std::string()) {
    HKEY key = nullptr;
    std::string path = registryKey.empty() ? ui::kXMessageBoxKey : registryKey;
    if (win::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    win::RegDeleteValueA(key, valueName.c_str());
    win::RegCloseKey(key);
}

// A script with every step: the dialog layer's own (chainable here) and the tests' own.
class Script : public ui::Script {
public:
    Script& SetText(int id, std::string text) { return Same(ui::Script::SetText(id, std::move(text))); }
    Script& Type(int id, std::string text) { return Same(ui::Script::Type(id, std::move(text))); }
    Script& Click(int id) { return Same(ui::Script::Click(id)); }
    Script& Check(int id, bool checked = true) { return Same(ui::Script::Check(id, checked)); }
    Script& Select(int id, int index) { return Same(ui::Script::Select(id, index)); }
    Script& Select(int id, std::string text) { return Same(ui::Script::Select(id, std::move(text))); }
    Script& SelectRows(int id, std::vector<int> indexes) {
        return Same(ui::Script::SelectRows(id, std::move(indexes)));
    }
    Script& ClickLinkNumber(int id, int number) { return Same(ui::Script::ClickLinkNumber(id, number)); }
    Script& Key(UINT virtualKey) { return Same(ui::Script::Key(virtualKey)); }
    Script& Close() { return Same(ui::Script::Close()); }
    Script& Step(std::string what, StepFunction run) {
        return Same(ui::Script::Step(std::move(what), std::move(run)));
    }

    Script& DoubleClick(int id, int index) {
        return Step("double-click item " + std::to_string(index) + " of " + std::to_string(id),
                    [id, index](ui::ScriptContext& c, std::string& why) {
                        ui::Control* control = ui::ReachControl(c.dialog, id, why);
                        if (control == nullptr)
                            return false;
                        if (auto* list = dynamic_cast<ui::ListBoxControl*>(control))
                            return list->UserDoubleClick(index, why);
                        if (auto* view = dynamic_cast<ui::ListViewControl*>(control))
                            return view->UserDoubleClick(index, why);
                        why = std::string("a ") + control->Kind() + " cannot be double-clicked by item";
                        return false;
                    });
    }
    // Tree items by their texts from the top level down.
    Script& SelectItem(int id, std::vector<std::string> path) {
        return Step("select " + PathText(path) + " in " + std::to_string(id),
                    [id, path](ui::ScriptContext& c, std::string& why) {
                        ui::TreeViewControl* tree = nullptr;
                        HTREEITEM item = TreeItem(c, id, path, tree, why);
                        return item != nullptr && tree->UserSelect(item, why);
                    });
    }
    Script& Expand(int id, std::vector<std::string> path) {
        return Step("expand " + PathText(path) + " in " + std::to_string(id),
                    [id, path](ui::ScriptContext& c, std::string& why) {
                        ui::TreeViewControl* tree = nullptr;
                        HTREEITEM item = TreeItem(c, id, path, tree, why);
                        return item != nullptr && tree->UserExpand(item, true, why);
                    });
    }
    Script& Collapse(int id, std::vector<std::string> path) {
        return Step("collapse " + PathText(path) + " in " + std::to_string(id),
                    [id, path](ui::ScriptContext& c, std::string& why) {
                        ui::TreeViewControl* tree = nullptr;
                        HTREEITEM item = TreeItem(c, id, path, tree, why);
                        return item != nullptr && tree->UserExpand(item, false, why);
                    });
    }
    Script& CheckItem(int id, std::vector<std::string> path, bool checked = true) {
        return Step(std::string(checked ? "check " : "clear ") + PathText(path) + " in " + std::to_string(id),
                    [id, path, checked](ui::ScriptContext& c, std::string& why) {
                        ui::TreeViewControl* tree = nullptr;
                        HTREEITEM item = TreeItem(c, id, path, tree, why);
                        if (item == nullptr)
                            return false;
                        if (tree->GetCheck(item) == checked)
                            return true;
                        return tree->UserToggleCheck(item, why);
                    });
    }
    // Check marks of a list view or check list box item.
    Script& CheckItem(int id, int index, bool checked = true) {
        return Step(std::string(checked ? "check item " : "clear item ") + std::to_string(index) + " of " +
                        std::to_string(id),
                    [id, index, checked](ui::ScriptContext& c, std::string& why) {
                        ui::Control* control = ui::ReachControl(c.dialog, id, why);
                        if (control == nullptr)
                            return false;
                        if (auto* view = dynamic_cast<ui::ListViewControl*>(control)) {
                            if (index >= 0 && index < view->Count() && view->GetCheck(index) == checked)
                                return true;
                            return view->UserToggleCheck(index, why);
                        }
                        if (auto* list = dynamic_cast<ui::ListBoxControl*>(control)) {
                            if (index >= 0 && index < list->Count() &&
                                (list->GetCheck(index) == BST_CHECKED) == checked)
                                return true;
                            return list->UserToggleCheck(index, why);
                        }
                        why = std::string("a ") + control->Kind() + " has no item check boxes";
                        return false;
                    });
    }
    // Opens a combo box's list and closes it again.
    Script& DropDown(int id) {
        return Step("open the list of " + std::to_string(id), [id](ui::ScriptContext& c, std::string& why) {
            auto* combo = Reach<ui::ComboControl>(c, id, "a combo box", why);
            if (combo == nullptr)
                return false;
            combo->UserOpenList();
            combo->UserCloseList();
            return true;
        });
    }
    Script& Slide(int id, int position) {
        return Step("slide " + std::to_string(id) + " to " + std::to_string(position),
                    [id, position](ui::ScriptContext& c, std::string& why) {
                        auto* bar = Reach<ui::TrackBarControl>(c, id, "a track bar", why);
                        return bar != nullptr && bar->UserSlide(position, why);
                    });
    }
    // Clicks the character at `position` of a rich edit (EN_LINK when it is part of a link).
    Script& ClickLink(int id, int position) {
        return Step("click the link at " + std::to_string(position) + " of " + std::to_string(id),
                    [id, position](ui::ScriptContext& c, std::string& why) {
                        auto* rich = Reach<ui::RichEditControl>(c, id, "a rich edit", why);
                        return rich != nullptr && rich->UserClickLink(position, why);
                    });
    }
    Script& HoldKey(int virtualKey, bool down = true) {
        return Step(std::string(down ? "hold key " : "release key ") + std::to_string(virtualKey),
                    [virtualKey, down](ui::ScriptContext&, std::string&) {
                        ui::HeldKeys().at(static_cast<size_t>(virtualKey)) = down;
                        return true;
                    });
    }
    // Moves the manual timer clock (installed by the tests' driver) and handles the timers that came due.
    Script& Advance(ULONGLONG milliseconds) {
        return Step("let " + std::to_string(milliseconds) + " ms pass",
                    [milliseconds](ui::ScriptContext& c, std::string& why) {
                        auto* driver = dynamic_cast<HeadlessDriver*>(c.driver);
                        if (driver == nullptr) {
                            why = "the driver has no manual clock";
                            return false;
                        }
                        driver->Clock()->Advance(milliseconds);
                        win::WakeTimerWaitersForTesting();
                        return true;
                    });
    }
    // The mouse over the control (0: over the dialog): the cursor position moves to its middle and
    // WM_SETCURSOR goes to it; the cursor set is recorded.
    Script& Hover(int id = 0) {
        return Step("move the mouse over " + (id == 0 ? std::string("the dialog") : std::to_string(id)),
                    [id](ui::ScriptContext& c, std::string& why) {
                        HWND target = id == 0 ? c.dialog : ui::FindControl(c.dialog, id);
                        if (target == nullptr) {
                            why = "the dialog has no control " + std::to_string(id);
                            return false;
                        }
                        RECT r{};
                        win::GetWindowRect(target, &r);
                        win::SetCursorPosForTesting((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                        LRESULT handled =
                            win::SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                                              MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
                        // Nobody set a cursor: the window class's arrow shows.
                        if (handled == 0)
                            ui::SetCursor(ui::LoadStandardCursor(IDC_ARROW));
                        return true;
                    });
    }
    // The mouse leaves every window.
    Script& MouseAway() {
        return Step("move the mouse away", [](ui::ScriptContext&, std::string&) {
            win::SetCursorPosForTesting(-10000, -10000);
            return true;
        });
    }
    // Test code on the dialog's thread.
    Script& Do(std::function<void(HWND dialog)> action) {
        return Step("run test code", [action](ui::ScriptContext& c, std::string&) {
            action(c.dialog);
            return true;
        });
    }
    // A check of what the dialog shows now; a false answer fails the script with `what`.
    Script& Expect(std::function<bool(const ui::WindowState& shown)> check, std::string what) {
        return Step("expect " + what, [check, what](ui::ScriptContext& c, std::string& why) {
            ui::WindowState shown = ui::Snapshot(c.dialog);
            if (check(shown))
                return true;
            why = "expected " + what + "; it shows " + ui::Describe(shown);
            return false;
        });
    }
    // Handles the dialog thread's messages until the condition holds (or fails after the time).
    Script& WaitUntil(std::function<bool(HWND dialog)> condition, std::string what, DWORD timeoutMs = 20000) {
        return Step(
            "wait until " + what, [condition, what, timeoutMs](ui::ScriptContext& c, std::string& why) {
                auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
                for (;;) {
                    if (!ui::PumpMessages(c.dialog)) {
                        why = "the thread was asked to quit while waiting until " + what;
                        return false;
                    }
                    if (condition(c.dialog))
                        return true;
                    if (std::chrono::steady_clock::now() >= deadline) {
                        why = "gave up waiting after " + std::to_string(timeoutMs) + " ms until " + what;
                        return false;
                    }
                    win::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
                }
            });
    }

private:
    // The base's steps hand back the base; it is this script.
    Script& Same(ui::Script&) { return *this; }

    static std::string PathText(const std::vector<std::string>& path) {
        std::string out;
        for (const std::string& part : path)
            out += (out.empty() ? "" : "/") + part;
        return "\"" + out + "\"";
    }
    template <class C> static C* Reach(ui::ScriptContext& c, int id, const char* what, std::string& why) {
        ui::Control* control = ui::ReachControl(c.dialog, id, why);
        if (control == nullptr)
            return nullptr;
        auto* typed = dynamic_cast<C*>(control);
        if (typed == nullptr)
            why = "control " + std::to_string(id) + " is a " + control->Kind() + ", not " + what;
        return typed;
    }
    static HTREEITEM TreeItem(ui::ScriptContext& c, int id, const std::vector<std::string>& path,
                              ui::TreeViewControl*& tree, std::string& why) {
        tree = Reach<ui::TreeViewControl>(c, id, "a tree view", why);
        if (tree == nullptr)
            return nullptr;
        HTREEITEM item = tree->FindPath(path);
        if (item == nullptr)
            why = "the tree has no item " + PathText(path);
        return item;
    }
};

} // namespace testui
