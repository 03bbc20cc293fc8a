#include "platform/ui/qt/qt_driver.h"

#include "platform/ui/dialogcore.h"
#include "platform/ui/modal_wait.h"
#include "platform/ui/qt/boxes.h"
#include "platform/ui/qt/dialog_window.h"
#include "platform/ui/qt/gui_thread.h"
#include "platform/ui/qt/screen.h"
#include "platform/ui/resources.h"
#include "platform/win/thread.h"
#include "platform/win/timer.h"

#include <QApplication>
#include <QGuiApplication>

#include <deque>
#include <optional>

namespace ui::qt {

struct Session {
    HWND dialog = nullptr;
    UINT templateId = 0;
    bool modal = false;
    std::mutex lock;
    std::deque<UserAction> actions;
    // The newest update the GUI thread has not taken yet, and whether a post will take it: a newer
    // one takes its place, so the window never falls behind the dialog.
    std::optional<DialogShape> pending;
    bool posted = false;
    bool closed = false;
    // The dialog's thread's own.
    ReadMemory memory;
    uint64_t actionsDone = 0;
};

namespace {

// Keeps a dialog's window in step, on the dialog's thread: a modeless one's always, a modal one's
// while its own work runs from a handler and pumps the thread's messages.
constexpr UINT_PTR kModelessTimer = 0x5A17;
constexpr UINT kModelessTickMs = 50;

void SetShown(HWND dialog, UINT templateId, bool shown) {
    ShownWindows& s = Shown();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        if (shown)
            s.windows[dialog] = templateId;
        else
            s.windows.erase(dialog);
    }
    s.changed.notify_all();
}

// GUI thread: brings the dialog's window up to the shape, making it the first time.
void ShowOnGui(const std::shared_ptr<Session>& session, const DialogShape& shape) {
    DialogWindow* window = DialogWindow::Of(shape.hwnd);
    if (window == nullptr) {
        std::weak_ptr<Session> weak = session;
        Emit emit = [weak](UserAction action) {
            std::shared_ptr<Session> s = weak.lock();
            if (!s)
                return;
            {
                std::lock_guard<std::mutex> hold(s->lock);
                s->actions.push_back(std::move(action));
            }
            // Wakes the loop that runs the dialog.
            win::PostMessageA(s->dialog, WM_NULL, 0, 0);
        };
        window = new DialogWindow(shape, std::move(emit), DialogWindow::Of(shape.owner));
    } else {
        window->Show(shape);
    }
    bool visible = shape.root.state.visible;
    if (visible && !window->isVisible()) {
        window->Reveal(shape.active);
        SetShown(shape.hwnd, shape.templateId, true);
    } else if (!visible && window->isVisible()) {
        window->hide();
        SetShown(shape.hwnd, shape.templateId, false);
    }
}

// GUI thread: shows the newest update of the dialog.
void TakeOnGui(const std::shared_ptr<Session>& session) {
    std::optional<DialogShape> shape;
    {
        std::lock_guard<std::mutex> hold(session->lock);
        session->posted = false;
        if (session->closed)
            return;
        shape.swap(session->pending);
    }
    if (shape)
        ShowOnGui(session, *shape);
}

void CloseOnGui(HWND dialog) {
    delete DialogWindow::Of(dialog);
    SetShown(dialog, 0, false);
}

} // namespace

ShownWindows& Shown() {
    static ShownWindows* shown = new ShownWindows(); // used by the GUI thread until the process ends
    return *shown;
}

QtDriver::QtDriver() {
    if (GuiThread::Start())
        GuiThread::Call([] { FollowScreen(); });
}

void QtDriver::ShutDown() {
    GuiThread::ShutDown([] { DialogWindow::DeleteAll(); });
}

QtDriver::~QtDriver() {
    std::map<HWND, std::shared_ptr<Session>> left;
    {
        std::lock_guard<std::mutex> hold(lock_);
        left.swap(sessions_);
    }
    for (auto& entry : left)
        GuiThread::Post([dialog = entry.first] { CloseOnGui(dialog); });
    GuiThread::Call([] { QApplication::restoreOverrideCursor(); });
}

std::shared_ptr<Session> QtDriver::SessionFor(HWND dialog, UINT templateId, bool modal) {
    std::lock_guard<std::mutex> hold(lock_);
    std::shared_ptr<Session>& session = sessions_[dialog];
    if (!session) {
        session = std::make_shared<Session>();
        session->dialog = dialog;
        session->templateId = templateId;
        session->modal = modal;
    }
    return session;
}

std::shared_ptr<Session> QtDriver::Find(HWND dialog) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = sessions_.find(dialog);
    return it != sessions_.end() ? it->second : nullptr;
}

void QtDriver::Forget(HWND dialog) {
    std::shared_ptr<Session> session;
    {
        std::lock_guard<std::mutex> hold(lock_);
        auto it = sessions_.find(dialog);
        if (it != sessions_.end()) {
            session = it->second;
            sessions_.erase(it);
        }
    }
    if (session) {
        std::lock_guard<std::mutex> hold(session->lock);
        session->closed = true;
        session->pending.reset();
    }
    GuiThread::Post([dialog] { CloseOnGui(dialog); });
}

void QtDriver::Publish(const std::shared_ptr<Session>& session) {
    if (!win::IsWindow(session->dialog))
        return;
    DialogShape shape = ReadDialog(session->dialog, session->modal, session->memory);
    shape.actionsDone = session->actionsDone;
    bool post = false;
    {
        std::lock_guard<std::mutex> hold(session->lock);
        if (session->closed)
            return;
        if (session->pending)
            Merge(shape, std::move(*session->pending));
        else if (!shape.changed)
            return;
        session->pending = std::move(shape);
        post = !session->posted;
        session->posted = true;
    }
    if (post)
        GuiThread::Post([session] { TakeOnGui(session); });
}

void QtDriver::RunActions(Session& session) {
    for (;;) {
        UserAction action;
        {
            std::lock_guard<std::mutex> hold(session.lock);
            if (session.actions.empty())
                return;
            action = std::move(session.actions.front());
            session.actions.pop_front();
        }
        // The control is read whole next: the window may have left out what came meanwhile.
        session.memory.Forget(action.control);
        session.actionsDone = std::max(session.actionsDone, action.seq);
        if (action.type == UserAction::Type::Refresh)
            continue;
        // What a person could not do (a control disabled meanwhile) is simply not done.
        std::string why;
        Apply(action, why);
        PumpMessages(session.dialog);
    }
}

void QtDriver::DialogCreated(HWND dialog, UINT templateId, bool modal) {
    std::shared_ptr<Session> session = SessionFor(dialog, templateId, modal);
    if (!modal) {
        Publish(session);
        win::SetTimer(dialog, kModelessTimer, kModelessTickMs, &QtDriver::ModelessTick);
    }
}

void QtDriver::ModelessTick(HWND hwnd, UINT, UINT_PTR, DWORD) {
    auto driver = std::dynamic_pointer_cast<QtDriver>(CurrentDriver());
    std::shared_ptr<Session> session = driver ? driver->Find(hwnd) : nullptr;
    if (!session) {
        win::KillTimer(hwnd, kModelessTimer);
        return;
    }
    RunActions(*session);
    Publish(session);
}

void QtDriver::ModalTick(HWND hwnd, UINT, UINT_PTR, DWORD) {
    auto driver = std::dynamic_pointer_cast<QtDriver>(CurrentDriver());
    std::shared_ptr<Session> session = driver ? driver->Find(hwnd) : nullptr;
    if (!session) {
        win::KillTimer(hwnd, kModelessTimer);
        return;
    }
    // The person's actions wait for the loop, as its handler's work runs now or it waits for them.
    Publish(session);
}

void QtDriver::RunModal(ModalRun& run) {
    HWND dialog = run.Dialog();
    {
        // What the dialog posted to itself while it started comes before it shows.
        ModalTurn turn(run);
        PumpMessages(dialog);
    }
    if (run.Ended())
        return;
    run.ShowAtFirstIdle();
    std::shared_ptr<Session> session = SessionFor(dialog, run.TemplateId(), true);
    while (!run.Ended() && win::IsWindow(dialog)) {
        bool pumped = true;
        {
            // The window of a dialog busy with its handler's work keeps what the person did for
            // when the handler returns, and follows the work meanwhile: the work pumps the
            // thread's messages, the timer's among them.
            ModalTurn turn(run);
            win::SetTimer(dialog, kModelessTimer, kModelessTickMs, &QtDriver::ModalTick);
            RunActions(*session);
            pumped = PumpMessages(dialog);
            if (win::IsWindow(dialog))
                win::KillTimer(dialog, kModelessTimer);
        }
        if (!pumped) {
            // The thread is asked to quit: the dialog goes as if cancelled.
            run.End(IDCANCEL);
            break;
        }
        if (run.Ended())
            break;
        Publish(session);
        // An action that came while the messages were pumped had its wake-up pumped with them.
        {
            std::lock_guard<std::mutex> hold(session->lock);
            if (!session->actions.empty())
                continue;
        }
        win::MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
    }
}

void QtDriver::DialogEnded(HWND dialog, INT_PTR) {
    Forget(dialog);
}

void QtDriver::ModelessDestroyed(HWND dialog) {
    Forget(dialog);
}

BoxResponse QtDriver::ShowBox(const BoxRequest& request) {
    return ShowMessageBox(request);
}

std::vector<std::string> QtDriver::ChooseFiles(const FileRequest& request) {
    return ShowFileChooser(request);
}

std::optional<std::string> QtDriver::ChooseFolder(const FolderRequest& request) {
    return ShowFolderChooser(request);
}

void QtDriver::CloseShown(HWND window) {
    CloseShownDialog(window);
}

void QtDriver::CursorChanged(DWORD threadId, HCURSOR cursor) {
    bool wait = CursorIdOf(cursor) == 32514;
    bool before = false, after = false;
    {
        std::lock_guard<std::mutex> hold(lock_);
        before = !waiting_.empty();
        if (wait)
            waiting_.insert(threadId);
        else
            waiting_.erase(threadId);
        after = !waiting_.empty();
    }
    if (before == after)
        return;
    GuiThread::Post([after] {
        if (after)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

} // namespace ui::qt

// The dialog layer loads this library by name and makes its driver here.
extern "C" __attribute__((visibility("default"))) void
zarnik_ui_qt_make_driver(std::shared_ptr<ui::Driver>* out) {
    *out = std::make_shared<ui::qt::QtDriver>();
}
