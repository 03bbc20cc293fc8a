#include "platform/ui/qt/gui_thread.h"

#include "platform/win/message.h"
#include "platform/win/sync.h"

#include <QApplication>
#include <QMetaObject>
#include <QTimer>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace ui::qt {

namespace {

struct State {
    std::mutex lock;
    std::condition_variable changed;
    bool started = false;
    bool ready = false;
    QApplication* app = nullptr;
    bool stopped = false; // the loop ended: work posted now is never done
    std::thread thread;
    std::thread::id id;
};

State& Gui() {
    static State* state = new State(); // outlives every static: the stop at exit uses it
    return *state;
}

void Run() {
    State& s = Gui();
    static int argc = 1;
    static char name[] = "zarnik";
    static char* argv[] = {name, nullptr};
    // Never deleted: the loop stops at exit, when Qt's own process-wide objects may already be
    // gone, and the application's destructor would reach for them.
    auto* app = new QApplication(argc, argv);
    app->setQuitOnLastWindowClosed(false);
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.app = app;
        s.ready = true;
    }
    s.changed.notify_all();
    QApplication::exec();
    std::lock_guard<std::mutex> hold(s.lock);
    s.stopped = true;
}

void Stop() {
    State& s = Gui();
    QApplication* app = nullptr;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        app = s.app;
    }
    if (app != nullptr)
        QMetaObject::invokeMethod(
            app, [] { QApplication::quit(); }, Qt::QueuedConnection);
    if (s.thread.joinable())
        s.thread.join();
}

} // namespace

bool GuiThread::Start() {
    State& s = Gui();
    std::unique_lock<std::mutex> hold(s.lock);
    if (!s.started) {
        s.started = true;
        s.thread = std::thread(Run);
        s.id = s.thread.get_id();
        s.changed.wait(hold, [&] { return s.ready; });
        hold.unlock();
        // After Qt made its own process-wide state, so the loop ends before that goes.
        std::atexit(Stop);
        return true;
    }
    s.changed.wait(hold, [&] { return s.ready; });
    return s.app != nullptr;
}

bool GuiThread::Post(std::function<void()> work) {
    if (!Start())
        return false;
    QApplication* app = nullptr;
    {
        std::lock_guard<std::mutex> hold(Gui().lock);
        app = Gui().stopped ? nullptr : Gui().app;
    }
    if (app == nullptr)
        return false;
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
    return true;
}

void GuiThread::Call(const std::function<void()>& work) {
    if (IsGuiThread()) {
        work();
        return;
    }
    Await([&work](std::function<void()> finish) {
        work();
        finish();
    });
}

void GuiThread::Await(const std::function<void(std::function<void()> finish)>& start) {
    HANDLE done = win::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool posted = Post([&start, done] { start([done] { win::SetEvent(done); }); });
    // Messages other threads send to this thread's windows are handled while it waits.
    while (posted && win::MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, 0) != WAIT_OBJECT_0) {
    }
    win::CloseHandle(done);
}

bool GuiThread::IsGuiThread() {
    State& s = Gui();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.started && s.id == std::this_thread::get_id();
}

} // namespace ui::qt
