// Whatever shows the dialogs: a driver behind one interface.
//
// The layer keeps every window's and control's state itself; a driver shows that state and
// feeds the user's actions back into it (the controls' User* operations, which send the
// notifications message maps name). It runs the modal loop of each modal dialog, shows message
// boxes and the common dialogs, and hears about modeless dialogs and cursor changes.
//
// The headless driver (platform/ui/headless.h) is the default and the one tests use. A driver
// that shows real windows implements the same interface; since the layer calls RunModal on the
// thread that runs the dialog, such a driver marshals to its own GUI thread and back.
#pragma once

#include "platform/ui/defs.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class ModalRun;

struct BoxButton {
    int id = 0;
    std::string label; // with its "&" mnemonic, as the box shows it
};

// A message box: the plain one or the XMessageBox kit's.
struct BoxRequest {
    HWND owner = nullptr;
    std::string caption;
    std::string text;
    UINT style = 0;
    std::vector<BoxButton> buttons; // in the order shown
    int defaultButton = 0;          // an id among the buttons
    std::string checkBox;           // the kit's "Don't ask me again" and the like; empty when none
    bool kit = false;               // shown through the XMessageBox kit
    HWND window = nullptr;          // the box's own window while it shows (see Driver::CloseShown)
};

struct BoxResponse {
    int id = IDCANCEL;
    bool checked = false; // the check box, when the box had one
};

struct FileRequest {
    HWND owner = nullptr;
    bool open = true; // open or save
    std::string title;
    std::string defaultExt;
    std::string fileName; // proposed name
    std::string filter;   // "Text files (*.txt)|*.txt|All files|*.*||"
    std::string initialDir;
    DWORD flags = 0;       // OFN_*
    HWND window = nullptr; // the chooser's own window while it shows (see Driver::CloseShown)
};

struct FolderRequest {
    HWND owner = nullptr;
    std::string title;
    std::string initialPath; // selection at start; empty when none
    UINT flags = 0;          // BIF_*
    HWND window = nullptr;   // the chooser's own window while it shows (see Driver::CloseShown)
};

class Driver {
public:
    virtual ~Driver();

    // Runs the modal loop of a dialog that is shown and enabled, on the dialog's thread, until
    // run.Ended(). Ending it (for example when nothing can answer it) is the driver's right.
    virtual void RunModal(ModalRun& run) = 0;
    // A top-level dialog window was made from a template and initialised (modal ones before
    // their loop runs; a modal one that ended itself during its initialisation is never shown).
    virtual void DialogCreated(HWND dialog, UINT templateId, bool modal);
    // A modal dialog's run is over (shown or not); the window still exists.
    virtual void DialogEnded(HWND dialog, INT_PTR result);
    // A modeless dialog's window is being destroyed (on its thread); what shows it goes with it.
    virtual void ModelessDestroyed(HWND dialog);
    // Modal: answers with one of the request's buttons.
    virtual BoxResponse ShowBox(const BoxRequest& request) = 0;
    // The chosen paths; empty when cancelled.
    virtual std::vector<std::string> ChooseFiles(const FileRequest& request) = 0;
    virtual std::optional<std::string> ChooseFolder(const FolderRequest& request) = 0;
    // The owner of the box or chooser that shows as `window` (its request's) is being destroyed:
    // end it now, unanswered. Called on the asking thread while ShowBox or a chooser runs there
    // (from a message it handles while it waits); the asker gets the cancel answer whatever the
    // driver returns.
    virtual void CloseShown(HWND window);
    // A thread set its cursor (ui::SetCursor).
    virtual void CursorChanged(DWORD threadId, HCURSOR cursor);
    // The kit answered a box from a remembered answer, without showing it.
    virtual void BoxRemembered(const BoxRequest& request, int answer);
    // A fault of the program that the layer found (a dialog without template, ...); the default
    // writes it to stderr.
    virtual void Fault(const std::string& text);
    // Ends what the driver runs beside the program (the real windows' own thread) and closes its
    // windows, while every library it uses is still there; dialogs shown afterwards get no window.
    virtual void ShutDown();
};

// Whether the environment asks for real windows and has a display to show them on: ZARNIK_WINDOWS
// set (and not "0") with DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM set.
bool WindowsAsked();

// The driver in force until another is set: the real-window driver when WindowsAsked() and its
// library (libzarnik_ui_qt.so, beside this layer's) loads; the headless one otherwise.
std::shared_ptr<Driver> CurrentDriver();
// Installs a driver for the process (null: back to the default headless one); gives the previous.
std::shared_ptr<Driver> SetDriver(std::shared_ptr<Driver> driver);

// A program calls it before it returns from main, once its own threads are stopped: the threads
// that ended are joined, then the drivers made so far shut down. Exit is too late for real
// windows, since the libraries they draw with tear their own state down then.
void ShutDownWindows();

// What the program does when the display of its real windows goes away (the X server ends at
// log-out): called once, on the windows' thread, which the driver holds from then on; boxes and
// choosers still open then answer as cancelled, and nothing is shown any more. The program then
// ends itself, calling ShutDownWindows(code) as it returns. Without a handler the process ends at
// once with code 1, as the window system's library would end it.
void SetDisplayLostHandler(std::function<void()> handler);
// For drivers: the display went away; called on the windows' thread.
void DisplayLost();
// As ShutDownWindows, for a program with a display-lost handler that returns `code` from main:
// once the display went away the process ends here with that code, since the libraries the windows
// were drawn with cannot tear their state down while their thread is held.
void ShutDownWindows(int code);

} // namespace ui
