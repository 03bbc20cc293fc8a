// Whether a modal dialog, message box or file or folder chooser of the process waits for the person
// now, on whatever thread: the layer counts each while its modal loop runs and tells the listeners
// after every change, so that a window that stands above others (the progress window) can keep
// clear of it. A dialog whose loop runs work that its own handler started (a button's repository
// call) does not wait for the person meanwhile and is not counted then.
#pragma once

namespace ui {

class ModalRun;

// How many modal dialogs, boxes and choosers of the process wait for the person now.
int ModalWaits();

class ModalWaitListener {
public:
    // Called on the thread whose modal loop began or ended, or began or ended running work, after
    // the count changed; read the count with ModalWaits(). Calls from several threads come one at a
    // time.
    virtual void ModalWaitsChanged() = 0;

protected:
    ~ModalWaitListener() = default;
};

void AddModalWaitListener(ModalWaitListener* listener);
// Returns once no call of the listener runs any more.
void RemoveModalWaitListener(ModalWaitListener* listener);

// Counts one modal loop for its lifetime, except while work runs from one of its turns.
class ModalWait {
public:
    ModalWait();
    ~ModalWait();
    ModalWait(const ModalWait&) = delete;
    ModalWait& operator=(const ModalWait&) = delete;

private:
    friend class ModalTurn;
    friend void WorkRuns();

    ModalWait* outer_; // the loop of the thread this one runs inside, if any
    int turns_ = 0;
    bool counted_ = true;
};

// A turn of a modal dialog's loop, made by the driver around handling what came (the person's
// actions, the dialog's messages) on the thread's innermost loop. Work that runs meanwhile keeps
// the loop uncounted until the turn ends; a loop whose dialog ended in the turn stays uncounted.
class ModalTurn {
public:
    explicit ModalTurn(const ModalRun& run);
    ~ModalTurn();
    ModalTurn(const ModalTurn&) = delete;
    ModalTurn& operator=(const ModalTurn&) = delete;

private:
    const ModalRun& run_;
    ModalWait* wait_;
    unsigned outerTurn_;
};

// Said on a thread while it runs work (a repository call asking whether to go on): the loops of
// the thread in their turns, from the innermost out to the first that waits for the person (a box,
// a chooser), stop counting until their turns end. Cheap when nothing changes.
void WorkRuns();

// The turn the thread's innermost modal loop runs now, a number no other turn of the process has;
// 0 outside any turn.
unsigned ModalTurnNow();

} // namespace ui
