// The steps of headless scripts: each finds its control, checks that a person could act on it,
// and acts through the control's User* operation.
#include "platform/ui/headless.h"

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combobox.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/listbox.h"
#include "platform/ui/controls/listview.h"
#include "platform/ui/controls/richedit.h"
#include "platform/ui/controls/tab.h"
#include "platform/ui/controls/trackbar.h"
#include "platform/ui/controls/treeview.h"
#include "platform/ui/resources.h"

#include <chrono>
#include <thread>

namespace ui {

namespace {

void CollectById(HWND parent, int id, std::vector<HWND>& out) {
    for (HWND w = win::GetWindow(parent, GW_CHILD); w != nullptr; w = win::GetWindow(w, GW_HWNDNEXT)) {
        if (win::GetDlgCtrlID(w) == id && DialogInfoOf(w) == nullptr)
            out.push_back(w);
        CollectById(w, id, out);
    }
}

std::string PathText(const std::vector<std::string>& path) {
    std::string out;
    for (const std::string& part : path)
        out += (out.empty() ? "" : "/") + part;
    return "\"" + out + "\"";
}

// The control a person could act on, or null with the reason.
Control* Reach(ScriptContext& context, int id, std::string& why) {
    HWND hwnd = FindControl(context.dialog, id);
    if (hwnd == nullptr) {
        why = "the dialog has no control " + std::to_string(id);
        return nullptr;
    }
    Control* control = Control::From(hwnd);
    if (control == nullptr) {
        why = "window " + std::to_string(id) + " is no control";
        return nullptr;
    }
    std::string state;
    if (!control->Usable(state)) {
        why = std::string(control->Kind()) + " " + std::to_string(id) + " is " + state;
        return nullptr;
    }
    return control;
}

template <class C> C* ReachAs(ScriptContext& context, int id, const char* what, std::string& why) {
    Control* control = Reach(context, id, why);
    if (control == nullptr)
        return nullptr;
    auto* typed = dynamic_cast<C*>(control);
    if (typed == nullptr)
        why = "control " + std::to_string(id) + " is a " + control->Kind() + ", not " + what;
    return typed;
}

HTREEITEM TreeItem(TreeViewControl& tree, const std::vector<std::string>& path, std::string& why) {
    HTREEITEM item = tree.FindPath(path);
    if (item == nullptr)
        why = "the tree has no item " + PathText(path);
    return item;
}

} // namespace

HWND FindControl(HWND dialog, int id) {
    std::vector<HWND> found;
    CollectById(dialog, id, found);
    for (HWND w : found) {
        if (win::IsWindowVisible(w))
            return w;
    }
    return found.empty() ? nullptr : found.front();
}

Script& Script::Step(std::string what, StepFunction run) {
    steps_.push_back(Entry{std::move(what), std::move(run)});
    return *this;
}

Script& Script::SetText(int id, std::string text) {
    return Step("set the text of " + std::to_string(id) + " to \"" + text + "\"",
                [id, text](ScriptContext& c, std::string& why) {
                    Control* control = Reach(c, id, why);
                    if (control == nullptr)
                        return false;
                    if (auto* edit = dynamic_cast<EditControl*>(control))
                        return edit->UserSetText(text, why);
                    if (auto* rich = dynamic_cast<RichEditControl*>(control))
                        return rich->UserSetText(text, why);
                    if (auto* combo = dynamic_cast<ComboControl*>(control))
                        return combo->UserSetText(text, why);
                    why = std::string("a ") + control->Kind() + " takes no typing";
                    return false;
                });
}

Script& Script::Type(int id, std::string text) {
    return Step("type \"" + text + "\" into " + std::to_string(id),
                [id, text](ScriptContext& c, std::string& why) {
                    Control* control = Reach(c, id, why);
                    if (control == nullptr)
                        return false;
                    if (auto* edit = dynamic_cast<EditControl*>(control))
                        return edit->UserType(text, why);
                    if (auto* rich = dynamic_cast<RichEditControl*>(control))
                        return rich->UserType(text, why);
                    if (auto* combo = dynamic_cast<ComboControl*>(control))
                        return combo->UserType(text, why);
                    why = std::string("a ") + control->Kind() + " takes no typing";
                    return false;
                });
}

Script& Script::Click(int id) {
    return Step("click " + std::to_string(id), [id](ScriptContext& c, std::string& why) {
        auto* button = ReachAs<ButtonControl>(c, id, "a button", why);
        if (button == nullptr)
            return false;
        if (button->IsGroupBox()) {
            why = "a group box cannot be clicked";
            return false;
        }
        button->UserFocus();
        button->UserClick();
        return true;
    });
}

Script& Script::Check(int id, bool checked) {
    return Step(std::string(checked ? "check " : "clear ") + std::to_string(id),
                [id, checked](ScriptContext& c, std::string& why) {
                    auto* button = ReachAs<ButtonControl>(c, id, "a check box or radio button", why);
                    if (button == nullptr)
                        return false;
                    if (!button->IsCheckBox() && !button->IsRadio()) {
                        why = "control " + std::to_string(id) + " is a " + button->Kind();
                        return false;
                    }
                    int want = checked ? BST_CHECKED : BST_UNCHECKED;
                    if (button->GetCheck() == want)
                        return true;
                    HWND hwnd = button->Hwnd();
                    button->UserFocus();
                    button->UserClick();
                    PumpMessages(c.dialog);
                    auto* after = ControlOf<ButtonControl>(hwnd);
                    if (after == nullptr || after->GetCheck() != want) {
                        why = "clicking did not " + std::string(checked ? "check" : "clear") + " it";
                        return false;
                    }
                    return true;
                });
}

Script& Script::Select(int id, int index) {
    return Step("select item " + std::to_string(index) + " of " + std::to_string(id),
                [id, index](ScriptContext& c, std::string& why) {
                    Control* control = Reach(c, id, why);
                    if (control == nullptr)
                        return false;
                    if (auto* combo = dynamic_cast<ComboControl*>(control))
                        return combo->UserSelect(index, why);
                    if (auto* list = dynamic_cast<ListBoxControl*>(control))
                        return list->UserSelect(index, false, why);
                    if (auto* view = dynamic_cast<ListViewControl*>(control))
                        return view->UserClick(index, false, why);
                    if (auto* tab = dynamic_cast<TabControl*>(control))
                        return tab->UserSelect(index, why);
                    why = std::string("a ") + control->Kind() + " has no items to select";
                    return false;
                });
}

Script& Script::Select(int id, std::string text) {
    return Step("select \"" + text + "\" in " + std::to_string(id),
                [id, text](ScriptContext& c, std::string& why) {
                    Control* control = Reach(c, id, why);
                    if (control == nullptr)
                        return false;
                    if (auto* combo = dynamic_cast<ComboControl*>(control))
                        return combo->UserSelectText(text, why);
                    if (auto* list = dynamic_cast<ListBoxControl*>(control)) {
                        for (int i = 0; i < list->Count(); ++i) {
                            std::string item;
                            if (list->GetItemText(i, item) && item == text)
                                return list->UserSelect(i, false, why);
                        }
                    } else if (auto* view = dynamic_cast<ListViewControl*>(control)) {
                        for (int i = 0; i < view->Count(); ++i) {
                            if (view->ItemText(i, 0) == text)
                                return view->UserClick(i, false, why);
                        }
                    } else if (auto* tab = dynamic_cast<TabControl*>(control)) {
                        for (int i = 0; i < tab->Count(); ++i) {
                            if (tab->Label(i) == text)
                                return tab->UserSelect(i, why);
                        }
                    } else {
                        why = std::string("a ") + control->Kind() + " has no items to select";
                        return false;
                    }
                    why = "no item \"" + text + "\"";
                    return false;
                });
}

Script& Script::SelectRows(int id, std::vector<int> indexes) {
    std::string list;
    for (int index : indexes)
        list += (list.empty() ? "" : ", ") + std::to_string(index);
    return Step("select rows " + list + " of " + std::to_string(id),
                [id, indexes](ScriptContext& c, std::string& why) {
                    if (indexes.empty()) {
                        why = "no rows named";
                        return false;
                    }
                    for (size_t i = 0; i < indexes.size(); ++i) {
                        // Each click may change the dialog: the control is reached afresh.
                        Control* control = Reach(c, id, why);
                        if (control == nullptr)
                            return false;
                        bool add = i != 0;
                        bool done = false;
                        if (auto* view = dynamic_cast<ListViewControl*>(control)) {
                            done = view->UserClick(indexes[i], add, why);
                        } else if (auto* box = dynamic_cast<ListBoxControl*>(control)) {
                            done = box->UserSelect(indexes[i], add, why);
                        } else {
                            why = std::string("a ") + control->Kind() + " has no rows to select";
                            return false;
                        }
                        if (!done)
                            return false;
                        PumpMessages(c.dialog);
                    }
                    Control* control = Reach(c, id, why);
                    if (control == nullptr)
                        return false;
                    for (int index : indexes) {
                        bool selected = false;
                        if (auto* view = dynamic_cast<ListViewControl*>(control))
                            selected = view->ItemState(index, LVIS_SELECTED) != 0;
                        else if (auto* box = dynamic_cast<ListBoxControl*>(control))
                            selected = box->IsSelected(index);
                        if (!selected) {
                            why = "row " + std::to_string(index) + " is not selected after the clicks";
                            return false;
                        }
                    }
                    return true;
                });
}

Script& Script::DoubleClick(int id, int index) {
    return Step("double-click item " + std::to_string(index) + " of " + std::to_string(id),
                [id, index](ScriptContext& c, std::string& why) {
                    Control* control = Reach(c, id, why);
                    if (control == nullptr)
                        return false;
                    if (auto* list = dynamic_cast<ListBoxControl*>(control))
                        return list->UserDoubleClick(index, why);
                    if (auto* view = dynamic_cast<ListViewControl*>(control))
                        return view->UserDoubleClick(index, why);
                    why = std::string("a ") + control->Kind() + " cannot be double-clicked by item";
                    return false;
                });
}

Script& Script::SelectItem(int id, std::vector<std::string> path) {
    return Step("select " + PathText(path) + " in " + std::to_string(id),
                [id, path](ScriptContext& c, std::string& why) {
                    auto* tree = ReachAs<TreeViewControl>(c, id, "a tree view", why);
                    HTREEITEM item = tree != nullptr ? TreeItem(*tree, path, why) : nullptr;
                    return item != nullptr && tree->UserSelect(item, why);
                });
}

Script& Script::Expand(int id, std::vector<std::string> path) {
    return Step("expand " + PathText(path) + " in " + std::to_string(id),
                [id, path](ScriptContext& c, std::string& why) {
                    auto* tree = ReachAs<TreeViewControl>(c, id, "a tree view", why);
                    HTREEITEM item = tree != nullptr ? TreeItem(*tree, path, why) : nullptr;
                    return item != nullptr && tree->UserExpand(item, true, why);
                });
}

Script& Script::Collapse(int id, std::vector<std::string> path) {
    return Step("collapse " + PathText(path) + " in " + std::to_string(id),
                [id, path](ScriptContext& c, std::string& why) {
                    auto* tree = ReachAs<TreeViewControl>(c, id, "a tree view", why);
                    HTREEITEM item = tree != nullptr ? TreeItem(*tree, path, why) : nullptr;
                    return item != nullptr && tree->UserExpand(item, false, why);
                });
}

Script& Script::CheckItem(int id, std::vector<std::string> path, bool checked) {
    return Step(std::string(checked ? "check " : "clear ") + PathText(path) + " in " + std::to_string(id),
                [id, path, checked](ScriptContext& c, std::string& why) {
                    auto* tree = ReachAs<TreeViewControl>(c, id, "a tree view", why);
                    HTREEITEM item = tree != nullptr ? TreeItem(*tree, path, why) : nullptr;
                    if (item == nullptr)
                        return false;
                    if (tree->GetCheck(item) == checked)
                        return true;
                    return tree->UserToggleCheck(item, why);
                });
}

Script& Script::CheckItem(int id, int index, bool checked) {
    return Step(std::string(checked ? "check item " : "clear item ") + std::to_string(index) + " of " +
                    std::to_string(id),
                [id, index, checked](ScriptContext& c, std::string& why) {
                    Control* control = Reach(c, id, why);
                    if (control == nullptr)
                        return false;
                    if (auto* view = dynamic_cast<ListViewControl*>(control)) {
                        if (index >= 0 && index < view->Count() && view->GetCheck(index) == checked)
                            return true;
                        return view->UserToggleCheck(index, why);
                    }
                    if (auto* list = dynamic_cast<ListBoxControl*>(control)) {
                        if (index >= 0 && index < list->Count() &&
                            (list->GetCheck(index) == BST_CHECKED) == checked)
                            return true;
                        return list->UserToggleCheck(index, why);
                    }
                    why = std::string("a ") + control->Kind() + " has no item check boxes";
                    return false;
                });
}

Script& Script::DropDown(int id) {
    return Step("open the list of " + std::to_string(id), [id](ScriptContext& c, std::string& why) {
        auto* combo = ReachAs<ComboControl>(c, id, "a combo box", why);
        if (combo == nullptr)
            return false;
        combo->UserDropDown();
        return true;
    });
}

Script& Script::Slide(int id, int position) {
    return Step("slide " + std::to_string(id) + " to " + std::to_string(position),
                [id, position](ScriptContext& c, std::string& why) {
                    auto* bar = ReachAs<TrackBarControl>(c, id, "a track bar", why);
                    return bar != nullptr && bar->UserSlide(position, why);
                });
}

Script& Script::ClickLink(int id, int position) {
    return Step("click the link at " + std::to_string(position) + " of " + std::to_string(id),
                [id, position](ScriptContext& c, std::string& why) {
                    auto* rich = ReachAs<RichEditControl>(c, id, "a rich edit", why);
                    return rich != nullptr && rich->UserClickLink(position, why);
                });
}

Script& Script::ClickLinkNumber(int id, int number) {
    return Step("click link " + std::to_string(number) + " of " + std::to_string(id),
                [id, number](ScriptContext& c, std::string& why) {
                    auto* rich = ReachAs<RichEditControl>(c, id, "a rich edit", why);
                    if (rich == nullptr)
                        return false;
                    std::vector<std::pair<int, int>> links = rich->Runs(CFE_LINK);
                    if (number < 0 || static_cast<size_t>(number) >= links.size()) {
                        why = "the rich edit shows " + std::to_string(links.size()) + " link(s), no link " +
                              std::to_string(number);
                        return false;
                    }
                    return rich->UserClickLink(links[static_cast<size_t>(number)].first, why);
                });
}

Script& Script::Key(UINT virtualKey) {
    return Step("press key " + std::to_string(virtualKey), [virtualKey](ScriptContext& c, std::string& why) {
        HWND target = win::GetFocus();
        if (target == nullptr || (target != c.dialog && !win::IsChild(c.dialog, target)))
            target = c.dialog;
        if (!win::IsWindowEnabled(c.dialog)) {
            why = "the dialog is disabled";
            return false;
        }
        win::PostMessageA(target, WM_KEYDOWN, virtualKey, 1);
        win::PostMessageA(target, WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
        return true;
    });
}

Script& Script::HoldKey(int virtualKey, bool down) {
    return Step(std::string(down ? "hold key " : "release key ") + std::to_string(virtualKey),
                [virtualKey, down](ScriptContext&, std::string&) {
                    SetKeyDown(virtualKey, down);
                    return true;
                });
}

Script& Script::Close() {
    return Step("close the window", [](ScriptContext& c, std::string&) {
        win::SendMessageA(c.dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    });
}

Script& Script::Advance(ULONGLONG milliseconds) {
    return Step("let " + std::to_string(milliseconds) + " ms pass",
                [milliseconds](ScriptContext& c, std::string&) {
                    c.driver->Clock()->Advance(milliseconds);
                    win::WakeTimerWaiters();
                    return true;
                });
}

Script& Script::Hover(int id) {
    return Step("move the mouse over " + (id == 0 ? std::string("the dialog") : std::to_string(id)),
                [id](ScriptContext& c, std::string& why) {
                    HWND target = id == 0 ? c.dialog : FindControl(c.dialog, id);
                    if (target == nullptr) {
                        why = "the dialog has no control " + std::to_string(id);
                        return false;
                    }
                    RECT r{};
                    win::GetWindowRect(target, &r);
                    win::SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                    LRESULT handled =
                        win::SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                                          MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
                    // Nobody set a cursor: the window class's arrow shows.
                    if (handled == 0)
                        SetCursor(LoadStandardCursor(IDC_ARROW));
                    return true;
                });
}

Script& Script::MouseAway() {
    return Step("move the mouse away", [](ScriptContext&, std::string&) {
        win::SetCursorPos(-10000, -10000);
        return true;
    });
}

Script& Script::Do(std::function<void(HWND dialog)> action) {
    return Step("run test code", [action](ScriptContext& c, std::string&) {
        action(c.dialog);
        return true;
    });
}

Script& Script::Expect(std::function<bool(const WindowState& shown)> check, std::string what) {
    return Step("expect " + what, [check, what](ScriptContext& c, std::string& why) {
        WindowState shown = Snapshot(c.dialog);
        if (check(shown))
            return true;
        why = "expected " + what + "; it shows " + Describe(shown);
        return false;
    });
}

Script& Script::WaitUntil(std::function<bool(HWND dialog)> condition, std::string what, DWORD timeoutMs) {
    return Step("wait until " + what, [condition, what, timeoutMs](ScriptContext& c, std::string& why) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (!PumpMessages(c.dialog)) {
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

BoxAnswer BoxAnswer::Press(int id) {
    BoxAnswer answer;
    answer.id = id;
    return answer;
}

BoxAnswer BoxAnswer::PressLabel(std::string label) {
    BoxAnswer answer;
    answer.label = std::move(label);
    return answer;
}

BoxAnswer& BoxAnswer::ForCaption(std::string boxCaption) {
    caption = std::move(boxCaption);
    return *this;
}

BoxAnswer& BoxAnswer::Containing(std::string part) {
    text = std::move(part);
    return *this;
}

BoxAnswer& BoxAnswer::Checked(bool checked) {
    check = checked;
    return *this;
}

} // namespace ui
