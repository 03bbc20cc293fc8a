/*
 * Carries out one UserAction on the controls of a dialog, calling the operations that stand for a
 * person's input. Apply checks that the dialog still exists and branches on the action's type;
 * text, selection and tree actions go on to ApplyEdit, ApplySelect and ApplyTree, which find the
 * concrete control class first. The controls are looked up from their handles at this point,
 * because they may have changed or gone since the person acted. A refusal comes back as false,
 * normally with the reason in `why`.
 */
#include "platform/ui/qt/user_actions.h"

#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combobox.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/listbox.h"
#include "platform/ui/controls/listview.h"
#include "platform/ui/controls/richedit.h"
#include "platform/ui/controls/tab.h"
#include "platform/ui/controls/trackbar.h"
#include "platform/ui/controls/treeview.h"
#include "platform/ui/dialogcore.h"

namespace ui::qt {

namespace {

// "\n" as the layer's edits keep line breaks.
std::string LayerBreaks(const std::string& text) {
    // Turns "a\nb" into "a\r\nb". A "\r" already there is dropped and made anew before its "\n",
    // so "\r\n" is not doubled.
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        if (c != '\r')
            out += c;
    }
    return out;
}

// A rich edit keeps one "\r" per line break.
std::string RichBreaks(const std::string& text) {
    // Replaces byte for byte, so the length stays the same; the text must hold bare "\n" breaks,
    // as "\r\n" would become two breaks.
    std::string out = text;
    for (char& c : out) {
        if (c == '\n')
            c = '\r';
    }
    return out;
}

// Typed text with "\n" line breaks, as a person's Return key.
std::string TypedBreaks(const std::string& text) {
    // Takes both forms the controls keep: "\r\n" from an edit and a lone "\r" from a rich edit
    // each become one "\n".
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// An edit's new text as a person makes it: the changed middle is selected and typed over, so the
// control sends what typing sends; a plain deletion replaces the whole text.
template <class E, class Pos>
bool EditTo(E& edit, const std::string& current, const std::string& wanted, std::string& why) {
    // From "abcd" to "abXd" the prefix is 2 and the suffix 1, so the range 2 to 3 is selected and
    // "X" is typed over it.
    size_t prefix = 0;
    while (prefix < current.size() && prefix < wanted.size() && current[prefix] == wanted[prefix])
        ++prefix;
    size_t suffix = 0;
    // The suffix may not reach into the prefix: from "aa" to "aaa" the prefix takes 2, the suffix
    // stays 0 and one "a" is typed at the end.
    while (suffix < current.size() - prefix && suffix < wanted.size() - prefix &&
           current[current.size() - 1 - suffix] == wanted[wanted.size() - 1 - suffix])
        ++suffix;
    // Whole characters of UTF-8 and whole line breaks only.
    while (prefix > 0 && ((static_cast<unsigned char>(current[prefix]) & 0xC0) == 0x80 ||
                          (current[prefix] == '\n' && current[prefix - 1] == '\r')))
        --prefix;
    // Bytes C3 A9 changed to C5 A9 share their last byte, yet that is half a character, so the
    // suffix goes back to 0. The comparison with `prefix` keeps the look at the preceding byte
    // inside the changed middle.
    while (suffix > 0 && ((static_cast<unsigned char>(current[current.size() - suffix]) & 0xC0) == 0x80 ||
                          (current[current.size() - suffix] == '\n' && current.size() - suffix > prefix &&
                           current[current.size() - suffix - 1] == '\r')))
        --suffix;
    std::string typed = wanted.substr(prefix, wanted.size() - suffix - prefix);
    // Equal texts leave nothing to type either and take this way too.
    if (typed.empty())
        return edit.UserSetText(wanted, why);
    // The positions are byte offsets into `current`, so it must be the text the control holds at
    // this moment.
    edit.SetSel(static_cast<Pos>(prefix), static_cast<Pos>(current.size() - suffix));
    return edit.UserType(TypedBreaks(typed), why);
}

// Gives the control as a C, or null with `why` set when the handle yields no such control or the
// control reports that it cannot be used now. Callers can therefore return false at once on null.
template <class C> C* Usable(HWND hwnd, std::string& why) {
    auto* control = ControlOf<C>(hwnd);
    if (control == nullptr) {
        why = "the control is gone";
        return nullptr;
    }
    std::string state;
    if (!control->Usable(state)) {
        why = std::string(control->Kind()) + " is " + state;
        return nullptr;
    }
    return control;
}

// The action carries the whole wanted text, not the keystrokes. It is compared with what the
// control holds now, after its breaks are put in that control's own form; otherwise each line
// break would count as a difference. A combo box takes the text whole.
bool ApplyEdit(const UserAction& a, std::string& why) {
    Control* control = Usable<Control>(a.control, why);
    if (control == nullptr)
        return false;
    if (auto* edit = dynamic_cast<EditControl*>(control))
        return EditTo<EditControl, int>(*edit, edit->Text(), LayerBreaks(a.text), why);
    if (auto* rich = dynamic_cast<RichEditControl*>(control))
        return EditTo<RichEditControl, LONG>(*rich, rich->Content(), RichBreaks(a.text), why);
    if (auto* combo = dynamic_cast<ComboControl*>(control))
        return combo->UserSetText(a.text, why);
    why = std::string("a ") + control->Kind() + " takes no typing";
    return false;
}

// The index means an item, row or tab depending on the class found. The flag is passed on only to
// list boxes and list views.
bool ApplySelect(const UserAction& a, std::string& why) {
    Control* control = Usable<Control>(a.control, why);
    if (control == nullptr)
        return false;
    if (auto* combo = dynamic_cast<ComboControl*>(control))
        return combo->UserSelect(a.index, why);
    if (auto* list = dynamic_cast<ListBoxControl*>(control))
        return list->UserSelect(a.index, a.flag, why);
    if (auto* view = dynamic_cast<ListViewControl*>(control))
        return view->UserClick(a.index, a.flag, why);
    if (auto* tab = dynamic_cast<TabControl*>(control))
        return tab->UserSelect(a.index, why);
    why = "nothing to select";
    return false;
}

// Tree items travel as paths, not handles, so the item is searched for again here and may no
// longer be found.
bool ApplyTree(const UserAction& a, std::string& why) {
    auto* tree = Usable<TreeViewControl>(a.control, why);
    if (tree == nullptr)
        return false;
    HTREEITEM item = tree->FindPath(a.path);
    if (item == nullptr) {
        why = "the tree item is gone";
        return false;
    }
    switch (a.type) {
    case UserAction::Type::SelectTree:
        return tree->UserSelect(item, why);
    case UserAction::Type::ExpandTree:
        return tree->UserExpand(item, a.flag, why);
    case UserAction::Type::DoubleClick:
        return tree->UserDoubleClick(item, why);
    // Apply sends four types here, so what remains for this branch is ToggleCheck.
    default:
        return tree->UserToggleCheck(item, why);
    }
}

} // namespace

bool Apply(const UserAction& a, std::string& why) {
    if (!win::IsWindow(a.dialog)) {
        why = "the dialog is gone";
        return false;
    }
    switch (a.type) {
    case UserAction::Type::Click: {
        auto* button = Usable<ButtonControl>(a.control, why);
        if (button == nullptr)
            return false;
        // The focus moves before the click, the order a mouse press on a button gives.
        button->UserFocus();
        button->UserClick();
        return true;
    }
    case UserAction::Type::Edit:
        return ApplyEdit(a, why);
    case UserAction::Type::Select: {
        if (ApplySelect(a, why))
            return true;
        // A list the person opened does not stay open behind a pick that was refused.
        if (auto* combo = ControlOf<ComboControl>(a.control))
            combo->UserCloseList();
        return false;
    }
    case UserAction::Type::DoubleClick:
        // A path is what marks the action as meant for a tree view; list boxes and list views go
        // by index.
        if (!a.path.empty())
            return ApplyTree(a, why);
        if (auto* list = ControlOf<ListBoxControl>(a.control))
            return list->UserDoubleClick(a.index, why);
        if (auto* view = ControlOf<ListViewControl>(a.control))
            return view->UserDoubleClick(a.index, why);
        why = "nothing to double-click";
        return false;
    case UserAction::Type::ToggleCheck:
        if (!a.path.empty())
            return ApplyTree(a, why);
        if (auto* view = ControlOf<ListViewControl>(a.control))
            return view->UserToggleCheck(a.index, why);
        if (auto* list = ControlOf<ListBoxControl>(a.control))
            return list->UserToggleCheck(a.index, why);
        why = "no item check boxes";
        return false;
    case UserAction::Type::SelectTree:
    case UserAction::Type::ExpandTree:
        return ApplyTree(a, why);
    case UserAction::Type::Slide: {
        auto* bar = Usable<TrackBarControl>(a.control, why);
        return bar != nullptr && bar->UserSlide(a.index, why);
    }
    case UserAction::Type::ClickLink: {
        auto* rich = ControlOf<RichEditControl>(a.control);
        return rich != nullptr && rich->UserClickLink(a.index, why);
    }
    case UserAction::Type::DropDown:
        // On null, Usable has already filled in `why`.
        if (auto* combo = Usable<ComboControl>(a.control, why)) {
            combo->UserOpenList();
            return true;
        }
        return false;
    case UserAction::Type::CloseUp:
        // The list closes even when the control was disabled meanwhile.
        if (auto* combo = ControlOf<ComboControl>(a.control)) {
            combo->UserCloseList();
            return true;
        }
        why = "the control is gone";
        return false;
    case UserAction::Type::Key: {
        // Keys go to the focused window only when it is the dialog or lies inside it. With the
        // focus elsewhere or nowhere, the dialog itself gets them.
        HWND target = win::GetFocus();
        if (target == nullptr || (target != a.dialog && !win::IsChild(a.dialog, target)))
            target = a.dialog;
        // Posted, not sent: the keys then pass through the thread's message loop, while a sent
        // message would go straight to the window procedure. True therefore means queued, not yet
        // handled.
        win::PostMessageA(target, WM_KEYDOWN, static_cast<WPARAM>(a.index), 1);
        // The low word is a repeat count of 1; the two top bits say that the key was down before
        // and is now being released.
        win::PostMessageA(target, WM_KEYUP, static_cast<WPARAM>(a.index), static_cast<LPARAM>(0xC0000001u));
        return true;
    }
    case UserAction::Type::Close:
        // Sent as the close box's system command, so the dialog's own handling decides what
        // happens. The answer is true even if the dialog stays open.
        win::SendMessageA(a.dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    case UserAction::Type::Focus:
        if (!win::IsWindow(a.control) || !win::IsWindowEnabled(a.control)) {
            why = "the control cannot take the focus";
            return false;
        }
        // A control that already has the focus is left alone, and the action counts as done.
        if (win::GetFocus() != a.control)
            win::SetFocus(a.control);
        return true;
    case UserAction::Type::Move: {
        // A window that the layer keeps inside another is placed in that one's client area.
        POINT at = a.at;
        if (HWND parent = win::GetAncestor(a.dialog, GA_PARENT))
            win::ScreenToClient(parent, &at);
        // Only the position changes: the flags make the zero size ignored and leave stacking order
        // and activation as they are. With a parent whose client area starts at (100, 50), a
        // screen place of (300, 200) arrives here as (200, 150).
        win::SetWindowPos(a.dialog, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    }
    case UserAction::Type::Scroll:
        // A line number holds only for the text it was counted in, so the generation of that text
        // goes along with it.
        if (auto* edit = ControlOf<EditControl>(a.control))
            return edit->UserScroll(a.index, a.textGeneration, why);
        why = "the control keeps no scrolled line";
        return false;
    case UserAction::Type::Refresh:
        why = "nothing a person does";
        return false;
    }
    // Each enumerator has a case that returns, so only a value outside the enum gets here.
    return false;
}

} // namespace ui::qt
