#include "platform/ui/qt/dialog_window.h"

#include "platform/ui/qt/screen.h"
#include "platform/win/geometry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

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

// How long after a window shown without activation an activation it gets is the platform's own
// (a person has not yet reached it), and is handed back.
constexpr qint64 kHandBackMs = 1000;

// How long the window system may take to answer a place asked for; past it the window stands
// where the window system keeps it, and moves are a person's again.
constexpr int kAnswerMs = 3000;
// How often a place is asked for again when the window system put the window elsewhere.
constexpr int kMaxAsks = 3;

// The frame the window manager puts around a window, as last seen on a mapped window: before a
// window is mapped its own is not known yet.
QMargins& KnownFrameMargins() {
    // Until one is seen, a common title bar and border, so that a first window is not guessed
    // partly off the work area.
    static QMargins margins(4, 30, 4, 4); // GUI thread only
    return margins;
}

HWND FocusedIn(const std::vector<WindowNode>& nodes) {
    for (const WindowNode& node : nodes) {
        if (node.state.focused)
            return node.state.hwnd;
        if (HWND inside = FocusedIn(node.children))
            return inside;
    }
    return nullptr;
}

} // namespace

DialogWindow::DialogWindow(const DialogShape& shape, Emit emit, QWidget* owner)
    : QDialog(owner), hwnd_(shape.hwnd), emit_(std::move(emit)) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setObjectName(QStringLiteral("dialog-%1").arg(shape.templateId));
    setFont(DialogFont(shape));
    QSize base = BaseUnits(font());
    sx_ = static_cast<double>(base.width()) / std::max<LONG>(1, shape.layerBase.cx);
    sy_ = static_cast<double>(base.height()) / std::max<LONG>(1, shape.layerBase.cy);
    client_ = new QWidget(this);
    kindFlags_ = windowFlags();
    Windows()[hwnd_] = this;
    focusWatch_ = QObject::connect(qApp, &QApplication::focusChanged, this,
                                   [this](QWidget*, QWidget* now) { FocusArrived(now); });
    Show(shape);
}

DialogWindow::~DialogWindow() {
    // QDialog's own end hides the window and moves the focus; this one is no longer there to hear it.
    QObject::disconnect(focusWatch_);
    // Hidden while still whole: a control losing the focus may speak (a combo box picks the item its
    // text names), which the ended dialog does not hear.
    updating_ = true;
    hide();
    Windows().erase(hwnd_);
}

void DialogWindow::DeleteAll() {
    // A window's destructor takes it out of the table, and those it owns with it.
    while (!Windows().empty())
        delete Windows().begin()->second;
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
    action.seq = ++sent_;
    if (action.control != nullptr)
        touched_[action.control] = action.seq;
    emit_(std::move(action));
}

void DialogWindow::AskWhole(HWND control) {
    UserAction a;
    a.type = UserAction::Type::Refresh;
    a.dialog = hwnd_;
    a.control = control;
    emit_(std::move(a));
}

void DialogWindow::Show(const DialogShape& shape) {
    updating_ = true;
    setWindowTitle(QString::fromStdString(shape.root.state.text));
    // The layer disables an owner while its modal dialog runs.
    client_->setEnabled(shape.root.state.enabled);
    Manner(shape);
    std::map<HWND, bool> seen;
    Sync(shape.root.children, client_, seen, shape.actionsDone);
    // A control gone with the window it stood in (a child dialog given another parent) went with
    // that window's widget: each is deleted once.
    std::vector<QPointer<QWidget>> gone;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (seen.count(it->first) == 0) {
            gone.emplace_back(it->second.widget);
            touched_.erase(it->first);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    for (const QPointer<QWidget>& widget : gone)
        delete widget.data();
    FollowLayerFocus(FocusedIn(shape.root.children));
    ApplyPendingFocus();
    updating_ = false;
}

void DialogWindow::Manner(const DialogShape& shape) {
    Qt::WindowFlags flags = kindFlags_;
    if (shape.toolWindow)
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Tool;
    if (shape.topMost)
        flags |= Qt::WindowStaysOnTopHint;
    if (flags != windowFlags()) {
        // Qt hides a window whose flags change; it comes back as it was.
        const bool shown = isVisible();
        const bool active = isActiveWindow();
        setWindowFlags(flags);
        if (shown)
            Reveal(active);
    }
    const qreal opacity = shape.alpha / 255.0;
    if (std::abs(windowOpacity() - opacity) > 0.001)
        setWindowOpacity(opacity);
    layerFrame_ = shape.frame;
    layerPlaced_ = shape.placed;
    if (shape.client.cx != clientSize_.cx || shape.client.cy != clientSize_.cy) {
        clientSize_ = shape.client;
        QRect area = Scaled(RECT{0, 0, shape.client.cx, shape.client.cy});
        client_->setGeometry(area);
        if (layerPlaced_ && mapped_) {
            // Resized and moved in one request: the frame never stands past the work area on the
            // way to its new place.
            QMargins margins = windowHandle()->frameMargins();
            QPoint at = FramePlace(layerFrame_, area.size().grownBy(margins));
            systemPlaces_.push_back(Frame().topLeft());
            setMinimumSize(0, 0);
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            setGeometry(QRect(at + QPoint(margins.left(), margins.top()), area.size()));
            systemPlaces_.push_back(at);
            placedAt_ = at;
            asking_ = true;
            askedAt_.start();
        }
        setFixedSize(area.size());
    }
    Place();
}

QRect DialogWindow::Frame() const {
    // The window system's own account: the widget's may not have caught up with it yet.
    return windowHandle() != nullptr ? windowHandle()->frameGeometry() : frameGeometry();
}

void DialogWindow::Place() {
    // Where the dialog's code did not put the window, the window system places it (Qt centres it
    // over its owner).
    if (!layerPlaced_)
        return;
    if (!isVisible()) {
        // A first guess with the frame last seen, so that the window maps close to its place.
        QMargins margins = KnownFrameMargins();
        MoveFrame(FramePlace(layerFrame_, size().grownBy(margins)), margins);
        hasPlace_ = false;
        return;
    }
    // Until the window system has mapped the window, its frame, and so its place, is not known.
    if (!mapped_)
        return;
    QSize frame = Frame().size();
    if (hasPlace_ && win::EqualRect(&placedFor_, &layerFrame_) && placedSize_ == frame)
        return;
    placedFor_ = layerFrame_;
    placedSize_ = frame;
    hasPlace_ = true;
    asks_ = 0;
    Ask(FramePlace(layerFrame_, frame));
}

void DialogWindow::MoveFrame(QPoint at, const QMargins& margins) {
    // The client area's place, which every platform takes alike (a frame's place depends on
    // whether its window manager has put a frame around it yet).
    QRect client(at + QPoint(margins.left(), margins.top()), size());
    if (geometry() != client)
        setGeometry(client);
}

void DialogWindow::Ask(QPoint at) {
    placedAt_ = at;
    if (Frame().topLeft() == at)
        return;
    // Late answers to what was asked before may still bring the window back to where it stands now.
    systemPlaces_.push_back(Frame().topLeft());
    systemPlaces_.push_back(at);
    asking_ = true;
    ++asks_;
    askedAt_.start();
    MoveFrame(at, windowHandle()->frameMargins());
    QPointer<DialogWindow> self(this);
    QTimer::singleShot(kAnswerMs + 100, this, [self] {
        if (self)
            self->CheckAnswer();
    });
}

void DialogWindow::CheckAnswer() {
    if (!asking_ || askedAt_.elapsed() < kAnswerMs)
        return;
    // No answer in time: the window stands where the window system keeps it, unless that is out of
    // the person's reach.
    asking_ = false;
    if (isVisible() && mapped_ && !InsideAWorkArea(Frame()) && asks_ < kMaxAsks)
        Ask(placedAt_);
}

void DialogWindow::Mapped() {
    if (mapped_ || !isVisible() || windowHandle() == nullptr || !windowHandle()->isExposed())
        return;
    mapped_ = true;
    systemPlaces_.push_back(Frame().topLeft());
    QMargins margins = windowHandle()->frameMargins();
    if (!margins.isNull())
        KnownFrameMargins() = margins;
    if (layerPlaced_) {
        hasPlace_ = false;
        Place();
    } else {
        // Placed by the window system: the layer learns where.
        learnPlace_ = true;
        Reported();
    }
}

void DialogWindow::Reported() {
    if (!isVisible())
        return;
    QRect frame = Frame();
    auto known = [this](QPoint at) {
        return std::any_of(systemPlaces_.begin(), systemPlaces_.end(),
                           [at](QPoint place) { return (at - place).manhattanLength() <= 1; });
    };
    if (!mapped_ || asking_) {
        // Where the window system puts the window on the way to its place is never a person's.
        if (!known(frame.topLeft()))
            systemPlaces_.push_back(frame.topLeft());
        if (!mapped_)
            return;
    }
    bool there = !learnPlace_ && (frame.topLeft() - placedAt_).manhattanLength() <= 1;
    learnPlace_ = false;
    if (asking_) {
        if (!there && askedAt_.elapsed() < kAnswerMs)
            return;
        asking_ = false;
        if (there)
            asks_ = 0;
    }
    // A frame of another size (the window manager's decorations, or the layer's new size) is
    // placed anew.
    if (layerPlaced_ && frame.size() != placedSize_) {
        Place();
        return;
    }
    if (there)
        return;
    // A late answer to an earlier request, which the window system has since gone past.
    if (layerPlaced_ && known(frame.topLeft())) {
        if (asks_ < kMaxAsks)
            Ask(placedAt_);
        return;
    }
    // Moved by a person (or placed by the window system): the layer learns where it stands.
    SIZE layerSize{layerFrame_.right - layerFrame_.left, layerFrame_.bottom - layerFrame_.top};
    POINT corner = LayerPlace(frame.topLeft(), frame.size(), layerSize);
    placedFor_ = RECT{corner.x, corner.y, corner.x + layerSize.cx, corner.y + layerSize.cy};
    placedSize_ = frame.size();
    placedAt_ = frame.topLeft();
    hasPlace_ = true;
    UserAction a;
    a.type = UserAction::Type::Move;
    a.at = corner;
    Send(a);
}

void DialogWindow::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // The next showing is placed anew once mapped: the screen may have changed meanwhile.
    mapped_ = false;
    asking_ = false;
    hasPlace_ = false;
    systemPlaces_.clear();
}

void DialogWindow::Reveal(bool activate) {
    setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    keepActive_ = nullptr;
    if (!activate) {
        QWidget* active = QApplication::activeWindow();
        if (active != nullptr && active != this) {
            keepActive_ = active;
            shownAt_.start();
        }
    }
    Place();
    show();
    if (activate) {
        // Drawn in memory (tests), a window has nothing to be raised above.
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            raise();
        activateWindow();
    }
    // A person's click on the window makes its activation theirs; the window system's map and
    // moves of it place it.
    if (windowHandle() != nullptr) {
        windowHandle()->removeEventFilter(this);
        windowHandle()->installEventFilter(this);
    }
    Mapped();
}

bool DialogWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (keepActive_ && keepActive_->isVisible() && shownAt_.elapsed() < kHandBackMs) {
            // Platforms that activate every window they show: the person's window stays active.
            QWidget* back = keepActive_;
            keepActive_ = nullptr;
            handingBack_ = true;
            back->activateWindow();
            return QDialog::event(event);
        }
        keepActive_ = nullptr;
        {
            bool result = QDialog::event(event);
            bool was = updating_;
            updating_ = true;
            ApplyPendingFocus();
            updating_ = was;
            return result;
        }
    case QEvent::WindowDeactivate:
        handingBack_ = false;
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && windowHandle() != nullptr) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            keepActive_ = nullptr;
            break;
        case QEvent::Expose:
            Mapped();
            break;
        case QEvent::Move:
        case QEvent::Resize: {
            bool result = QDialog::eventFilter(watched, event);
            // After Qt has brought the widget up to the report.
            QPointer<DialogWindow> self(this);
            QTimer::singleShot(0, this, [self] {
                if (self)
                    self->Reported();
            });
            return result;
        }
        default:
            break;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        // In a dialog Tab leaves a multi-line edit (Qt's focus chain moves on) and Ctrl+Tab types a tab.
        auto* edit = qobject_cast<QTextEdit*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (edit != nullptr && key->key() == Qt::Key_Tab &&
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier) {
            if (!edit->isReadOnly())
                edit->insertPlainText(QStringLiteral("\t"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void DialogWindow::FollowLayerFocus(HWND focused) {
    if (focused == layerFocus_)
        return;
    layerFocus_ = focused;
    // A move a person made, now done in the layer too: the window has it already.
    auto echo = std::find(reportedFocus_.begin(), reportedFocus_.end(), focused);
    if (echo != reportedFocus_.end()) {
        reportedFocus_.erase(reportedFocus_.begin(), echo + 1);
        return;
    }
    // The dialog's code moved the focus.
    reportedFocus_.clear();
    if (focused != nullptr)
        pendingFocus_ = focused;
}

void DialogWindow::ApplyPendingFocus() {
    if (pendingFocus_ == nullptr || !isActiveWindow())
        return;
    auto it = entries_.find(pendingFocus_);
    pendingFocus_ = nullptr;
    if (it != entries_.end() && !it->second.widget->hasFocus())
        it->second.widget->setFocus(Qt::OtherFocusReason);
}

void DialogWindow::FocusArrived(QWidget* now) {
    if (now == nullptr || updating_ || handingBack_ || !isAncestorOf(now))
        return;
    for (QWidget* w = now; w != nullptr && w != this; w = w->parentWidget()) {
        for (const auto& [hwnd, entry] : entries_) {
            if (entry.widget != w || entry.kind == WidgetKind::Page)
                continue;
            if (hwnd == layerFocus_ && reportedFocus_.empty())
                return;
            reportedFocus_.push_back(hwnd);
            UserAction a;
            a.type = UserAction::Type::Focus;
            a.control = hwnd;
            Send(a);
            return;
        }
    }
}

void DialogWindow::Sync(const std::vector<WindowNode>& nodes, QWidget* parent, std::map<HWND, bool>& seen,
                        uint64_t done) {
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
        if (node.same) {
            // Unchanged: the widget shows it already.
            if (it == entries_.end())
                AskWhole(hwnd);
            else
                Sync(node.children, it->second.widget, seen, done);
            continue;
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
            if (auto* text = qobject_cast<QTextEdit*>(entry.widget)) {
                text->setTabChangesFocus(true);
                text->installEventFilter(this);
            }
            it = entries_.emplace(hwnd, entry).first;
        }
        QWidget* widget = it->second.widget;
        QRect place = Scaled(node.state.rect);
        // A drop-down combo box's rectangle holds its open list; closed it is one line high.
        if (node.kind == WidgetKind::ComboBox && (node.state.style & CBS_TYPEMASK) != CBS_SIMPLE)
            place.setHeight(std::min(place.height(), widget->sizeHint().height()));
        if (widget->geometry() != place)
            widget->setGeometry(place);
        // What a person made of the control since the dialog was read stays until the dialog has it.
        auto touched = touched_.find(hwnd);
        const bool stale = touched != touched_.end() && touched->second > done;
        if (touched != touched_.end() && !stale)
            touched_.erase(touched);
        if (stale)
            ShowAddedLines(widget, node);
        else if (!ShowControlState(widget, node))
            AskWhole(hwnd);
        bool visible = (node.state.style & WS_VISIBLE) != 0;
        if (widget->isVisibleTo(parent) != visible)
            widget->setVisible(visible);
        widget->setEnabled(node.state.enabled);
        Sync(node.children, widget, seen, done);
    }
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
