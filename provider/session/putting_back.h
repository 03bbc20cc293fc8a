// What a call undoes or finishes of its own work after a failure (a roll-back, the bookkeeping
// after a commit that went through) runs to its end: the person's Cancel stops the work, never
// the putting back.
#pragma once

// While one lives on a thread, the client calls of that thread are not cancelled: the Idle event
// still pumps the thread's messages, but a Cancel pressed meanwhile waits for the call's next work.
class PuttingBack {
public:
    PuttingBack();
    ~PuttingBack();
    PuttingBack(const PuttingBack&) = delete;
    PuttingBack& operator=(const PuttingBack&) = delete;

    // Whether one lives on the calling thread.
    static bool Running();
};
