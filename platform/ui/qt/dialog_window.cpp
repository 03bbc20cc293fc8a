#include "platform/ui/qt/dialog_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

namespace ui::qt {

namespace {

std::map<HWND, DialogWindow*>& Windows() {
    static std::map<HWND, DialogWindow*> windows; // GUI thread only
    return windows;
}

// The template's font as this system has it: the faces of Windows dialogs are not here, so the
// desktop's sans-serif face at the template's size stands for them.
QFont DialogFont(const DialogShape& shape) {
    QFont font = QApplication::font();
    font.setPointSize(shape.fontSize > 0 ? shape.fontSize : 8);
    return font;
}

// Dialog base units of a font: the average width of the letters and the line height.
QSize BaseUnits(const QFont& font) {
    QFontMetrics metrics(font);
    int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSize((letters / 26 + 1) / 2, metrics.height());
}

} // namespace

DialogWindow::DialogWindow(const DialogShape& shape, Emit emit, QWidget* owner)
    : QDialog(owner), hwnd_(shape.hwnd), templateId_(shape.templateId), emit_(std::move(emit)) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(QStringLiteral("dialog-%1").arg(shape.templateId));
    setFont(DialogFont(shape));
    QSize base = BaseUnits(font());
    sx_ = static_cast<double>(base.width()) / std::max<LONG>(1, shape.layerBase.cx);
    sy_ = static_cast<double>(base.height()) / std::max<LONG>(1, shape.layerBase.cy);
    client_ = new QWidget(this);
    QRect area = Scaled(RECT{0, 0, shape.client.cx, shape.client.cy});
    client_->setGeometry(area);
    setFixedSize(area.size());
    Windows()[hwnd_] = this;
    Show(shape);
}

DialogWindow::~DialogWindow() {
    Windows().erase(hwnd_);
}

DialogWindow* DialogWindow::Of(HWND dialog) {
    auto it = Windows().find(dialog);
    return it != Windows().end() ? it->second : nullptr;
}

QRect DialogWindow::Scaled(const RECT& r) const {
    int left = static_cast<int>(std::lround(r.left * sx_));
    int top = static_cast<int>(std::lround(r.top * sy_));
    int right = static_cast<int>(std::lround(r.right * sx_));
    int bottom = static_cast<int>(std::lround(r.bottom * sy_));
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

void DialogWindow::Send(UserAction action) {
    if (updating_)
        return;
    action.dialog = hwnd_;
    emit_(std::move(action));
}

void DialogWindow::Show(const DialogShape& shape) {
    updating_ = true;
    setWindowTitle(QString::fromStdString(shape.root.state.text));
    // The layer disables an owner while its modal dialog runs.
    client_->setEnabled(shape.root.state.enabled);
    std::map<HWND, bool> seen;
    order_ = 0;
    Sync(shape.root.children, client_, seen);
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (seen.count(it->first) == 0) {
            delete it->second.widget;
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    updating_ = false;
}

void DialogWindow::Sync(const std::vector<WindowNode>& nodes, QWidget* parent, std::map<HWND, bool>& seen) {
    for (const WindowNode& node : nodes) {
        HWND hwnd = node.state.hwnd;
        seen[hwnd] = true;
        auto it = entries_.find(hwnd);
        if (it != entries_.end() &&
            (it->second.kind != node.kind || it->second.widget->parentWidget() != parent)) {
            delete it->second.widget;
            entries_.erase(it);
            it = entries_.end();
        }
        if (it == entries_.end()) {
            Emit forControl = [this, hwnd](UserAction a) {
                a.control = hwnd;
                Send(std::move(a));
            };
            Entry entry;
            entry.widget = MakeControlWidget(node, parent, forControl, updating_);
            entry.kind = node.kind;
            entry.id = node.state.id;
            entry.widget->setObjectName(QStringLiteral("control-%1").arg(node.state.id));
            entry.widget->setProperty("controlId", node.state.id);
            it = entries_.emplace(hwnd, entry).first;
        }
        it->second.order = order_++;
        QWidget* widget = it->second.widget;
        QRect place = Scaled(node.state.rect);
        // A drop-down combo box's rectangle holds its open list; closed it is one line high.
        if (node.kind == WidgetKind::ComboBox && (node.state.style & CBS_TYPEMASK) != CBS_SIMPLE)
            place.setHeight(std::min(place.height(), widget->sizeHint().height()));
        if (widget->geometry() != place)
            widget->setGeometry(place);
        ShowControlState(widget, node);
        bool visible = (node.state.style & WS_VISIBLE) != 0;
        if (widget->isVisibleTo(parent) != visible)
            widget->setVisible(visible);
        widget->setEnabled(node.state.enabled);
        if (node.state.focused && isActiveWindow() && !widget->hasFocus())
            widget->setFocus();
        Sync(node.children, widget, seen);
    }
}

QWidget* DialogWindow::ControlWidget(int id) const {
    QWidget* hidden = nullptr;
    for (const auto& [hwnd, entry] : entries_) {
        if (entry.id != id || entry.kind == WidgetKind::Page)
            continue;
        if (entry.widget->isVisibleTo(client_))
            return entry.widget;
        hidden = hidden != nullptr ? hidden : entry.widget;
    }
    return hidden;
}

std::vector<std::pair<int, QWidget*>> DialogWindow::ControlWidgets() const {
    std::vector<std::pair<size_t, std::pair<int, QWidget*>>> ordered;
    for (const auto& [hwnd, entry] : entries_)
        ordered.push_back({entry.order, {entry.id, entry.widget}});
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<int, QWidget*>> out;
    for (auto& o : ordered)
        out.push_back(o.second);
    return out;
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    // The dialog manager decides what Return and Escape do (the default button, Cancel).
    UserAction a;
    a.type = UserAction::Type::Key;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        a.index = VK_RETURN;
        break;
    case Qt::Key_Escape:
        a.index = VK_ESCAPE;
        break;
    default:
        QDialog::keyPressEvent(event);
        return;
    }
    Send(a);
    event->accept();
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    // The close box asks the dialog; the window goes when the dialog does.
    event->ignore();
    UserAction a;
    a.type = UserAction::Type::Close;
    Send(a);
}

void DialogWindow::reject() {
    UserAction a;
    a.type = UserAction::Type::Key;
    a.index = VK_ESCAPE;
    Send(a);
}

} // namespace ui::qt
