// The real window of one dialog: a QDialog whose client area holds a widget per control at the
// control's place, dialog units scaled by the metrics of the font the window really uses. Lives on
// the GUI thread; Show brings it to a state read from the dialog's thread.
#pragma once

#include "platform/ui/qt/control_widgets.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

#include <deque>
#include <map>
#include <vector>

namespace ui::qt {

class DialogWindow : public QDialog {
public:
    DialogWindow(const DialogShape& shape, Emit emit, QWidget* owner);
    ~DialogWindow() override;
    // GUI thread: deletes every dialog's window (owned ones go with their owners).
    static void DeleteAll();

    void Show(const DialogShape& shape);
    // Shows the hidden window, making it the active one only when the layer activated it (a
    // window shown without activation leaves the person's typing where it goes).
    void Reveal(bool activate);

    // The window of a dialog; null when none shows it. GUI thread only.
    static DialogWindow* Of(HWND dialog);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override;

private:
    // The tests' reach to the client area and the control widgets (tests/platform/ui/qt).
    friend struct WindowProbe;

    struct Entry {
        QWidget* widget = nullptr;
        WidgetKind kind = WidgetKind::Other;
        int id = 0;
    };

    void Sync(const std::vector<WindowNode>& nodes, QWidget* parent, std::map<HWND, bool>& seen,
              uint64_t done);
    // The window lost track of the control: the dialog's thread reads it whole next.
    void AskWhole(HWND control);
    QRect Scaled(const RECT& r) const;
    void Send(UserAction action);
    // The window's kind, stacking, opacity, size and place as the layer has them.
    void Manner(const DialogShape& shape);
    // Puts the frame where the layer has the window, wholly inside the work area: before the show
    // a first guess, and for good once the window system has mapped it and its frame is known.
    void Place();
    void Mapped();
    // The window system says where the window stands: its answer to a place asked for, or a
    // person's move, which the layer learns.
    void Reported();
    void CheckAnswer();
    void Ask(QPoint at);
    void MoveFrame(QPoint at, const QMargins& margins);
    QRect Frame() const;
    // The keyboard focus: the layer's moves reach the window, a person's reach the layer.
    void FollowLayerFocus(HWND focused);
    void ApplyPendingFocus();
    void FocusArrived(QWidget* now);

    HWND hwnd_;
    Emit emit_;
    QWidget* client_;
    double sx_ = 1, sy_ = 1;
    bool updating_ = false;
    std::map<HWND, Entry> entries_;
    uint64_t sent_ = 0; // the person's actions sent to the dialog so far
    // The controls acted on, with the last action on each: an update read before the dialog did it
    // leaves what the person made of the control as it is.
    std::map<HWND, uint64_t> touched_;

    Qt::WindowFlags kindFlags_; // the dialog's own, before the layer's styles
    SIZE clientSize_{0, 0};
    RECT layerFrame_{0, 0, 0, 0};
    bool layerPlaced_ = false;
    bool hasPlace_ = false;
    RECT placedFor_{0, 0, 0, 0}; // the layer's rectangle the frame was last put at
    QSize placedSize_;           // with the frame of this size
    QPoint placedAt_;
    bool mapped_ = false;     // shown, and mapped by the window system since
    bool asking_ = false;     // a place asked for that the window system has not yet answered
    bool learnPlace_ = false; // the layer learns where the window system put the window
    QElapsedTimer askedAt_;
    int asks_ = 0;                     // places asked for since the last one the window system granted
    std::vector<QPoint> systemPlaces_; // this showing's places asked for or passed on the way

    // Shown without activation: an activation the platform gives it anyway soon after is handed back.
    QPointer<QWidget> keepActive_;
    QElapsedTimer shownAt_;
    bool handingBack_ = false;

    QMetaObject::Connection focusWatch_;
    HWND layerFocus_ = nullptr;
    HWND pendingFocus_ = nullptr;
    std::deque<HWND> reportedFocus_; // focus moves sent to the layer, not yet seen back
};

} // namespace ui::qt
