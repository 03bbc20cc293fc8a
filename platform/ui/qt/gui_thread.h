// The one thread that owns every widget: it makes the QApplication and runs its event loop for
// the life of the process (it is stopped at exit). Other threads hand it work; a thread that waits
// for work to be done keeps handling the messages other threads send to its own windows.
#pragma once

#include <functional>

class QApplication;

namespace ui::qt {

class GuiThread {
public:
    // Started on first use; false when Qt could not start (no display).
    static bool Start();
    // Runs the work on the GUI thread later, in order; false when there is no GUI thread.
    static bool Post(std::function<void()> work);
    // Runs the work on the GUI thread and waits until it ran.
    static void Call(const std::function<void()>& work);
    // Starts something on the GUI thread that ends later (a box a person answers) and waits until
    // it calls `finish`.
    static void Await(const std::function<void(std::function<void()> finish)>& start);
    static bool IsGuiThread();
};

} // namespace ui::qt
