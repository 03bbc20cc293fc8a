// The real window of one dialog: a QDialog whose client area holds a widget per control at the
// control's place, dialog units scaled by the metrics of the font the window really uses. Lives on
// the GUI thread; Show brings it to a state read from the dialog's thread.
#pragma once

#include "platform/ui/qt/control_widgets.h"

#include <QDialog>

#include <map>

namespace ui::qt {

class DialogWindow : public QDialog {
public:
    DialogWindow(const DialogShape& shape, Emit emit, QWidget* owner);
    ~DialogWindow() override;

    void Show(const DialogShape& shape);
    HWND Hwnd() const { return hwnd_; }
    UINT TemplateId() const { return templateId_; }
    // The widget of the control with the id (a visible one first); null when none.
    QWidget* ControlWidget(int id) const;
    // Every control widget with its control id, in the layer's order.
    std::vector<std::pair<int, QWidget*>> ControlWidgets() const;
    QWidget* Client() const { return client_; }

    // The window of a dialog; null when none shows it. GUI thread only.
    static DialogWindow* Of(HWND dialog);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    struct Entry {
        QWidget* widget = nullptr;
        WidgetKind kind = WidgetKind::Other;
        int id = 0;
        size_t order = 0;
    };

    void Sync(const std::vector<WindowNode>& nodes, QWidget* parent, std::map<HWND, bool>& seen);
    QRect Scaled(const RECT& r) const;
    void Send(UserAction action);

    HWND hwnd_;
    UINT templateId_;
    Emit emit_;
    QWidget* client_;
    double sx_ = 1, sy_ = 1;
    bool updating_ = false;
    size_t order_ = 0;
    std::map<HWND, Entry> entries_;
};

} // namespace ui::qt
