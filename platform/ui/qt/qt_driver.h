// The real-window driver (see qt.h).
//
// A modal dialog's loop runs on the thread that opened it: it does the actions a person took in
// the window, handles the thread's messages, and after each round sends what changed of the
// dialog to the GUI thread, which brings the window up to it. A modeless dialog, and a modal one
// whose handler runs its own work, is kept in step by a timer on its own thread. An update the GUI
// thread has not taken yet is folded into the next one, so the window is never behind. Message boxes and the
// file and folder choosers are Qt's own, shown on the GUI thread while the asking thread waits, still
// handling what other threads send it.
#pragma once

#include "platform/ui/driver.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace ui::qt {

struct Session;

// The dialogs whose windows show, with their template ids: kept by the GUI thread as windows show
// and hide, and signalled on each change (the tests wait on it for a window).
struct ShownWindows {
    std::mutex lock;
    std::condition_variable changed;
    std::map<HWND, UINT> windows;
};
ShownWindows& Shown();

class QtDriver : public Driver {
public:
    QtDriver();
    ~QtDriver() override;

    void RunModal(ModalRun& run) override;
    void DialogCreated(HWND dialog, UINT templateId, bool modal) override;
    void DialogEnded(HWND dialog, INT_PTR result) override;
    void ModelessDestroyed(HWND dialog) override;
    BoxResponse ShowBox(const BoxRequest& request) override;
    std::vector<std::string> ChooseFiles(const FileRequest& request) override;
    std::optional<std::string> ChooseFolder(const FolderRequest& request) override;
    void CloseShown(HWND window) override;
    void CursorChanged(DWORD threadId, HCURSOR cursor) override;
    void ShutDown() override;

protected:
    // The tests' driver (tests/platform/ui/qt) settles a dialog's window with these.
    // The dialog's session; null when none.
    std::shared_ptr<Session> Find(HWND dialog);
    // Sends what the dialog shows now to the GUI thread (on the dialog's thread).
    static void Publish(const std::shared_ptr<Session>& session);
    // Does the actions a person took in the window so far (on the dialog's thread).
    static void RunActions(Session& session);

private:
    std::shared_ptr<Session> SessionFor(HWND dialog, UINT templateId, bool modal);
    void Forget(HWND dialog);
    static void ModelessTick(HWND hwnd, UINT message, UINT_PTR id, DWORD time);
    static void ModalTick(HWND hwnd, UINT message, UINT_PTR id, DWORD time);

    std::mutex lock_;
    std::map<HWND, std::shared_ptr<Session>> sessions_;
    std::set<DWORD> waiting_; // threads that show the wait cursor
};

} // namespace ui::qt
