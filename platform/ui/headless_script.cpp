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

namespace ui {

namespace {

// Walks the whole tree below parent depth first, so a match comes before the matches among its own
// descendants, and siblings keep their window order. The search goes on below a match, because the
// same id may occur again on another page.
void CollectById(HWND parent, int id, std::vector<HWND>& out) {
    for (HWND w = win::GetWindow(parent, GW_CHILD); w != nullptr; w = win::GetWindow(w, GW_HWNDNEXT)) {
        // A nested dialog is passed over even when its own id equals the one sought, but its
        // children are still searched.
        if (win::GetDlgCtrlID(w) == id && DialogInfoOf(w) == nullptr)
            out.push_back(w);
        CollectById(w, id, out);
    }
}

Control* Reach(ScriptContext& context, int id, std::string& why) {
    return ReachControl(context.dialog, id, why);
}

// Null comes back in two cases, both with why filled: ReachControl refused the control, or it is
// there and usable but of another class. The pointer is good only while the control lives, so a
// step that lets messages run must look the control up again.
template <class C> C* ReachAs(ScriptContext& context, int id, const char* what, std::string& why) {
    Control* control = Reach(context, id, why);
    if (control == nullptr)
        return nullptr;
    auto* typed = dynamic_cast<C*>(control);
    if (typed == nullptr)
        why = "control " + std::to_string(id) + " is a " + control->Kind() + ", not " + what;
    return typed;
}

} // namespace

// Gathers every match before choosing, since the first in window order may sit on a hidden page
// while a later one is on the page shown.
HWND FindControl(HWND dialog, int id) {
    std::vector<HWND> found;
    CollectById(dialog, id, found);
    for (HWND w : found) {
        if (win::IsWindowVisible(w))
            return w;
    }
    // A hidden match is still returned, so that ReachControl can say what state the control is in
    // instead of calling it missing.
    return found.empty() ? nullptr : found.front();
}

// Goes from window to Control object to usability and stops at the first that fails, each with its
// own reason. On success why is left untouched, so callers should read it only after a null.
Control* ReachControl(HWND dialog, int id, std::string& why) {
    HWND hwnd = FindControl(dialog, id);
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
    // Usable puts the obstacle into state, worded so that it completes the sentence built from the
    // kind and the id.
    if (!control->Usable(state)) {
        why = std::string(control->Kind()) + " " + std::to_string(id) + " is " + state;
        return nullptr;
    }
    return control;
}

// Nothing is run or looked up here. Ids are resolved when the step runs, so a script can be built
// before its dialog exists and be used again for each opening. The returned reference is what lets
// calls be chained.
Script& Script::Step(std::string what, StepFunction run) {
    steps_.push_back(Entry{std::move(what), std::move(run)});
    return *this;
}

Script& Script::SetText(int id, std::string text) {
    // The id and the text are captured by value, because the stored step runs long after this
    // call's parameters are gone.
    return Step("set the text of " + std::to_string(id) + " to \"" + text + "\"",
                [id, text](ScriptContext& c, std::string& why) {
                    Control* control = Reach(c, id, why);
                    if (control == nullptr)
                        return false;
                    // The class of the control decides which operation is used. Its result and its
                    // reason become those of the step, so nothing is checked again here.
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

// Chooses among the same three kinds of control as SetText but goes through UserType, so a handler
// that reacts to each change runs for the partial texts too.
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
        // Group boxes are ButtonControls as well, so the cast above lets them through and they
        // have to be refused here.
        if (button->IsGroupBox()) {
            why = "a group box cannot be clicked";
            return false;
        }
        // The focus moves before the click, as it does under a mouse, so the click's handler
        // already finds the button focused.
        button->UserFocus();
        button->UserClick();
        // Success means only that the click was made; what it led to is not examined, unlike in
        // Check.
        return true;
    });
}

Script& Script::Check(int id, bool checked) {
    return Step(std::string(checked ? "check " : "clear ") + std::to_string(id),
                [id, checked](ScriptContext& c, std::string& why) {
                    auto* button = ReachAs<ButtonControl>(c, id, "a check box or radio button", why);
                    if (button == nullptr)
                        return false;
                    // Push buttons and group boxes pass the cast too, but have no checked state to
                    // bring about.
                    if (!button->IsCheckBox() && !button->IsRadio()) {
                        why = "control " + std::to_string(id) + " is a " + button->Kind();
                        return false;
                    }
                    int want = checked ? BST_CHECKED : BST_UNCHECKED;
                    // A control already in the wanted state is not clicked, so the dialog gets no
                    // notification from this step.
                    if (button->GetCheck() == want)
                        return true;
                    // The handle is kept because the click may destroy or replace the control,
                    // after which the button pointer must not be used.
                    HWND hwnd = button->Hwnd();
                    button->UserFocus();
                    button->UserClick();
                    // Lets the dialog handle what the click left in its queue, so that the state
                    // read below is the settled one.
                    PumpMessages(c.dialog);
                    auto* after = ControlOf<ButtonControl>(hwnd);
                    // One click is tried and then judged. Clearing a radio button that stays set
                    // when clicked fails here, as does clearing a three-state box that goes from
                    // checked to indeterminate.
                    if (after == nullptr || after->GetCheck() != want) {
                        why = "clicking did not " + std::string(checked ? "check" : "clear") + " it";
                        return false;
                    }
                    return true;
                });
}

// The index is handed on without a range check; the control's own operation judges it and gives
// the reason. The false passed to list boxes and list views asks for a plain selection, not one
// added to the rows already selected.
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
                    // A combo box does its own search by text; the other kinds are searched here.
                    if (auto* combo = dynamic_cast<ComboControl*>(control))
                        return combo->UserSelectText(text, why);
                    if (auto* list = dynamic_cast<ListBoxControl*>(control)) {
                        // The comparison is exact, including case, and the first of several equal
                        // items wins. An item whose text cannot be read is skipped.
                        for (int i = 0; i < list->Count(); ++i) {
                            std::string item;
                            if (list->GetItemText(i, item) && item == text)
                                return list->UserSelect(i, false, why);
                        }
                    } else if (auto* view = dynamic_cast<ListViewControl*>(control)) {
                        for (int i = 0; i < view->Count(); ++i) {
                            // Only column 0 of a list view is compared, so text in other columns
                            // does not find a row.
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
                    // Reached when a list box, list view or tab was searched in full without a
                    // match, which includes an empty one.
                    why = "no item \"" + text + "\"";
                    return false;
                });
}

Script& Script::SelectRows(int id, std::vector<int> indexes) {
    std::string list;
    // Builds the list for the step's description: indexes 2 and 5 give "2, 5".
    for (int index : indexes)
        list += (list.empty() ? "" : ", ") + std::to_string(index);
    return Step("select rows " + list + " of " + std::to_string(id),
                [id, indexes](ScriptContext& c, std::string& why) {
                    // An empty list fails when the step runs, not when the script is built, so it
                    // is reported like any other failed step.
                    if (indexes.empty()) {
                        why = "no rows named";
                        return false;
                    }
                    for (size_t i = 0; i < indexes.size(); ++i) {
                        // Each click may change the dialog: the control is reached afresh.
                        Control* control = Reach(c, id, why);
                        if (control == nullptr)
                            return false;
                        // The first click replaces the old selection and the later ones add to it:
                        // for rows 2 and 5 the calls are (2, false) and (5, true).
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
                        // The dialog handles the effects of this click before the next one, as it
                        // would between two clicks of a person.
                        PumpMessages(c.dialog);
                    }
                    // Reached once more because the messages after the last click may have
                    // replaced, hidden or disabled the list.
                    Control* control = Reach(c, id, why);
                    if (control == nullptr)
                        return false;
                    // Checked only after all clicks, since a later click can undo an earlier one:
                    // if the list keeps just the last row, rows 2 and 5 fail with row 2 named.
                    // Further selected rows that were not asked for are not noticed.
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

Script& Script::ClickLinkNumber(int id, int number) {
    return Step("click link " + std::to_string(number) + " of " + std::to_string(id),
                [id, number](ScriptContext& c, std::string& why) {
                    auto* rich = ReachAs<RichEditControl>(c, id, "a rich edit", why);
                    if (rich == nullptr)
                        return false;
                    // Each run's first member is the position that gets clicked.
                    std::vector<std::pair<int, int>> links = rich->Runs(CFE_LINK);
                    // With two links the valid numbers are 0 and 1; number 2 fails with "shows 2
                    // link(s), no link 2".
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
        // GetFocus knows only the calling thread's focus, so the step has to run on the dialog's
        // thread. If the focus is nowhere or outside the dialog, the dialog itself gets the key.
        HWND target = win::GetFocus();
        if (target == nullptr || (target != c.dialog && !win::IsChild(c.dialog, target)))
            target = c.dialog;
        // Posted messages reach a disabled window too, so the check a real key press would meet
        // has to be made here.
        if (!win::IsWindowEnabled(c.dialog)) {
            why = "the dialog is disabled";
            return false;
        }
        // Posted, not sent, so the key passes through the message loop, where dialog keys such as
        // Tab and Return are handled. The step is done once both messages are queued, before they
        // take effect.
        win::PostMessageA(target, WM_KEYDOWN, virtualKey, 1);
        // The low bits give a repeat count of 1; the two top bits mark a key that was down and is
        // now released.
        win::PostMessageA(target, WM_KEYUP, virtualKey, static_cast<LPARAM>(0xC0000001u));
        return true;
    });
}

Script& Script::Close() {
    return Step("close the window", [](ScriptContext& c, std::string&) {
        // Sent, not posted, so the dialog has dealt with the request when the step returns. The
        // step succeeds even if the dialog chooses to stay open.
        win::SendMessageA(c.dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    });
}

} // namespace ui
