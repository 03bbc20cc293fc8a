#include "platform/ui/qt/gui_thread.h"

#include "platform/win/message.h"
#include "platform/win/sync.h"

#include <QApplication>
#include <QMetaObject>
#include <QObject>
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
    bool stopped = false;  // the loop ended or ends: work posted now is never done
    bool shutDown = false; // the program ends it: the application goes with the thread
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
    // Qt takes the thread that made the application for the process's main thread, whose data it
    // releases once more at exit; this thread releases it as it ends, too. The plugins Qt made here
    // are destroyed after that, and reach for the data: this object, never deleted, holds it for them.
    static QObject* threadDataHolder = new QObject();
    (void)threadDataHolder;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.app = app;
        s.ready = true;
    }
    s.changed.notify_all();
    QApplication::exec();
    bool deleteApp = false;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.stopped = true;
        deleteApp = s.shutDown;
        if (deleteApp)
            s.app = nullptr;
    }
    // Before exit, Qt's process-wide objects are still there for the application's destructor.
    if (deleteApp)
        delete app;
}

void Stop() {
    State& s = Gui();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (s.app != nullptr && !s.stopped)
            QMetaObject::invokeMethod(
                s.app, [] { QApplication::quit(); }, Qt::QueuedConnection);
    }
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
    // Posted under the lock, so the application cannot be deleted in between.
    std::lock_guard<std::mutex> hold(Gui().lock);
    QApplication* app = Gui().stopped ? nullptr : Gui().app;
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

void GuiThread::ShutDown(const std::function<void()>& last) {
    State& s = Gui();
    {
        std::unique_lock<std::mutex> hold(s.lock);
        if (!s.started || s.id == std::this_thread::get_id())
            return;
        s.changed.wait(hold, [&] { return s.ready; });
        if (s.app != nullptr && !s.stopped) {
            s.stopped = true;
            s.shutDown = true;
            QMetaObject::invokeMethod(
                s.app,
                [last] {
                    last();
                    QApplication::quit();
                },
                Qt::QueuedConnection);
        }
    }
    if (s.thread.joinable())
        s.thread.join();
}

bool GuiThread::IsGuiThread() {
    State& s = Gui();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.started && s.id == std::this_thread::get_id();
}

} // namespace ui::qt
