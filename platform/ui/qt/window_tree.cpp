#include "platform/ui/qt/window_tree.h"

#include "platform/ui/controls/animate.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combobox.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/listbox.h"
#include "platform/ui/controls/listview.h"
#include "platform/ui/controls/richedit.h"
#include "platform/ui/controls/row_log.h"
#include "platform/ui/controls/static.h"
#include "platform/ui/controls/treeview.h"
#include "platform/ui/dialogcore.h"
#include "platform/ui/resources.h"
#include "platform/win/geometry.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <tuple>

namespace ui::qt {

namespace {

WidgetKind StaticKind(DWORD style) {
    switch (style & SS_TYPEMASK) {
    case SS_ICON:
    case SS_BITMAP:
        return WidgetKind::Icon;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME:
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME:
    case SS_OWNERDRAW:
        return WidgetKind::Frame;
    default:
        return WidgetKind::Label;
    }
}

void Classify(HWND hwnd, WindowNode& node) {
    Control* control = Control::From(hwnd);
    std::string_view kind = node.state.kind;
    if (control == nullptr) {
        node.kind = DialogInfoOf(hwnd) != nullptr ? WidgetKind::Page : WidgetKind::Other;
        return;
    }
    if (auto* button = dynamic_cast<ButtonControl*>(control)) {
        node.kind = button->IsGroupBox()   ? WidgetKind::GroupBox
                    : button->IsCheckBox() ? WidgetKind::CheckBox
                    : button->IsRadio()    ? WidgetKind::RadioButton
                                           : WidgetKind::PushButton;
    } else if (auto* label = dynamic_cast<StaticControl*>(control)) {
        node.kind = StaticKind(node.state.style);
        node.icon = ResourceIdOf(label->Icon());
        DWORD type = node.state.style & SS_TYPEMASK;
        node.wrap = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
    } else if (auto* edit = dynamic_cast<EditControl*>(control)) {
        node.kind = WidgetKind::Edit;
        node.multiline = edit->Multiline();
        node.password = (node.state.style & ES_PASSWORD) != 0;
        edit->GetSel(node.selStart, node.selEnd);
    } else if (auto* rich = dynamic_cast<RichEditControl*>(control)) {
        node.kind = WidgetKind::RichEdit;
        node.multiline = (node.state.style & ES_MULTILINE) != 0;
        LONG first = 0, end = 0;
        rich->GetSel(first, end);
        node.selStart = static_cast<int>(first);
        node.selEnd = static_cast<int>(end);
    } else if (auto* combo = dynamic_cast<ComboControl*>(control)) {
        node.kind = WidgetKind::ComboBox;
        node.editableCombo = combo->HasEdit();
        node.dropped = combo->Dropped();
        node.openings = combo->Openings();
    } else if (dynamic_cast<ListBoxControl*>(control) != nullptr) {
        node.kind = WidgetKind::ListBox;
        node.checkList = kind == "check list box";
    } else if (auto* view = dynamic_cast<ListViewControl*>(control)) {
        node.kind = WidgetKind::ListView;
        for (int c = 0; c < view->ColumnCount(); ++c)
            node.columnWidths.push_back(view->ColumnWidth(c));
        node.itemChecks =
            !node.state.checks.empty() ||
            (win::SendMessageA(hwnd, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_CHECKBOXES) != 0;
    } else if (kind == "tree view") {
        node.kind = WidgetKind::TreeView;
        node.itemChecks = (node.state.style & TVS_CHECKBOXES) != 0;
    } else if (kind == "tab") {
        node.kind = WidgetKind::Tab;
    } else if (kind == "progress bar") {
        node.kind = WidgetKind::Progress;
    } else if (kind == "track bar") {
        node.kind = WidgetKind::TrackBar;
    } else if (auto* animation = dynamic_cast<AnimateControl*>(control)) {
        node.kind = WidgetKind::Animation;
        node.clip = !animation->Clip().empty();
        node.playing = animation->Playing();
    }
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool SameState(const ControlState& a, const ControlState& b) {
    return a.hwnd == b.hwnd && a.id == b.id && a.className == b.className && a.kind == b.kind &&
           a.text == b.text && a.style == b.style && a.exStyle == b.exStyle && a.enabled == b.enabled &&
           a.visible == b.visible && a.focused == b.focused && SameRect(a.rect, b.rect) &&
           a.checked == b.checked && a.readOnly == b.readOnly && a.isDefault == b.isDefault &&
           a.items == b.items && a.selection == b.selection && a.checks == b.checks &&
           a.columns == b.columns && a.rows == b.rows && a.tree == b.tree && a.position == b.position &&
           a.rangeMin == b.rangeMin && a.rangeMax == b.rangeMax && a.underlines == b.underlines &&
           a.links == b.links && a.font == b.font && a.detail == b.detail;
}

// The window's part of a control's state, as DescribeFrame reads it.
bool SameFrame(const ControlState& a, const ControlState& b) {
    return a.hwnd == b.hwnd && a.id == b.id && a.className == b.className && a.kind == b.kind &&
           a.style == b.style && a.exStyle == b.exStyle && a.enabled == b.enabled && a.visible == b.visible &&
           a.focused == b.focused && SameRect(a.rect, b.rect) && a.font == b.font;
}

// The node copied without the parts of its state named, which stay with it, nor its children.
template <class... Parts> WindowNode CopyWithout(WindowNode& node, Parts ControlState::*... parts) {
    auto held = std::make_tuple(std::move(node.state.*parts)...);
    std::vector<WindowNode> children = std::move(node.children);
    WindowNode copy = node;
    std::apply([&node, parts...](auto&... part) { ((node.state.*parts = std::move(part)), ...); }, held);
    node.children = std::move(children);
    return copy;
}

// The remembered node without what a read that found it unchanged leaves out, copied without
// copying its items, rows or tree.
WindowNode Shell(WindowNode& node) {
    return CopyWithout(node, &ControlState::text, &ControlState::items, &ControlState::checks,
                       &ControlState::columns, &ControlState::rows, &ControlState::tree);
}

// The node's own state, its children aside.
bool SameNode(const WindowNode& a, const WindowNode& b) {
    return a.kind == b.kind && SameState(a.state, b.state) && a.multiline == b.multiline &&
           a.password == b.password && a.editableCombo == b.editableCombo && a.checkList == b.checkList &&
           a.itemChecks == b.itemChecks && a.wrap == b.wrap && a.columnWidths == b.columnWidths &&
           a.dropped == b.dropped && a.openings == b.openings && a.icon == b.icon && a.clip == b.clip &&
           a.playing == b.playing && a.selStart == b.selStart && a.selEnd == b.selEnd &&
           a.textGeneration == b.textGeneration && a.current == b.current;
}

// A node as the memory keeps it: without its children, an edit's without its text but its length.
WindowNode Remembered(WindowNode& node, bool follows) {
    std::vector<WindowNode> children = std::move(node.children);
    WindowNode kept = node;
    node.children = std::move(children);
    if (follows) {
        kept.textFrom = node.textFrom + node.state.text.size();
        kept.state.text.clear();
    }
    return kept;
}

// Leaves out what the window already has.
void LeaveOut(WindowNode& node) {
    node.same = true;
    node.state.text.clear();
    node.state.items.clear();
    node.state.rows.clear();
    node.state.tree.clear();
    node.state.checks.clear();
    node.state.columns.clear();
}

// Reads a list whose rows are logged. When the log reaches back to the last read, only the rows
// changed since are copied, as splices of the rows the window shows: the node is `spliced`.
// Otherwise its rows are read whole into its state.
void ReadRows(Control& control, const LoggedRows& rows, const WindowNode* last, WindowNode& node) {
    node.rowMark = rows.Log().Mark();
    node.rowCount = rows.RowCount();
    std::vector<RowSpan> spans;
    bool known = last != nullptr && last->rowMark != 0 && rows.Log().Since(last->rowMark, spans);
    // The spans must lead from the rows read last to the rows now.
    int count = known ? last->rowCount : 0;
    for (const RowSpan& span : spans) {
        known = known && span.at >= 0 && span.now >= 0 && span.was >= 0 && span.at + span.was <= count;
        count += span.now - span.was;
    }
    if (!known || count != node.rowCount) {
        control.Describe(node.state);
        return;
    }
    rows.DescribeAllButRows(node.state);
    int before = last->rowCount;
    for (const RowSpan& span : spans) {
        ControlState part;
        rows.DescribeRows(part, span.at, span.now);
        RowSplice splice;
        splice.before = before;
        splice.from = span.at;
        splice.removed = span.was;
        splice.items = std::move(part.items);
        splice.rows = std::move(part.rows);
        splice.checks = std::move(part.checks);
        node.splices.push_back(std::move(splice));
        before += span.now - span.was;
    }
    node.spliced = true;
}

// Reads a tree. When its log reaches back to the last read, only the items changed since are
// copied: each with its subtree when its children changed, and none that lies in a subtree sent.
// Otherwise the tree is read whole into the state.
void ReadTree(const TreeViewControl& tree, const WindowNode* last, WindowNode& node) {
    node.rowMark = tree.Mark();
    node.current = tree.PathOf(tree.Selected());
    std::vector<TreeViewControl::Touch> touched;
    // Check boxes turned on or off change every item.
    bool known = last != nullptr && last->rowMark != 0 && tree.TouchedSince(last->rowMark, touched) &&
                 ((last->state.style ^ tree.Style()) & TVS_CHECKBOXES) == 0;
    std::map<HTREEITEM, bool> items;
    for (const auto& [item, children] : touched) {
        known = known && item != nullptr;
        if (known && tree.Exists(item))
            items[item] = items[item] || children;
    }
    if (!known) {
        tree.Describe(node.state);
        return;
    }
    tree.DescribeAllButItems(node.state);
    for (const auto& [item, children] : items) {
        bool covered = false;
        for (HTREEITEM up = tree.Next(item, TVGN_PARENT); up != nullptr && !covered;
             up = tree.Next(up, TVGN_PARENT)) {
            auto it = items.find(up);
            covered = it != items.end() && it->second;
        }
        if (covered)
            continue;
        TreePatch patch;
        patch.path = tree.PathOf(item);
        patch.item = tree.DescribeItem(item, children);
        patch.children = children;
        node.patches.push_back(std::move(patch));
    }
    node.patched = true;
}

// The node without its rows or tree, copied without copying them.
WindowNode WithoutRows(WindowNode& node) {
    return CopyWithout(node, &ControlState::items, &ControlState::checks, &ControlState::rows,
                       &ControlState::tree);
}

// An update's tree as a patch that replaces what the window shows.
TreePatch WholeTree(WindowNode& node) {
    TreePatch whole;
    whole.item.children = std::move(node.state.tree);
    whole.children = true;
    return whole;
}

// An update's rows as a splice that replaces what the window shows.
RowSplice WholeRows(WindowNode& node) {
    RowSplice whole;
    whole.before = -1;
    whole.removed = -1;
    whole.items = std::move(node.state.items);
    whole.rows = std::move(node.state.rows);
    whole.checks = std::move(node.state.checks);
    return whole;
}

void ReadChildren(HWND parent, WindowNode& node, ReadMemory& memory, std::map<HWND, WindowNode>& seen) {
    for (HWND w = win::GetWindow(parent, GW_CHILD); w != nullptr; w = win::GetWindow(w, GW_HWNDNEXT)) {
        WindowNode child;
        auto before = memory.nodes.find(w);
        WindowNode* last = before != memory.nodes.end() ? &before->second : nullptr;
        // A control that counts its changes and made none since the last read is not described
        // again: its items, rows or tree may be many.
        Control* control = Control::From(w);
        const uint64_t revision = control != nullptr && control->Counted() ? control->Revision() : 0;
        if (revision != 0 && last != nullptr && last->revision == revision) {
            ControlState frame;
            control->DescribeFrame(frame);
            if (SameFrame(frame, last->state)) {
                child = Shell(*last);
                ReadChildren(w, child, memory, seen);
                LeaveOut(child);
                seen.emplace(w, std::move(before->second));
                node.children.push_back(std::move(child));
                continue;
            }
        }
        // A multi-line edit's log gives only the lines added since the last read.
        auto* edit = ControlOf<EditControl>(w);
        const bool follows = edit != nullptr && edit->Multiline();
        if (follows) {
            // Read whole when unknown: a generation no text has.
            EditControl::TextPart part =
                last != nullptr ? edit->DescribeSince(child.state, last->textGeneration, last->textFrom)
                                : edit->DescribeSince(child.state, ~uint64_t{0}, 0);
            child.textFrom = part.from;
            child.textGeneration = part.generation;
        } else if (auto* rows = dynamic_cast<LoggedRows*>(control)) {
            ReadRows(*control, *rows, last, child);
        } else if (auto* tree = dynamic_cast<TreeViewControl*>(control)) {
            ReadTree(*tree, last, child);
        } else {
            child.state = SnapshotControl(w);
        }
        child.revision = revision;
        Classify(w, child);
        ReadChildren(w, child, memory, seen);
        const bool unchanged = last != nullptr && SameNode(child, *last) && child.splices.empty() &&
                               child.patches.empty() &&
                               (!follows || (child.textFrom == last->textFrom && child.state.text.empty()));
        if (unchanged) {
            LeaveOut(child);
            before->second.rowMark = child.rowMark;
            seen.emplace(w, std::move(before->second));
        } else if (child.rowMark != 0) {
            // The memory keeps the list without its rows; the window gets the rows read, whole or
            // in part.
            std::vector<RowSplice> splices = std::move(child.splices);
            std::vector<TreePatch> patches = std::move(child.patches);
            child.splices.clear();
            child.patches.clear();
            WindowNode kept = WithoutRows(child);
            kept.spliced = false;
            kept.patched = false;
            seen.emplace(w, std::move(kept));
            child.splices = std::move(splices);
            child.patches = std::move(patches);
            if (!child.spliced && last != nullptr && child.kind != WidgetKind::TreeView) {
                // The log no longer reaches the last read: the rows go whole, set in place.
                child.splices.push_back(WholeRows(child));
                child.spliced = true;
            }
        } else {
            seen.emplace(w, Remembered(child, follows));
        }
        node.children.push_back(std::move(child));
    }
}

bool SameTop(const DialogShape& a, const DialogShape& b) {
    return a.owner == b.owner && a.templateId == b.templateId && a.modal == b.modal &&
           a.layerBase.cx == b.layerBase.cx && a.layerBase.cy == b.layerBase.cy &&
           a.client.cx == b.client.cx && a.client.cy == b.client.cy && a.fontSize == b.fontSize &&
           a.fontFace == b.fontFace && SameRect(a.frame, b.frame) && a.placed == b.placed &&
           a.active == b.active && a.topMost == b.topMost && a.toolWindow == b.toolWindow &&
           a.alpha == b.alpha && SameNode(a.root, b.root);
}

bool AnyChanged(const std::vector<WindowNode>& nodes) {
    for (const WindowNode& node : nodes) {
        if (!node.same || AnyChanged(node.children))
            return true;
    }
    return false;
}

void Index(std::vector<WindowNode>& nodes, std::map<HWND, WindowNode*>& out) {
    for (WindowNode& node : nodes) {
        out[node.state.hwnd] = &node;
        Index(node.children, out);
    }
}

void Fold(std::vector<WindowNode>& nodes, const std::map<HWND, WindowNode*>& older) {
    for (WindowNode& node : nodes) {
        Fold(node.children, older);
        auto it = older.find(node.state.hwnd);
        if (it == older.end() || it->second->same)
            continue;
        WindowNode& old = *it->second;
        if (node.same) {
            // Unchanged since the older read: what that read found is still what the window lacks.
            // The older nodes' children stay where they are, others may still be folded from them.
            std::vector<WindowNode> oldChildren = std::move(old.children);
            std::vector<WindowNode> children = std::move(node.children);
            node = std::move(old);
            node.children = std::move(children);
            old.children = std::move(oldChildren);
        } else if (node.textFrom > 0 && old.textGeneration == node.textGeneration &&
                   old.textFrom + old.state.text.size() == node.textFrom) {
            node.state.text.insert(0, old.state.text);
            node.textFrom = old.textFrom;
        } else if (node.patched) {
            // The window lacks the older update's items too: they go first.
            std::vector<TreePatch> patches;
            if (old.patched)
                patches = std::move(old.patches);
            else
                patches.push_back(WholeTree(old));
            std::move(node.patches.begin(), node.patches.end(), std::back_inserter(patches));
            node.patches = std::move(patches);
        } else if (node.spliced) {
            // The window lacks the older update's rows too: they go first.
            std::vector<RowSplice> splices;
            if (old.spliced)
                splices = std::move(old.splices);
            else
                splices.push_back(WholeRows(old));
            std::move(node.splices.begin(), node.splices.end(), std::back_inserter(splices));
            node.splices = std::move(splices);
        }
    }
}

} // namespace

void ReadMemory::Forget(HWND control) {
    if (control == nullptr) {
        nodes.clear();
        top.reset();
    } else {
        nodes.erase(control);
    }
}

void Merge(DialogShape& newer, DialogShape&& older) {
    std::map<HWND, WindowNode*> index;
    Index(older.root.children, index);
    Fold(newer.root.children, index);
    newer.changed = newer.changed || older.changed;
}

DialogShape ReadDialog(HWND dialog, bool modal, ReadMemory& memory) {
    DialogShape shape;
    shape.hwnd = dialog;
    shape.modal = modal;
    shape.owner = win::GetWindow(dialog, GW_OWNER);
    if (DialogInfo* info = DialogInfoOf(dialog))
        shape.templateId = info->templateId;
    win::GetWindowDialogBaseUnits(dialog, &shape.layerBase);
    RECT client{};
    win::GetClientRect(dialog, &client);
    shape.client = SIZE{client.right - client.left, client.bottom - client.top};
    DialogTemplate t;
    if (FindTemplate(shape.templateId, t)) {
        shape.fontSize = t.fontSize;
        shape.fontFace = t.fontFace;
    }
    win::GetWindowRect(dialog, &shape.frame);
    if (DialogInfo* info = DialogInfoOf(dialog))
        shape.placed = win::WindowPlaceWasSet(dialog) || shape.frame.left != info->madeAt.x ||
                       shape.frame.top != info->madeAt.y;
    shape.active = win::GetActiveWindow() == dialog;
    auto exStyle = static_cast<DWORD>(win::GetWindowLongA(dialog, GWL_EXSTYLE));
    shape.topMost = (exStyle & WS_EX_TOPMOST) != 0;
    shape.toolWindow = (exStyle & WS_EX_TOOLWINDOW) != 0;
    BYTE alpha = 255;
    DWORD layered = 0;
    if ((exStyle & WS_EX_LAYERED) != 0 &&
        win::GetLayeredWindowAttributes(dialog, nullptr, &alpha, &layered) && (layered & LWA_ALPHA) != 0)
        shape.alpha = alpha;
    shape.root.kind = WidgetKind::Dialog;
    shape.root.state.hwnd = dialog;
    shape.root.state.text = win::GetWindowTextString(dialog);
    shape.root.state.enabled = win::IsWindowEnabled(dialog) != FALSE;
    shape.root.state.visible = win::IsWindowVisible(dialog) != FALSE;
    shape.root.state.rect = client;
    // Controls gone since are forgotten: a window made later with the same handle is read whole.
    std::map<HWND, WindowNode> seen;
    ReadChildren(dialog, shape.root, memory, seen);
    memory.nodes.swap(seen);
    std::vector<WindowNode> children = std::move(shape.root.children);
    const bool topChanged = !memory.top || !SameTop(shape, *memory.top);
    if (topChanged)
        memory.top = shape;
    shape.root.children = std::move(children);
    shape.changed = topChanged || AnyChanged(shape.root.children);
    return shape;
}

} // namespace ui::qt
