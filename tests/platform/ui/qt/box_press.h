// The person answers with the mouse: a message box that a call running on another thread shows, or a
// button of one of its windows.
#pragma once

#include "platform/ui/qt/gui_thread.h"
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/support/host/host_project_fixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <future>
#include <string>

namespace qttest {

// The caption and text ("caption: text") of the first box that shows with `caption` (any box when
// empty), after its `button` was clicked (a box without one is dismissed); empty when none showed
// before the call ended or `patience` ran out. A roll-back of thousands of files may take minutes on
// a loaded machine before its box shows.
inline std::string PressOnTheBox(const std::future<SCCRTN>& call, int button, const std::string& caption = {},
                                 std::chrono::milliseconds patience = std::chrono::minutes(4)) {
    std::string text;
    bool pressed = false;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!pressed && !providertest::Ended(call) && std::chrono::steady_clock::now() < deadline) {
        ui::qt::GuiThread::Call([&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box == nullptr || !box->isVisible() || pressed ||
                    (!caption.empty() && box->windowTitle().toStdString() != caption))
                    continue;
                text = box->windowTitle().toStdString() + ": " + box->text().toStdString();
                auto* answer = box->findChild<QPushButton*>(QStringLiteral("button-%1").arg(button));
                if (answer != nullptr)
                    QTest::mouseClick(answer, Qt::LeftButton);
                else
                    box->reject();
                pressed = true;
            }
        });
        if (!pressed)
            providertest::WaitPumping([] { return false; }, std::chrono::milliseconds(20));
    }
    return pressed ? text : std::string();
}

// Clicks the control `id` of the window (its Cancel, say).
inline void ClickIn(HWND window, int id) {
    OnWindow(window, [id](ui::qt::DialogWindow& shown) {
        QWidget* control = ControlWidget(shown, id);
        ASSERT_NE(control, nullptr) << "no control " << id;
        QTest::mouseClick(control, Qt::LeftButton);
    });
}

} // namespace qttest
