// Whether a modal dialog, message box or file or folder chooser of the process waits for the person
// now, on whatever thread: the layer counts each while its modal loop runs and tells the listeners
// after every change, so that a window that stands above others (the progress window) can keep
// clear of it.
#pragma once

namespace ui {

// How many modal dialogs, boxes and choosers of the process have their loops running now.
int ModalWaits();

class ModalWaitListener {
public:
    // Called on the thread whose modal loop began or ended, after the count changed; read the count
    // with ModalWaits(). Calls from several threads come one at a time.
    virtual void ModalWaitsChanged() = 0;

protected:
    ~ModalWaitListener() = default;
};

void AddModalWaitListener(ModalWaitListener* listener);
// Returns once no call of the listener runs any more.
void RemoveModalWaitListener(ModalWaitListener* listener);

// Counts one modal loop for its lifetime.
class ModalWait {
public:
    ModalWait();
    ~ModalWait();
    ModalWait(const ModalWait&) = delete;
    ModalWait& operator=(const ModalWait&) = delete;
};

} // namespace ui
