/*
 * Creates the Qt widget for a control node and brings it to the state the layer holds.
 * MakeControlWidget turns a person's input into UserActions for the emit callback;
 * ShowControlState, and ShowAddedLines for logs, carry state the other way and mostly touch just
 * what differs. Both directions meet in the caller's `updating` flag: it has to be true while
 * state is applied, or the signals of the program's own changes go out as a person's actions.
 * Updates may be partial (splices, tree patches, added lines), and ShowControlState returns false
 * when one does not fit what the widget shows.
 */
#include "platform/ui/qt/control_widgets.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <optional>
#include <set>

namespace ui::qt {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string S(const QString& text) {
    return text.toStdString();
}

// A Qt text document has one character for a line break. Without the '\r', a text with "\r\n"
// breaks compares equal to what toPlainText() returns.
QString EditText(const std::string& text) {
    QString out = Q(text);
    out.remove(QLatin1Char('\r'));
    return out;
}

// A rich edit's line breaks are single "\r".
QString RichText(const std::string& text) {
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        // Just a lone '\r' turns into '\n'; the '\r' of a "\r\n" is removed further down. So
        // "a\rb\r\nc" becomes "a\nb\nc", without a doubled break.
        if (out[i] == '\r' && (i + 1 >= out.size() || out[i + 1] != '\n'))
            out[i] = '\n';
    }
    QString q = Q(out);
    q.remove(QLatin1Char('\r'));
    return q;
}

// The widget's character position of a layer position: the layer counts bytes of UTF-8, and a
// rich edit counts a line break as one.
int WidgetPosition(const std::string& text, int position, bool rich) {
    // `end` is a byte offset and `n` counts layer positions. Position 4 in "ab\r\ncd" covers
    // "ab\r\nc" in a rich edit, which is widget position 4; in a plain edit it covers "ab\r\n",
    // which is position 3. A position past the end stops at the end of the text.
    size_t end = 0;
    for (int n = 0; end < text.size() && n < position; ++n)
        end += rich && text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    // The converted prefix is measured in UTF-16 units, as Qt's cursors count: "é" is two bytes
    // but one position.
    std::string before = text.substr(0, end);
    return static_cast<int>((rich ? RichText(before) : EditText(before)).size());
}

// The path holds item texts from the top level down. ItemAt takes row numbers instead, so the two
// kinds of path cannot be exchanged.
std::vector<std::string> TreePath(QTreeWidgetItem* item) {
    std::vector<std::string> path;
    for (; item != nullptr; item = item->parent())
        path.insert(path.begin(), S(item->text(0)));
    return path;
}

// True for Shift as well as Ctrl, so the flag of a Select action does not tell the two apart.
bool CtrlHeld() {
    return (QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) != 0;
}

// A multi-line edit that shows the first line the program asks for, its first show too (where Qt's
// own would bring the caret into view).
class MultiLineEdit : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

    // The top line last asked for by the program or reported from a person's scrolling; empty
    // until one of these happened.
    std::optional<int> Line() const { return line_; }

    // Puts the line at the top of the view, as far as the text reaches.
    void ShowLine(int line) {
        line_ = line;
        QTextBlock block = document()->findBlockByNumber(std::clamp(line, 0, document()->blockCount() - 1));
        // The first line shows with the margin above it.
        auto top = line > 0 ? document()->documentLayout()->blockBoundingRect(block).top() : 0.0;
        // setValue() sends valueChanged before it returns, and this flag makes ScrolledTo() ignore
        // that move.
        scrolling_ = true;
        verticalScrollBar()->setValue(static_cast<int>(top));
        scrolling_ = false;
    }

    // A person's scrolling starts: the view moves next.
    void PersonScrolls() {
        // The scroll bar tells of the action before its value changes, so the flag is set here and
        // used up in ScrolledTo() by the move that follows. The timer clears it when no move
        // comes; otherwise a later move by the program would pass for the person's.
        person_ = true;
        // A move to where the view stands already is none.
        QTimer::singleShot(0, this, [this] { person_ = false; });
    }

    // After the view moved: the line a person scrolled to the top, when it is another than the program's.
    std::optional<int> ScrolledTo() {
        if (!person_ || scrolling_)
            return std::nullopt;
        person_ = false;
        // The line under a point just inside the top left corner counts as the top one. Block
        // numbers count paragraphs, so a paragraph wrapped over several rows is one line.
        const int top = cursorForPosition(QPoint(2, 2)).blockNumber();
        if (line_ && *line_ == top)
            return std::nullopt;
        // Remembered before it is reported, so that a state coming back with this same position
        // does not scroll the view.
        line_ = top;
        return top;
    }

    // The layer's text the widget shows, followed by the lines added to it: its generation and
    // length in bytes.
    bool Follows(uint64_t generation, size_t from, size_t size) const {
        // `from` is the byte offset of a piece in the whole text and `size` its length. The shown
        // length has to lie within the piece or at its edges: with 100 bytes shown, a piece of 50
        // from 80 fits and overlaps by 20, a piece from 120 would leave a gap, and one of 10 from
        // 80 ends before what is shown.
        return generation_ && *generation_ == generation && from <= length_ && length_ <= from + size;
    }
    // Bytes of the layer's text, '\r' included, and not the widget's characters.
    size_t Length() const { return length_; }
    uint64_t Generation() const { return generation_.value_or(0); }
    // To be called after each text taken from the layer; with a stale length the next piece would
    // be added twice in part or be refused.
    void Track(uint64_t generation, size_t length) {
        generation_ = generation;
        length_ = length;
    }
    // Adds the text at the end where the view, the caret and the selection stay as a person left them.
    void AppendHeld(const QString& text) {
        // Setting the cursor makes Qt scroll the caret into view, so the scroll value is saved
        // first and put back last, under scrolling_ so that it does not count as a person's move.
        const int value = verticalScrollBar()->value();
        const QTextCursor caret = textCursor();
        Append(text);
        setTextCursor(caret);
        scrolling_ = true;
        verticalScrollBar()->setValue(value);
        scrolling_ = false;
    }
    // Adds the text at the end, as the program appends it (nothing to undo).
    void Append(const QString& text) {
        // Switching undo off also empties the undo stack, so earlier typing cannot be undone after
        // an append either. The previous setting is put back at the end.
        const bool undo = document()->isUndoRedoEnabled();
        document()->setUndoRedoEnabled(false);
        // A cursor of its own does the insertion, so the edit's caret and selection are not
        // replaced by one at the end.
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        end.insertText(text);
        document()->setUndoRedoEnabled(undo);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QTextEdit::showEvent(event);
        // Just the first show does this: an edit that is hidden and shown again keeps the view it
        // had.
        if (!shown_ && line_)
            ShowLine(*line_);
        shown_ = true;
    }

private:
    std::optional<int> line_;
    bool shown_ = false;
    bool scrolling_ = false;
    bool person_ = false;
    // Empty until the first Track(), and until then Follows() refuses any piece.
    std::optional<uint64_t> generation_;
    size_t length_ = 0;
};

// Runs `action` for a left click on the rich edit's text (its links).
class LinkClicks : public QObject {
public:
    // The edit is the parent and so deletes the filter along with itself.
    LinkClicks(QTextEdit* edit, Emit emit) : QObject(edit), edit_(edit), emit_(std::move(emit)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                // The filter sits on the viewport, so the mouse position is already in the
                // coordinates that cursorForPosition() expects.
                QTextCursor at = edit_->cursorForPosition(mouse->position().toPoint());
                QString before = edit_->toPlainText().left(at.position());
                // The link ranges count bytes of UTF-8, so the text before the click is measured
                // in bytes too: a click after "é " is at byte 3, although the cursor stands at 2.
                // ShowControlState stores the ranges in the "links" property, with x as the start
                // and y as the end, which is no longer part of the link.
                int position = static_cast<int>(before.toStdString().size());
                for (const QVariant& link : edit_->property("links").toList()) {
                    QPoint range = link.toPoint();
                    if (position >= range.x() && position < range.y()) {
                        emit_(UserAction{.type = UserAction::Type::ClickLink, .index = position});
                        break;
                    }
                }
            }
        }
        // The release is passed on in any case, so the edit still finishes its own handling of the
        // click.
        return false;
    }

private:
    QTextEdit* edit_;
    Emit emit_;
};

// Keys a multi-line edit passes on to the dialog, as the dialog manager sees them.
class DialogKeys : public QObject {
public:
    DialogKeys(QObject* parent, Emit emit, bool passReturn)
        : QObject(parent), emit_(std::move(emit)), passReturn_(passReturn) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        int key = static_cast<QKeyEvent*>(event)->key();
        UserAction a;
        a.type = UserAction::Type::Key;
        if (key == Qt::Key_Escape) {
            a.index = VK_ESCAPE;
        } else if (passReturn_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            a.index = VK_RETURN;
        } else {
            // Other keys, and Return in an edit that keeps it, go on to the edit.
            return false;
        }
        emit_(a);
        // Consumed: the edit does not see the key, so a Return that is passed on does not break
        // the line as well.
        return true;
    }

private:
    Emit emit_;
    bool passReturn_;
};

// A combo box whose list opens when the dialog says so: a person's opening asks the dialog first
// (CBN_DROPDOWN may fill the list), and the list shows what the dialog put in it then.
class DropDownCombo : public QComboBox {
public:
    DropDownCombo(QWidget* parent, Emit emit, const bool* busy)
        : QComboBox(parent), emit_(std::move(emit)), busy_(busy) {
        // Qt sends activated() for a person's choice, the item already current included, but not
        // for setCurrentIndex(), so `busy` need not be asked. picked_ keeps the delayed check in
        // eventFilter from sending a CloseUp on top of the Select.
        connect(this, &QComboBox::activated, this, [this](int index) {
            picked_ = true;
            emit_(UserAction{.type = UserAction::Type::Select, .index = index});
        });
        // However the list goes (a pick, Escape, a click elsewhere), its window hides.
        view()->window()->installEventFilter(this);
    }

    // The list shows once for each opening the dialog made, and goes when the dialog closed it;
    // a state read before the dialog saw the person's action never reopens it.
    void ShowDropped(bool dropped, int openings) {
        bool open = view()->window()->isVisible();
        // With shownOpening_ at 2, a state with `dropped` and 3 openings shows the list and stores
        // 3. The next state that still says 3 does nothing, even when the person has closed the
        // list since. In the same way a close applies only to the opening that was shown last.
        if (dropped && openings != shownOpening_) {
            shownOpening_ = openings;
            picked_ = false;
            if (!open) {
                opening_ = true;
                QComboBox::showPopup();
                opening_ = false;
            }
        } else if (!dropped && openings == shownOpening_ && open) {
            QComboBox::hidePopup();
        }
    }

    // Qt calls this when a person opens the list. Outside ShowDropped it just sends DropDown, and
    // the list appears once a state arrives with a new count of openings. opening_ lets
    // ShowDropped's own call through to Qt.
    void showPopup() override {
        if (opening_) {
            QComboBox::showPopup();
            return;
        }
        emit_(UserAction{.type = UserAction::Type::DropDown});
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A list that hides while state is being applied was closed by the program, which needs no
        // report.
        if (event->type() == QEvent::Hide && watched == view()->window() && !*busy_) {
            // Qt hides the list before it tells which item was picked.
            QTimer::singleShot(0, this, [this] {
                // By now activated() has run if an item was picked, and the Select it sent tells
                // of the closing too.
                if (!picked_)
                    emit_(UserAction{.type = UserAction::Type::CloseUp});
            });
        }
        return QComboBox::eventFilter(watched, event);
    }

private:
    Emit emit_;
    // Points at the caller's `updating` flag and is read whenever the list hides, so the flag has
    // to outlive the combo.
    const bool* busy_;
    int shownOpening_ = 0;
    bool opening_ = false;
    bool picked_ = false;
};

// A list whose click on a row the dialog hears even when the row is Qt's current one already: the
// dialog may have cleared or moved its selection since, and Qt tells only a change of current row.
template <class View> class RowClicks : public View {
public:
    RowClicks(QWidget* parent, std::function<void(int)> clicked)
        : View(parent), clicked_(std::move(clicked)) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // A persistent index follows its row when the base's handling of the press leads to rows
        // being inserted or removed, and turns invalid when its own row goes.
        const QPersistentModelIndex before = this->currentIndex();
        View::mousePressEvent(event);
        // The callback runs when the pressed top-level row was current both before and after the
        // press. A press on another row reaches the dialog through the signal for a changed
        // current row, so the two ways do not both report it.
        const QModelIndex at = this->indexAt(event->position().toPoint());
        // Any other index became current and was told as such.
        if (event->button() == Qt::LeftButton && at.isValid() && !at.parent().isValid() && at == before &&
            this->currentIndex() == at)
            clicked_(at.row());
    }

private:
    std::function<void(int)> clicked_;
};

// The picture of the program's icon: the desktop's picture of a program when it has one, else a
// window drawn here.
QIcon ProgramIcon() {
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (!icon.isNull())
        return icon;
    QPixmap picture(64, 64);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF frame(4.5, 8.5, 55, 47);
    QPainterPath outline;
    outline.addRoundedRect(frame, 5, 5);
    p.fillPath(outline, QColor(250, 250, 250));
    // The clip keeps the title strip inside the rounded corners. It has to be gone before the
    // outline is drawn, as it would cut off the outer half of that line.
    p.save();
    p.setClipPath(outline);
    p.fillRect(QRectF(frame.left(), frame.top(), frame.width(), 11), QColor(52, 101, 164));
    p.restore();
    p.setPen(QPen(QColor(46, 52, 54), 2));
    p.drawPath(outline);
    p.setPen(QPen(QColor(136, 138, 133), 3, Qt::SolidLine, Qt::RoundCap));
    // Three lines of "text" at heights 30, 38 and 46, the last one shorter.
    for (int line = 0; line < 3; ++line)
        p.drawLine(QPointF(13, 30 + line * 8), QPointF(line == 2 ? 36 : 51, 30 + line * 8));
    p.end();
    return QIcon(picture);
}

// An icon static: the icon in the control's place (centred with SS_CENTERIMAGE).
class IconView : public QWidget {
public:
    explicit IconView(QWidget* parent) : QWidget(parent) {}

    void ShowIcon(int icon, bool centred) {
        if (icon == icon_ && centred == centred_)
            return;
        icon_ = icon;
        centred_ = centred;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (icon_ < 0)
            return;
        int side = std::min(width(), height());
        // The largest square that fits, at the top left unless centred: in a control of 40 by 20,
        // the centred square of 20 starts at x = 10.
        QRect place(0, 0, side, side);
        if (centred_)
            place.moveCenter(rect().center());
        // Made at the first paint and then kept for all icon views, so an application icon set
        // later does not show here.
        static const QIcon icon = ProgramIcon(); // GUI thread only
        QPainter p(this);
        icon.paint(&p, place);
    }

private:
    // Below zero there is no icon. Any other number draws the same ProgramIcon() picture.
    int icon_ = -1;
    bool centred_ = false;
};

// An animation control: a busy animation that runs while the control plays its clip and stands
// still while it is stopped; nothing without a clip. A strip gets a row of dots that a light
// runs along, anything squarer a ring of dots turning.
class BusyAnimation : public QWidget {
public:
    explicit BusyAnimation(QWidget* parent) : QWidget(parent) {
        timer_.setInterval(90);
        connect(&timer_, &QTimer::timeout, this, [this] {
            ++frame_;
            update();
        });
    }

    void ShowClip(bool clip, bool playing, bool centred) {
        // While the animation is stopped no timer repaints the control, so a changed clip or
        // alignment has to ask for it here.
        if (clip != clip_ || centred != centred_)
            update();
        clip_ = clip;
        centred_ = centred;
        // Starting a timer that already runs would begin its interval anew, and frequent state
        // updates could then hold back the next frame; hence the isActive() test. Stopping leaves
        // frame_ alone, so the picture stands where it was.
        if (clip && playing && !timer_.isActive())
            timer_.start();
        else if (!(clip && playing))
            timer_.stop();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!clip_)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QColor lit = palette().color(QPalette::Highlight);
        const QColor dim = palette().color(QPalette::Mid);
        auto shade = [&](int dot, int dots) {
            // How many steps the dot is behind the light, brought into 0 to dots - 1 even when
            // frame_ - dot is negative. With 8 dots, frame 1 and dot 7 give (-6 + 8) % 8 = 2, so
            // the dot has the lit colour at an opacity of 1 - 0.6 = 0.4.
            int behind = ((frame_ - dot) % dots + dots) % dots; // 0: the lit dot
            QColor c = behind < 3 ? lit : dim;
            if (behind > 0 && behind < 3)
                c.setAlphaF(1.0 - behind * 0.3);
            return c;
        };
        // A strip of 240 by 20 gets steps of 30 and a radius of min(30, 20) * 0.3 = 6, which keeps
        // the dots apart and inside the height.
        if (width() >= 3 * height()) {
            const int dots = 8;
            const double step = static_cast<double>(width()) / dots;
            const double radius = std::min(step, static_cast<double>(height())) * 0.3;
            for (int dot = 0; dot < dots; ++dot) {
                p.setBrush(shade(dot, dots));
                p.drawEllipse(QPointF(step * (dot + 0.5), height() / 2.0), radius, radius);
            }
            return;
        }
        const int dots = 12;
        const double side = std::min(width(), height());
        const QPointF middle =
            centred_ ? QPointF(width() / 2.0, height() / 2.0) : QPointF(side / 2, side / 2);
        const double ring = side * 0.36, radius = side * 0.08;
        for (int dot = 0; dot < dots; ++dot) {
            // Taking off a quarter turn puts dot 0 at the top; as y grows downwards, the light
            // then runs clockwise.
            double angle = 2 * M_PI * dot / dots - M_PI / 2;
            p.setBrush(shade(dot, dots));
            p.drawEllipse(middle + QPointF(ring * std::cos(angle), ring * std::sin(angle)), radius, radius);
        }
    }

private:
    QTimer timer_;
    int frame_ = 0;
    bool clip_ = false, centred_ = false;
};

// The splice applies to a list of `count` rows.
bool Fits(int count, const RowSplice& splice) {
    // `before` is the row count the splice was made for, so a list that missed an earlier change
    // is noticed here. A negative one asks for no check. In a list of 5, from 3 with 2 removed
    // fits, while 3 removed would reach to 6.
    if (splice.before < 0)
        return true;
    return count == splice.before && splice.from >= 0 && splice.removed >= 0 &&
           splice.from + splice.removed <= count;
}

// Applies a splice: the rows both kept are set in place (a person's selection and view stay with
// them), the others removed or inserted. `set` brings row `at` to the splice's row `i`.
template <class Count, class Clear, class Remove, class Insert, class Set>
void Splice(const RowSplice& splice, int given, Count count, Clear clear, Remove remove, Insert insert,
            Set set) {
    // A negative `removed` stands for the whole list, whatever its length, and `from` is then
    // ignored.
    const int removed = splice.removed < 0 ? count() : splice.removed;
    const int from = splice.removed < 0 ? 0 : splice.from;
    // With from 4, 3 rows removed and 5 given, `kept` is 3: rows 4 to 6 are set in place, none are
    // removed, and the given rows 3 and 4 go in at row 7. With 3 removed and 2 given, rows 4 and 5
    // are set and row 6 is removed.
    const int kept = std::min(removed, given);
    for (int i = 0; i < kept; ++i)
        set(from + i, i);
    // The whole list goes and nothing is kept, so one clear() replaces a removal row by row.
    if (kept == 0 && from == 0 && removed == count())
        clear();
    else
        remove(from + kept, removed - kept);
    // `remove` and `insert` are also called when there is nothing to do, so they have to accept a
    // count of 0 and an empty range.
    insert(from + kept, kept, given);
}

// Selects the rows given and no others, touching only the rows selected before or after.
template <class Row>
void ShowSelection(QAbstractItemView* view, int count, const std::vector<int>& selection, Row row) {
    // A set drops duplicates and makes the look-up below quick, also for a long selection.
    const std::set<int> wanted(selection.begin(), selection.end());
    // selectedIndexes() returns a list of its own, so deselecting inside the loop does not disturb
    // it. In a view with columns a selected row is listed once per column, and column 0 stands for
    // the row.
    for (const QModelIndex& index : view->selectionModel()->selectedIndexes()) {
        if (index.column() == 0 && !index.parent().isValid() && wanted.count(index.row()) == 0)
            row(index.row())->setSelected(false);
    }
    for (int i : wanted) {
        // Rows outside the list are skipped, as `row` would have no item for them.
        if (i >= 0 && i < count && !row(i)->isSelected())
            row(i)->setSelected(true);
    }
}

bool ShowItems(QComboBox* combo, const WindowNode& node) {
    const ControlState& s = node.state;
    // Compared at the end to tell whether the field's text changed, be it through the items, the
    // current index or the text itself.
    const QString before = combo->currentText();
    if (node.spliced) {
        // The splices build on each other: each is checked against the count the one before it
        // left. When one does not fit, the earlier ones are already applied, so after a false the
        // list is neither the old nor the new one.
        for (const RowSplice& splice : node.splices) {
            if (!Fits(combo->count(), splice))
                return false;
            Splice(
                splice, static_cast<int>(splice.items.size()), [&] { return combo->count(); },
                [&] { combo->clear(); },
                [&](int at, int n) {
                    // The row number stays the same, because the next row moves up into the place
                    // of the removed one.
                    for (int i = 0; i < n; ++i)
                        combo->removeItem(at);
                },
                [&](int at, int first, int end) {
                    QStringList added;
                    for (int i = first; i < end; ++i)
                        added << Q(splice.items[static_cast<size_t>(i)]);
                    combo->insertItems(at, added);
                },
                [&](int at, int i) {
                    const QString text = Q(splice.items[static_cast<size_t>(i)]);
                    if (combo->itemText(at) != text)
                        combo->setItemText(at, text);
                });
        }
    } else {
        QStringList wanted;
        for (const std::string& item : s.items)
            wanted << Q(item);
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        // An unchanged list is left alone, as rebuilding it would drop the current item and
        // disturb a list that is open.
        if (shown != wanted) {
            combo->clear();
            combo->addItems(wanted);
        }
    }
    // Qt's -1 stands for no current item.
    int current = s.selection.empty() ? -1 : s.selection.front();
    if (combo->currentIndex() != current)
        combo->setCurrentIndex(current);
    // Comes after setCurrentIndex(), which puts the item's own text into an editable field and
    // would overwrite the program's text.
    if (combo->isEditable() && combo->lineEdit()->text() != Q(s.text))
        combo->lineEdit()->setText(Q(s.text));
    // A text the program put there shows from its start.
    if (combo->isEditable() && combo->currentText() != before)
        combo->lineEdit()->setCursorPosition(0);
    // Last, so that a list that opens shows the items and the current one just set. The cast
    // relies on MakeControlWidget creating a DropDownCombo for this kind.
    static_cast<DropDownCombo*>(combo)->ShowDropped(node.dropped, node.openings);
    return true;
}

void ShowCheck(QListWidgetItem* item, const std::vector<int>& checks, size_t i) {
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // A row past the end of `checks` counts as unchecked, and so does any value other than 1.
    Qt::CheckState want = i < checks.size() && checks[i] == 1 ? Qt::Checked : Qt::Unchecked;
    if (item->checkState() != want)
        item->setCheckState(want);
}

bool ShowList(QListWidget* list, const WindowNode& node) {
    const ControlState& s = node.state;
    if (node.spliced) {
        for (const RowSplice& splice : node.splices) {
            if (!Fits(list->count(), splice))
                return false;
            auto show = [&](int at, int i) {
                QListWidgetItem* item = list->item(at);
                const QString text = Q(splice.items[static_cast<size_t>(i)]);
                if (item->text() != text)
                    item->setText(text);
                if (node.checkList)
                    ShowCheck(item, splice.checks, static_cast<size_t>(i));
            };
            Splice(
                splice, static_cast<int>(splice.items.size()), [&] { return list->count(); },
                [&] { list->clear(); },
                [&](int at, int n) {
                    // takeItem() hands over ownership, so the row has to be deleted here. The rows
                    // below move up, hence the same number each time.
                    for (int i = 0; i < n; ++i)
                        delete list->takeItem(at);
                },
                [&](int at, int first, int end) {
                    QStringList added;
                    for (int i = first; i < end; ++i)
                        added << Q(splice.items[static_cast<size_t>(i)]);
                    list->insertItems(at, added);
                    if (node.checkList) {
                        for (int i = first; i < end; ++i)
                            ShowCheck(list->item(at + i - first), splice.checks, static_cast<size_t>(i));
                    }
                },
                show);
        }
        ShowSelection(list, list->count(), s.selection, [&](int i) { return list->item(i); });
    } else {
        // Without splices the texts are compared one by one, and a single difference rebuilds the
        // list. The selection is then set row by row, for a kept list as for a rebuilt one.
        bool same = list->count() == static_cast<int>(s.items.size());
        for (int i = 0; same && i < list->count(); ++i)
            same = list->item(i)->text() == Q(s.items[static_cast<size_t>(i)]);
        if (!same) {
            list->clear();
            for (const std::string& item : s.items)
                list->addItem(Q(item));
        }
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            bool selected = std::find(s.selection.begin(), s.selection.end(), i) != s.selection.end();
            if (item->isSelected() != selected)
                item->setSelected(selected);
            if (node.checkList)
                ShowCheck(item, s.checks, static_cast<size_t>(i));
        }
    }
    // NoUpdate moves just the current row. Without it Qt would also select that row and could drop
    // the others of a multiple selection. With an empty selection Qt's current row stays where it
    // was, which is the case RowClicks is there for.
    if (!s.selection.empty() && list->currentRow() != s.selection.front())
        list->setCurrentRow(s.selection.front(), QItemSelectionModel::NoUpdate);
    return true;
}

void ShowRow(QTreeWidgetItem* item, const std::vector<std::string>& row, bool itemChecks,
             const std::vector<int>& checks, size_t r) {
    for (size_t c = 0; c < row.size(); ++c) {
        if (item->text(static_cast<int>(c)) != Q(row[c]))
            item->setText(static_cast<int>(c), Q(row[c]));
    }
    if (itemChecks) {
        Qt::CheckState want = r < checks.size() && checks[r] == 1 ? Qt::Checked : Qt::Unchecked;
        // An item without check data reports Unchecked but draws no box. The isNull() test makes
        // sure that the data is set once, also when the wanted state is Unchecked.
        if (item->data(0, Qt::CheckStateRole).isNull() || item->checkState(0) != want)
            item->setCheckState(0, want);
    }
}

bool ShowListView(QTreeWidget* view, const WindowNode& node) {
    const ControlState& s = node.state;
    QStringList headings;
    for (const std::string& c : s.columns)
        headings << Q(c);
    view->setHeaderHidden(headings.isEmpty() || (s.style & LVS_NOCOLUMNHEADER) != 0);
    // The tree needs a column to show its rows in, so a list without columns gets one with an
    // empty heading, under the header hidden above.
    if (headings.isEmpty())
        headings << QString();
    if (view->columnCount() != headings.size())
        view->setColumnCount(static_cast<int>(headings.size()));
    for (int c = 0; c < headings.size(); ++c) {
        if (view->headerItem()->text(c) != headings[c])
            view->headerItem()->setText(c, headings[c]);
    }
    // The widths the dialog gave, in the window's scale; a width a person dragged stays until the
    // dialog sets another.
    QVariantList given = view->property("layerWidths").toList();
    QVariantList widths;
    const LONG layerWidth = s.rect.right - s.rect.left;
    // From the layer's units to the widget's pixels: a list 200 wide in the layer and 300 wide
    // here gives 1.5, so a column of 80 becomes 120. A layer width of zero falls back to 1.
    const double scale = layerWidth > 0 ? static_cast<double>(view->width()) / layerWidth : 1.0;
    for (size_t c = 0; c < node.columnWidths.size(); ++c) {
        int width = node.columnWidths[c];
        widths << width;
        // Compared with the widths given last time and not with those on screen, which a person
        // may have dragged. At the first call, or when the number of columns changed, nothing
        // counts as the same and each positive width is applied.
        bool same = given.size() == static_cast<int>(node.columnWidths.size()) &&
                    given[static_cast<int>(c)].toInt() == width;
        if (!same && width > 0)
            view->header()->resizeSection(static_cast<int>(c), static_cast<int>(std::lround(width * scale)));
    }
    // Stored in the layer's units, unscaled, because the next call compares them with the layer's
    // numbers.
    view->setProperty("layerWidths", widths);
    if (node.spliced) {
        for (const RowSplice& splice : node.splices) {
            if (!Fits(view->topLevelItemCount(), splice))
                return false;
            Splice(
                splice, static_cast<int>(splice.rows.size()), [&] { return view->topLevelItemCount(); },
                [&] { view->clear(); },
                [&](int at, int n) {
                    for (int i = 0; i < n; ++i)
                        delete view->takeTopLevelItem(at);
                },
                [&](int at, int first, int end) {
                    QList<QTreeWidgetItem*> added;
                    for (int i = first; i < end; ++i) {
                        // Filled before it is inserted: an item outside a tree sends no
                        // itemChanged, and the rows then go in with one call.
                        auto* item = new QTreeWidgetItem();
                        ShowRow(item, splice.rows[static_cast<size_t>(i)], node.itemChecks, splice.checks,
                                static_cast<size_t>(i));
                        added << item;
                    }
                    view->insertTopLevelItems(at, added);
                },
                [&](int at, int i) {
                    ShowRow(view->topLevelItem(at), splice.rows[static_cast<size_t>(i)], node.itemChecks,
                            splice.checks, static_cast<size_t>(i));
                });
        }
        ShowSelection(view, view->topLevelItemCount(), s.selection,
                      [&](int i) { return view->topLevelItem(i); });
        return true;
    }
    // Rows are dropped and added at the end, so the items that remain keep their place. The new
    // ones are empty until the loop below fills them, and there ShowRow touches just the cells
    // that differ.
    while (view->topLevelItemCount() > static_cast<int>(s.rows.size()))
        delete view->takeTopLevelItem(view->topLevelItemCount() - 1);
    while (view->topLevelItemCount() < static_cast<int>(s.rows.size()))
        view->addTopLevelItem(new QTreeWidgetItem());
    for (size_t r = 0; r < s.rows.size(); ++r) {
        QTreeWidgetItem* item = view->topLevelItem(static_cast<int>(r));
        ShowRow(item, s.rows[r], node.itemChecks, s.checks, r);
        bool selected =
            std::find(s.selection.begin(), s.selection.end(), static_cast<int>(r)) != s.selection.end();
        if (item->isSelected() != selected)
            item->setSelected(selected);
    }
    return true;
}

// Declared ahead because this function and ShowTreeItem call each other.
void ShowTreeLevel(QTreeWidget* tree, QTreeWidgetItem* parent, const std::vector<TreeItemState>& level,
                   bool checks);

// Brings the item to the state, and its children too when `children`.
void ShowTreeItem(QTreeWidget* tree, QTreeWidgetItem* item, const TreeItemState& s, bool children,
                  bool checks) {
    if (item->text(0) != Q(s.text))
        item->setText(0, Q(s.text));
    // An item keeps its expand arrow when the layer says that it has children, even while none are
    // listed for it.
    item->setChildIndicatorPolicy(s.hasChildren || !s.children.empty()
                                      ? QTreeWidgetItem::ShowIndicator
                                      : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    if (checks) {
        Qt::CheckState want = s.checked == 1 ? Qt::Checked : Qt::Unchecked;
        if (item->data(0, Qt::CheckStateRole).isNull() || item->checkState(0) != want)
            item->setCheckState(0, want);
    }
    // Without `children` the item's present children stay untouched, whatever s.children holds.
    if (children)
        ShowTreeLevel(tree, item, s.children, checks);
    if (item->isExpanded() != s.expanded)
        item->setExpanded(s.expanded);
    if (s.selected && tree->currentItem() != item)
        tree->setCurrentItem(item);
}

void ShowTreeLevel(QTreeWidget* tree, QTreeWidgetItem* parent, const std::vector<TreeItemState>& level,
                   bool checks) {
    // A null parent stands for the top level. Items are matched by position and not by identity:
    // going from a, b, c to b, c deletes the last item and rewrites the first two. An item removed
    // here takes the children below it along.
    auto count = [&] { return parent != nullptr ? parent->childCount() : tree->topLevelItemCount(); };
    auto at = [&](int i) { return parent != nullptr ? parent->child(i) : tree->topLevelItem(i); };
    while (count() > static_cast<int>(level.size()))
        delete (parent != nullptr ? parent->takeChild(count() - 1) : tree->takeTopLevelItem(count() - 1));
    while (count() < static_cast<int>(level.size())) {
        if (parent != nullptr)
            parent->addChild(new QTreeWidgetItem());
        else
            tree->addTopLevelItem(new QTreeWidgetItem());
    }
    for (size_t i = 0; i < level.size(); ++i)
        ShowTreeItem(tree, at(static_cast<int>(i)), level[i], true, checks);
}

// The item at the path (null for an empty one); false when the path leads nowhere.
bool ItemAt(QTreeWidget* tree, const std::vector<int>& path, QTreeWidgetItem*& item) {
    // The path {1, 0} leads to the first child of the second top-level item. After a false, `item`
    // holds the last item reached and not null, so it must not be used then.
    item = nullptr;
    for (int at : path) {
        const int count = item != nullptr ? item->childCount() : tree->topLevelItemCount();
        if (at < 0 || at >= count)
            return false;
        item = item != nullptr ? item->child(at) : tree->topLevelItem(at);
    }
    return true;
}

// Applies the items changed, each found by its path in what the tree shows; false when a path
// leads nowhere.
bool ShowTreePatches(QTreeWidget* tree, const WindowNode& node) {
    // The patches apply in order, and each path is read in the tree as the patches before it left
    // it. An empty path carries the whole top level in the patch's children. A false in the middle
    // leaves the earlier patches in place.
    for (const TreePatch& patch : node.patches) {
        if (patch.path.empty()) {
            ShowTreeLevel(tree, nullptr, patch.item.children, node.itemChecks);
            continue;
        }
        QTreeWidgetItem* item = nullptr;
        if (!ItemAt(tree, patch.path, item))
            return false;
        ShowTreeItem(tree, item, patch.item, patch.children, node.itemChecks);
    }
    return true;
}

QWidget* MakeLabel(const WindowNode& node, QWidget* parent) {
    auto* label = new QLabel(parent);
    // With Qt's default a text that looks like HTML would be rendered; here it shows as written.
    label->setTextFormat(Qt::PlainText);
    // The type is one number in the masked bits, so it is compared for equality, while
    // SS_CENTERIMAGE and SS_SUNKEN are flags outside the mask. The style is read at creation;
    // later states change just the label's text.
    DWORD type = node.state.style & SS_TYPEMASK;
    label->setAlignment((type == SS_CENTER  ? Qt::AlignHCenter
                         : type == SS_RIGHT ? Qt::AlignRight
                                            : Qt::AlignLeft) |
                        ((node.state.style & SS_CENTERIMAGE) != 0 ? Qt::AlignVCenter : Qt::AlignTop));
    label->setWordWrap(node.wrap);
    if ((node.state.style & SS_SUNKEN) != 0)
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

QWidget* MakeFrame(const WindowNode& node, QWidget* parent) {
    auto* frame = new QFrame(parent);
    switch (node.state.style & SS_TYPEMASK) {
    case SS_ETCHEDHORZ:
        frame->setFrameStyle(QFrame::HLine | QFrame::Sunken);
        break;
    case SS_ETCHEDVERT:
        frame->setFrameStyle(QFrame::VLine | QFrame::Sunken);
        break;
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT:
        // Qt paints a child widget's background role only when it fills its background itself. The
        // colours come from the palette: Base for a white rectangle, Dark for a black or grey one.
        frame->setAutoFillBackground(true);
        frame->setBackgroundRole((node.state.style & SS_TYPEMASK) == SS_WHITERECT ? QPalette::Base
                                                                                  : QPalette::Dark);
        break;
    default:
        frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
        break;
    }
    return frame;
}

} // namespace

std::string WithoutMnemonic(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            // A doubled '&' stands for one real character, and a single one just marks the next
            // letter and is dropped: "Save && E&xit" becomes "Save & Exit". A lone '&' at the end
            // goes too.
            if (i + 1 < text.size() && text[i + 1] == '&')
                out += '&', ++i;
            continue;
        }
        out += text[i];
    }
    return out;
}

// The handlers copy `emit` but keep the address of `updating`, so that flag has to outlive the
// widget. Signals that Qt sends for a person's input alone, such as clicked and textEdited, are
// passed on as they are; those that a change by the program sends too, such as textChanged or
// itemChanged, ask the flag first. Each connection has the widget, or a part of it, as its context
// and so ends with it.
QWidget* MakeControlWidget(const WindowNode& node, QWidget* parent, const Emit& emit, const bool& updating) {
    const bool* busy = &updating;
    switch (node.kind) {
    case WidgetKind::Page:
    case WidgetKind::Other:
        return new QWidget(parent);
    case WidgetKind::PushButton: {
        auto* button = new QPushButton(parent);
        // Otherwise Qt may make the focused button of a dialog its default one; here the state
        // alone decides that, through setDefault().
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, button,
                         [emit] { emit(UserAction{.type = UserAction::Type::Click}); });
        return button;
    }
    case WidgetKind::CheckBox:
    case WidgetKind::RadioButton: {
        QAbstractButton* button = node.kind == WidgetKind::CheckBox
                                      ? static_cast<QAbstractButton*>(new QCheckBox(parent))
                                      : new QRadioButton(parent);
        // The control decides what a click does (auto or not, its group): the widget shows that.
        button->setAutoExclusive(false);
        QObject::connect(button, &QAbstractButton::clicked, button,
                         [emit] { emit(UserAction{.type = UserAction::Type::Click}); });
        return button;
    }
    case WidgetKind::GroupBox:
        return new QGroupBox(parent);
    case WidgetKind::Label:
        return MakeLabel(node, parent);
    case WidgetKind::Frame:
        return MakeFrame(node, parent);
    case WidgetKind::Icon:
        return new IconView(parent);
    case WidgetKind::Edit:
        if (!node.multiline) {
            auto* line = new QLineEdit(parent);
            if (node.password)
                line->setEchoMode(QLineEdit::Password);
            QObject::connect(line, &QLineEdit::textEdited, line, [emit](const QString& text) {
                emit(UserAction{.type = UserAction::Type::Edit, .text = S(text)});
            });
            return line;
        }
        [[fallthrough]];
    case WidgetKind::RichEdit: {
        // Shared by multi-line edits and rich edits; ShowControlState casts to this type for both.
        auto* edit = new MultiLineEdit(parent);
        edit->setAcceptRichText(false);
        // Lines stay unwrapped only with both styles set; with ES_AUTOHSCROLL alone the text still
        // wraps at the widget's width.
        edit->setLineWrapMode((node.state.style & ES_AUTOHSCROLL) != 0 && (node.state.style & WS_HSCROLL) != 0
                                  ? QTextEdit::NoWrap
                                  : QTextEdit::WidgetWidth);
        if ((node.state.style & WS_VSCROLL) == 0)
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Qt sends textChanged for setPlainText() and for appended lines as well, so without the
        // flag the program's own text would go back to it as an edit.
        QObject::connect(edit, &QTextEdit::textChanged, edit, [emit, edit, busy] {
            if (*busy)
                return;
            emit(UserAction{.type = UserAction::Type::Edit, .text = S(edit->toPlainText())});
        });
        // A person's scrolling (the scroll bar, the wheel, the page keys): the view moves right after.
        QObject::connect(edit->verticalScrollBar(), &QScrollBar::actionTriggered, edit, [edit, busy] {
            if (!*busy)
                edit->PersonScrolls();
        });
        // Needs no busy test: ScrolledTo() gives a line only when PersonScrolls() has just run and
        // the move is not the edit's own. The generation tells to which text the line number
        // belongs.
        QObject::connect(edit->verticalScrollBar(), &QScrollBar::valueChanged, edit, [emit, edit] {
            if (std::optional<int> line = edit->ScrolledTo())
                emit(UserAction{
                    .type = UserAction::Type::Scroll, .index = *line, .textGeneration = edit->Generation()});
        });
        bool wantReturn = (node.state.style & ES_WANTRETURN) != 0 || node.kind == WidgetKind::RichEdit;
        // Keys arrive at the edit itself but mouse events at its viewport, hence the two places
        // for the filters. Return goes to the dialog just for a plain edit without ES_WANTRETURN.
        edit->installEventFilter(new DialogKeys(edit, emit, !wantReturn));
        if (node.kind == WidgetKind::RichEdit)
            edit->viewport()->installEventFilter(new LinkClicks(edit, emit));
        return edit;
    }
    case WidgetKind::ComboBox: {
        auto* combo = new DropDownCombo(parent, emit, busy);
        combo->setEditable(node.editableCombo);
        // Otherwise Return in the field would add the typed text to the list, and its rows would
        // no longer match the dialog's.
        combo->setInsertPolicy(QComboBox::NoInsert);
        if (combo->isEditable()) {
            // What a person types stays as typed: Qt's completion from the list would put an item's
            // rest into the field, which the dialog never hears.
            combo->setCompleter(nullptr);
            QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [emit](const QString& text) {
                emit(UserAction{.type = UserAction::Type::Edit, .text = S(text)});
            });
        }
        return combo;
    }
    case WidgetKind::ListBox: {
        // Covers a click on the row that is already current; currentRowChanged below covers the
        // clicks and keys that move to another row.
        auto* list = new RowClicks<QListWidget>(parent, [emit](int row) {
            emit(UserAction{.type = UserAction::Type::Select, .index = row, .flag = CtrlHeld()});
        });
        bool many = (node.state.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
        list->setSelectionMode(many ? QAbstractItemView::ExtendedSelection
                                    : QAbstractItemView::SingleSelection);
        QObject::connect(list, &QListWidget::currentRowChanged, list, [emit, busy](int row) {
            // The row is -1 when the list loses its current row, for example when it is emptied.
            if (*busy || row < 0)
                return;
            emit(UserAction{.type = UserAction::Type::Select, .index = row, .flag = CtrlHeld()});
        });
        QObject::connect(list, &QListWidget::itemDoubleClicked, list, [emit, list](QListWidgetItem* item) {
            emit(UserAction{.type = UserAction::Type::DoubleClick, .index = list->row(item)});
        });
        // Sent for any change to an item, its text included. With the program's changes ruled out,
        // what remains is a click on the check box, as the rows cannot be edited.
        QObject::connect(list, &QListWidget::itemChanged, list, [emit, list, busy](QListWidgetItem* item) {
            if (*busy)
                return;
            emit(UserAction{.type = UserAction::Type::ToggleCheck, .index = list->row(item)});
        });
        return list;
    }
    case WidgetKind::ListView: {
        auto* view = new RowClicks<QTreeWidget>(parent, [emit](int row) {
            emit(UserAction{.type = UserAction::Type::Select, .index = row, .flag = CtrlHeld()});
        });
        view->setRootIsDecorated(false);
        // Qt then measures one row and takes its height for the others, which holds only while the
        // rows are equally high.
        view->setUniformRowHeights(true);
        bool single = (node.state.style & LVS_SINGLESEL) != 0;
        view->setSelectionMode(single ? QAbstractItemView::SingleSelection
                                      : QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Columns keep their widths; the last one does not stretch to the list's edge.
        view->header()->setStretchLastSection(false);
        QObject::connect(view, &QTreeWidget::currentItemChanged, view,
                         [emit, view, busy](QTreeWidgetItem* item) {
                             if (*busy || item == nullptr)
                                 return;
                             emit(UserAction{.type = UserAction::Type::Select,
                                             .index = view->indexOfTopLevelItem(item),
                                             .flag = CtrlHeld()});
                         });
        QObject::connect(view, &QTreeWidget::itemDoubleClicked, view, [emit, view](QTreeWidgetItem* item) {
            emit(UserAction{.type = UserAction::Type::DoubleClick, .index = view->indexOfTopLevelItem(item)});
        });
        QObject::connect(view, &QTreeWidget::itemChanged, view,
                         [emit, view, busy](QTreeWidgetItem* item, int column) {
                             // The check boxes sit in column 0, so a change in another column is
                             // no toggle.
                             if (*busy || column != 0)
                                 return;
                             emit(UserAction{.type = UserAction::Type::ToggleCheck,
                                             .index = view->indexOfTopLevelItem(item)});
                         });
        return view;
    }
    case WidgetKind::TreeView: {
        auto* tree = new QTreeWidget(parent);
        tree->setHeaderHidden(true);
        tree->setColumnCount(1);
        QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [emit, busy](QTreeWidgetItem* item) {
            // The item is null when the tree loses its current one, for example when its items are
            // removed.
            if (*busy || item == nullptr)
                return;
            emit(UserAction{.type = UserAction::Type::SelectTree, .path = TreePath(item)});
        });
        auto expand = [emit, busy](QTreeWidgetItem* item, bool open) {
            if (*busy)
                return;
            emit(UserAction{.type = UserAction::Type::ExpandTree, .flag = open, .path = TreePath(item)});
        };
        QObject::connect(tree, &QTreeWidget::itemExpanded, tree,
                         [expand](QTreeWidgetItem* i) { expand(i, true); });
        QObject::connect(tree, &QTreeWidget::itemCollapsed, tree,
                         [expand](QTreeWidgetItem* i) { expand(i, false); });
        QObject::connect(tree, &QTreeWidget::itemChanged, tree, [emit, busy](QTreeWidgetItem* item, int) {
            if (*busy)
                return;
            emit(UserAction{.type = UserAction::Type::ToggleCheck, .path = TreePath(item)});
        });
        return tree;
    }
    case WidgetKind::Tab: {
        auto* frame = new QFrame(parent);
        frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
        auto* bar = new QTabBar(frame);
        // ShowControlState finds the bar inside the frame by this name, so the two have to stay
        // the same.
        bar->setObjectName("tabs");
        bar->setDrawBase(false);
        bar->setExpanding(false);
        bar->move(0, 0);
        QObject::connect(bar, &QTabBar::currentChanged, bar, [emit, busy](int index) {
            // Adding the first tab already makes it current and sends this signal, which the flag
            // holds back; the index is -1 when the last tab goes.
            if (*busy || index < 0)
                return;
            emit(UserAction{.type = UserAction::Type::Select, .index = index});
        });
        return frame;
    }
    case WidgetKind::Progress: {
        auto* bar = new QProgressBar(parent);
        bar->setTextVisible(false);
        if ((node.state.style & PBS_VERTICAL) != 0)
            bar->setOrientation(Qt::Vertical);
        return bar;
    }
    case WidgetKind::TrackBar: {
        auto* slider =
            new QSlider((node.state.style & TBS_VERT) != 0 ? Qt::Vertical : Qt::Horizontal, parent);
        slider->setTickPosition(QSlider::TicksBelow);
        // Sent when the program sets the value too, and when a new range pushes the old value,
        // hence the busy test.
        QObject::connect(slider, &QSlider::valueChanged, slider, [emit, busy](int value) {
            if (*busy)
                return;
            emit(UserAction{.type = UserAction::Type::Slide, .index = value});
        });
        return slider;
    }
    case WidgetKind::Animation:
        return new BusyAnimation(parent);
    case WidgetKind::Dialog:
        break;
    }
    // A Dialog node, or a kind without a case above, gets a plain widget, so the result is not
    // null.
    return new QWidget(parent);
}

// Adds to a read-only log just the bytes it lacks and leaves the view, the caret and the selection
// as they are, where ShowControlState would place the caret and show the program's line. A widget
// that is no MultiLineEdit, a whole text (textFrom 0) or a piece that does not follow what is
// shown changes nothing.
void ShowAddedLines(QWidget* widget, const WindowNode& node) {
    auto* edit = dynamic_cast<MultiLineEdit*>(widget);
    const ControlState& s = node.state;
    // A person's typing is what is held in a field they may edit; a log only gains lines.
    if (edit == nullptr || !edit->isReadOnly() || !s.readOnly || node.textFrom == 0 ||
        !edit->Follows(node.textGeneration, node.textFrom, s.text.size()))
        return;
    // Follows() has made sure that Length() is at least textFrom, so the unsigned difference
    // cannot wrap. With 100 bytes shown and a piece of 50 from 80, the first 20 are there already
    // and 30 are added, which makes the new length 130.
    const size_t shown = edit->Length() - node.textFrom;
    if (shown >= s.text.size())
        return;
    edit->AppendHeld(EditText(s.text.substr(shown)));
    edit->Track(node.textGeneration, node.textFrom + s.text.size());
}

// The widget has to be the one MakeControlWidget made for a node of this kind, as the casts below
// rely on it, and `updating` has to be true during the call. False means that a partial update did
// not fit; parts of it may be applied by then.
bool ShowControlState(QWidget* widget, const WindowNode& node) {
    const ControlState& s = node.state;
    switch (node.kind) {
    case WidgetKind::PushButton: {
        auto* button = static_cast<QPushButton*>(widget);
        if (button->text() != Q(s.text))
            button->setText(Q(s.text));
        button->setDefault(s.isDefault);
        break;
    }
    case WidgetKind::CheckBox:
    case WidgetKind::RadioButton: {
        auto* button = static_cast<QAbstractButton*>(widget);
        if (button->text() != Q(s.text))
            button->setText(Q(s.text));
        if (auto* box = qobject_cast<QCheckBox*>(button)) {
            // The box becomes tristate with the first indeterminate state and stays so afterwards.
            box->setTristate(s.checked == BST_INDETERMINATE || box->isTristate());
            Qt::CheckState want = s.checked == BST_CHECKED         ? Qt::Checked
                                  : s.checked == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                                   : Qt::Unchecked;
            // A click has already changed Qt's box by the time the dialog decides. When the
            // control's state did not follow, this sets the box back.
            if (box->checkState() != want)
                box->setCheckState(want);
        } else if (button->isChecked() != (s.checked == BST_CHECKED)) {
            // Qt refuses to uncheck the checked button of an auto-exclusive group; this works
            // because MakeControlWidget switched that off.
            button->setChecked(s.checked == BST_CHECKED);
        }
        break;
    }
    case WidgetKind::GroupBox:
        static_cast<QGroupBox*>(widget)->setTitle(Q(s.text));
        widget->lower(); // the controls inside are its siblings, above it
        break;
    case WidgetKind::Label: {
        auto* label = static_cast<QLabel*>(widget);
        // A QLabel without a buddy draws '&' as it is, so the marks are taken out here, unless
        // SS_NOPREFIX says that they are part of the text.
        QString text = Q((s.style & SS_NOPREFIX) != 0 ? s.text : WithoutMnemonic(s.text));
        if (label->text() != text)
            label->setText(text);
        break;
    }
    case WidgetKind::Edit:
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            // Set only when it differs, since setText() moves the caret and would disturb a person
            // who is typing.
            if (line->text() != Q(s.text)) {
                line->setText(Q(s.text));
                // A text set shows from its start, the caret where the program put it.
                line->setCursorPosition(WidgetPosition(s.text, node.selEnd, false));
            }
            line->setReadOnly(s.readOnly);
            break;
        }
        [[fallthrough]];
    case WidgetKind::RichEdit: {
        auto* edit = static_cast<MultiLineEdit*>(widget);
        const bool rich = node.kind == WidgetKind::RichEdit;
        bool newText = false;
        // Above zero, s.text is just a piece of the log that starts at this byte of the whole
        // text; at zero it is the whole text.
        if (node.textFrom > 0) {
            // Lines added to a log: only they go in.
            if (!edit->Follows(node.textGeneration, node.textFrom, s.text.size()))
                return false;
            const size_t shown = edit->Length() - node.textFrom;
            if (shown < s.text.size()) {
                edit->Append(EditText(s.text.substr(shown)));
                newText = true;
                const size_t length = node.textFrom + s.text.size();
                edit->Track(node.textGeneration, length);
                // The caret where the program put it: a log's stays at its end.
                QTextCursor caret = edit->textCursor();
                // selEnd counts bytes of the whole log. At or past its end the caret goes to the
                // end, at 0 to the start, and for a place between it stays where it is. A negative
                // value turns huge in the cast and so counts as the end.
                if (static_cast<size_t>(node.selEnd) >= length)
                    caret.movePosition(QTextCursor::End);
                else if (node.selEnd == 0)
                    caret.setPosition(0);
                edit->setTextCursor(caret);
            }
        } else {
            QString text = rich ? RichText(s.text) : EditText(s.text);
            // Compared first, because setPlainText() resets the caret, the selection and the undo
            // history even for an equal text.
            newText = edit->toPlainText() != text;
            if (newText) {
                edit->setPlainText(text);
                QTextCursor caret = edit->textCursor();
                caret.setPosition(
                    std::min(WidgetPosition(s.text, node.selEnd, rich), static_cast<int>(text.size())));
                edit->setTextCursor(caret);
            }
            // Done also when the text was equal, since its generation may be a new one. The length
            // is that of the layer's text with its '\r', as the offsets of later pieces count
            // them.
            edit->Track(node.textGeneration, s.text.size());
        }
        // The view moves when the program sets the text or scrolls, never under a person's scrolling.
        if (newText || edit->Line() != s.position)
            edit->ShowLine(s.position);
        edit->setReadOnly(s.readOnly);
        if (node.kind == WidgetKind::RichEdit) {
            QVariantList links;
            for (const auto& range : s.links)
                links << QPoint(range.first, range.second);
            // LinkClicks reads this property at each click, so new ranges hold at once.
            edit->setProperty("links", links);
            QList<QTextEdit::ExtraSelection> marks;
            auto mark = [&](const std::pair<int, int>& range, bool link) {
                QTextEdit::ExtraSelection sel;
                sel.cursor = QTextCursor(edit->document());
                QString all = edit->toPlainText();
                // Layer positions count bytes of UTF-8.
                auto toChars = [&](int bytes) {
                    // Cuts the shown text at the byte and counts the characters before it: in "é
                    // link" the link starts at byte 3, which is position 2.
                    return static_cast<int>(QString::fromUtf8(all.toUtf8().left(bytes)).size());
                };
                sel.cursor.setPosition(toChars(range.first));
                sel.cursor.setPosition(toChars(range.second), QTextCursor::KeepAnchor);
                sel.format.setFontUnderline(true);
                if (link)
                    sel.format.setForeground(edit->palette().color(QPalette::Link));
                marks << sel;
            };
            for (const auto& range : s.underlines)
                mark(range, false);
            for (const auto& range : s.links)
                mark(range, true);
            // Extra selections lie over the text without changing the document, so they send no
            // textChanged. The call replaces the earlier set, which is why the marks are built
            // anew each time.
            edit->setExtraSelections(marks);
        }
        break;
    }
    case WidgetKind::ComboBox:
        if (!ShowItems(static_cast<QComboBox*>(widget), node))
            return false;
        break;
    case WidgetKind::ListBox:
        if (!ShowList(static_cast<QListWidget*>(widget), node))
            return false;
        break;
    case WidgetKind::ListView:
        if (!ShowListView(static_cast<QTreeWidget*>(widget), node))
            return false;
        break;
    case WidgetKind::TreeView: {
        auto* tree = static_cast<QTreeWidget*>(widget);
        if (!node.patched)
            ShowTreeLevel(tree, nullptr, s.tree, node.itemChecks);
        else if (!ShowTreePatches(tree, node))
            return false;
        // The item the dialog has selected, and none when it has none (it may have gone).
        QTreeWidgetItem* current = nullptr;
        // An empty path gives a null item, meaning none is selected. This has the last word over
        // the current item that ShowTreeItem may have set on the way.
        if (!ItemAt(tree, node.current, current))
            return false;
        if (tree->currentItem() != current)
            tree->setCurrentItem(current);
        // An item can stay selected although none is current, so the selection is cleared on its
        // own.
        if (current == nullptr && !tree->selectedItems().isEmpty())
            tree->clearSelection();
        break;
    }
    case WidgetKind::Tab: {
        auto* bar = widget->findChild<QTabBar*>("tabs");
        // Surplus tabs go from the end, so the ones before them keep their index and are just
        // relabelled below.
        while (bar->count() > static_cast<int>(s.items.size()))
            bar->removeTab(bar->count() - 1);
        for (size_t i = 0; i < s.items.size(); ++i) {
            QString label = Q(WithoutMnemonic(s.items[i]));
            if (static_cast<int>(i) >= bar->count())
                bar->addTab(label);
            else if (bar->tabText(static_cast<int>(i)) != label)
                bar->setTabText(static_cast<int>(i), label);
        }
        int current = s.selection.empty() ? -1 : s.selection.front();
        // With an empty selection the bar keeps the tab it has.
        if (current >= 0 && bar->currentIndex() != current)
            bar->setCurrentIndex(current);
        // After the labels, because the size hint depends on them. The bar lies in the frame
        // without a layout, so its size is set here, no wider than the frame.
        bar->resize(std::min(bar->sizeHint().width(), widget->width()), bar->sizeHint().height());
        break;
    }
    case WidgetKind::Progress: {
        auto* bar = static_cast<QProgressBar*>(widget);
        // A maximum below the minimum is raised to it. The range comes before the value, because
        // QProgressBar ignores a value outside its range.
        bar->setRange(s.rangeMin, std::max(s.rangeMin, s.rangeMax));
        bar->setValue(s.position);
        break;
    }
    case WidgetKind::TrackBar: {
        auto* slider = static_cast<QSlider*>(widget);
        // Setting the range first lets Qt push the old value into it; the comparison below then
        // sees the value the slider really has.
        slider->setRange(s.rangeMin, std::max(s.rangeMin, s.rangeMax));
        if (slider->value() != s.position)
            slider->setValue(s.position);
        break;
    }
    case WidgetKind::Icon:
        static_cast<IconView*>(widget)->ShowIcon(node.icon, (s.style & SS_CENTERIMAGE) != 0);
        break;
    case WidgetKind::Animation:
        static_cast<BusyAnimation*>(widget)->ShowClip(node.clip, node.playing, (s.style & ACS_CENTER) != 0);
        break;
    // Pages, frames and the remaining kinds have nothing to bring over here, and that counts as
    // success.
    default:
        break;
    }
    return true;
}

} // namespace ui::qt
