#include "platform/ui/qt/window_tree.h"

#include "platform/ui/controls/animate.h"
#include "platform/ui/controls/button.h"
#include "platform/ui/controls/combobox.h"
#include "platform/ui/controls/edit.h"
#include "platform/ui/controls/listbox.h"
#include "platform/ui/controls/listview.h"
#include "platform/ui/controls/richedit.h"
#include "platform/ui/controls/static.h"
#include "platform/ui/dialogcore.h"
#include "platform/ui/resources.h"
#include "platform/win/geometry.h"

#include <string_view>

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

void ReadChildren(HWND parent, WindowNode& node) {
    for (HWND w = win::GetWindow(parent, GW_CHILD); w != nullptr; w = win::GetWindow(w, GW_HWNDNEXT)) {
        WindowNode child;
        child.state = SnapshotControl(w);
        Classify(w, child);
        ReadChildren(w, child);
        node.children.push_back(std::move(child));
    }
}

} // namespace

DialogShape ReadDialog(HWND dialog, bool modal) {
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
    ReadChildren(dialog, shape.root);
    return shape;
}

} // namespace ui::qt
