#include "platform/ui/qt/gui_thread.h"

#include "platform/ui/driver.h"
#include "platform/win/message.h"
#include "platform/win/sync.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

namespace ui::qt {

namespace {

struct State {
    std::mutex lock;
    std::condition_variable changed;
    bool started = false;
    bool ready = false;
    QApplication* app = nullptr;
    bool stopped = false;     // the loop ended or ends: work posted now is never done
    bool shutDown = false;    // the program ends it: the application goes with the thread
    bool finished = false;    // the thread's work is over: it ends at once
    bool lost = false;        // the display went away: the thread stays blocked until the process ends
    std::set<HANDLE> waiting; // what threads that wait for the GUI thread's work wait for
    std::thread thread;
    std::thread::id id;
};

State& Gui() {
    static State* state = new State(); // outlives every static: the stop at exit uses it
    return *state;
}

QtMessageHandler PreviousMessageHandler = nullptr;

// The display went away. Qt's xcb platform ends the process from this thread right after it says so;
// the exit handlers would then run while the program's own threads still work, and the one that
// ends this thread would wait for itself. So this thread never goes on: what waits for it is let
// go, and the program ends itself.
[[noreturn]] void DisplayLost() {
    State& s = Gui();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.lost = true;
        s.stopped = true;
    }
    s.changed.notify_all();
    // The program hears of it first, as of a stop request, with what shows still open; then
    // what waits for this thread is let go.
    ui::DisplayLost();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        for (HANDLE done : s.waiting)
            win::SetEvent(done);
    }
    for (;;)
        ::pause();
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (PreviousMessageHandler != nullptr)
        PreviousMessageHandler(type, context, text);
    // The words of the xcb platform, which exits the process right after them.
    if (type == QtWarningMsg && text.startsWith(QLatin1String("The X11 connection broke")))
        DisplayLost();
}

void Run() {
    State& s = Gui();
    // This thread writes to the display's connection. When the display goes, a write may come
    // before the read that finds the connection closed, and its SIGPIPE would kill the process:
    // held off, the write fails and the xcb platform says the connection broke, as for the read.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    static int argc = 1;
    static char name[] = "zarnik";
    static char* argv[] = {name, nullptr};
    // Never deleted: the loop stops at exit, when Qt's own process-wide objects may already be
    // gone, and the application's destructor would reach for them.
    auto* app = new QApplication(argc, argv);
    app->setQuitOnLastWindowClosed(false);
    PreviousMessageHandler = qInstallMessageHandler(OnQtMessage);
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
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.finished = true;
    }
    s.changed.notify_all();
}

// Joins the GUI thread once its work is over; a thread blocked for a lost display is left as it is,
// and so is the GUI thread itself when it ends the process.
void Join(std::unique_lock<std::mutex>& hold) {
    State& s = Gui();
    if (!s.started || s.id == std::this_thread::get_id())
        return;
    s.changed.wait(hold, [&] { return s.finished || s.lost; });
    if (s.lost)
        return;
    hold.unlock();
    if (s.thread.joinable())
        s.thread.join();
}

void Stop() {
    State& s = Gui();
    std::unique_lock<std::mutex> hold(s.lock);
    if (s.app != nullptr && !s.stopped)
        QMetaObject::invokeMethod(
            s.app, [] { QApplication::quit(); }, Qt::QueuedConnection);
    Join(hold);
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
    {
        std::lock_guard<std::mutex> hold(Gui().lock);
        Gui().waiting.insert(done);
    }
    bool posted = Post([&start, done] { start([done] { win::SetEvent(done); }); });
    // Messages other threads send to this thread's windows are handled while it waits.
    while (posted && win::MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, 0) != WAIT_OBJECT_0) {
    }
    {
        std::lock_guard<std::mutex> hold(Gui().lock);
        Gui().waiting.erase(done);
    }
    win::CloseHandle(done);
}

void GuiThread::ShutDown(const std::function<void()>& last) {
    State& s = Gui();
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
    Join(hold);
}

bool GuiThread::IsGuiThread() {
    State& s = Gui();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.started && s.id == std::this_thread::get_id();
}

} // namespace ui::qt
