// The queue of each thread: made on first use, ended with the thread; delivery of messages sent
// across threads and the wait for their replies.
#include "platform/win/user_internal.h"

#include "platform/win/error.h"
#include "platform/win/thread.h"

namespace win::user {

namespace {

void ShutdownQueue(const std::shared_ptr<ThreadQueue>& queue);

// Trivially destructible, so it can still be read while the thread's other thread-locals are
// being destroyed: from then on the thread gets no new queue.
thread_local bool t_ending = false;

struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder() {
        t_ending = true;
        if (queue)
            ShutdownQueue(queue);
    }
};
thread_local QueueHolder t_holder;
// Whether t_holder was ever reached. Reaching it the first time registers its destructor, which
// takes the program loader's lock: a thread ending while a library is being unloaded (and its
// unloading waits for that thread) must not, so an ending thread that never had a queue leaves it
// alone.
thread_local bool t_holderMade = false;

void Complete(ThreadQueue& queue, SentMessage& message, LRESULT result) {
    {
        std::lock_guard<std::mutex> guard(queue.lock);
        message.result = result;
    }
    message.done->Signal();
}

// The thread ends: nothing more is accepted, waiting senders get 0, its windows die without
// their procedures being called (the objects behind them may be gone already).
void ShutdownQueue(const std::shared_ptr<ThreadQueue>& queue) {
    std::deque<std::shared_ptr<SentMessage>> pending;
    {
        std::lock_guard<std::mutex> guard(queue->lock);
        queue->dead = true;
        pending.swap(queue->sent);
        queue->posted.clear();
        queue->timers.clear();
    }
    for (auto& message : pending)
        Complete(*queue, *message, 0);
    ReleaseThreadWindows(queue->threadId);
    UserState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    auto it = state.queues.find(queue->threadId);
    if (it != state.queues.end() && it->second.lock() == queue)
        state.queues.erase(it);
}

// Completes a message with 0 if its handler leaves by an exception.
class CompletionGuard {
public:
    CompletionGuard(ThreadQueue& queue, std::shared_ptr<SentMessage> message)
        : queue_(queue), message_(std::move(message)) {}
    ~CompletionGuard() {
        if (message_)
            Complete(queue_, *message_, 0);
    }
    void Finish(LRESULT result) {
        Complete(queue_, *message_, result);
        message_.reset();
    }

private:
    ThreadQueue& queue_;
    std::shared_ptr<SentMessage> message_;
};

} // namespace

std::shared_ptr<ThreadQueue> CurrentQueue() {
    if (t_ending)
        return nullptr;
    t_holderMade = true;
    if (!t_holder.queue) {
        auto queue = std::make_shared<ThreadQueue>(GetCurrentThreadId());
        UserState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        state.queues[queue->threadId] = queue;
        t_holder.queue = std::move(queue);
    }
    return t_holder.queue;
}

std::shared_ptr<ThreadQueue> QueueOfThreadLocked(DWORD threadId) {
    auto it = State().queues.find(threadId);
    return it == State().queues.end() ? nullptr : it->second.lock();
}

LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = nullptr;
    {
        UserState& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        WindowData* w = Lookup(hwnd);
        if (!w)
            return 0;
        if (w->threadId != GetCurrentThreadId()) {
            SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
            return 0;
        }
        proc = w->proc;
    }
    return proc ? proc(hwnd, message, wParam, lParam) : DefWindowProcA(hwnd, message, wParam, lParam);
}

bool DeliverSentMessages(ThreadQueue& queue) {
    bool any = false;
    for (;;) {
        std::shared_ptr<SentMessage> message;
        {
            std::lock_guard<std::mutex> guard(queue.lock);
            if (queue.sent.empty())
                return any;
            message = std::move(queue.sent.front());
            queue.sent.pop_front();
        }
        any = true;
        CompletionGuard guard(queue, message);
        if (message->request) {
            guard.Finish(message->request());
        } else if (IsWindow(message->hwnd)) {
            // Only this thread, the owner, could destroy the window between the two calls.
            guard.Finish(CallProcedure(message->hwnd, message->message, message->wParam, message->lParam));
        } else {
            guard.Finish(0); // destroyed before its turn came
        }
    }
}

bool EnqueueSent(ThreadQueue& queue, const std::shared_ptr<SentMessage>& message) {
    std::lock_guard<std::mutex> guard(queue.lock);
    if (queue.dead)
        return false;
    queue.sent.push_back(message);
    queue.wake->Signal();
    return true;
}

void AwaitReply(const std::shared_ptr<SentMessage>& message) {
    std::shared_ptr<ThreadQueue> self = CurrentQueue();
    std::vector<std::shared_ptr<Waitable>> objects{message->done};
    if (self)
        objects.push_back(self->wake);
    for (;;) {
        if (self) {
            // Messages sent to this thread meanwhile: what keeps two threads sending to each
            // other from waiting on each other for ever.
            DeliverSentMessages(*self);
            std::lock_guard<std::mutex> guard(self->lock);
            if (!self->sent.empty())
                continue;
            self->wake->Unsignal();
        }
        if (WaitForObjects(objects, false, INFINITE) == WAIT_OBJECT_0)
            return;
    }
}

LRESULT RunOnThread(const std::shared_ptr<ThreadQueue>& queue, std::function<LRESULT()> request) {
    if (!queue)
        return 0;
    if (queue->threadId == GetCurrentThreadId())
        return request();
    auto message = std::make_shared<SentMessage>();
    message->request = std::move(request);
    if (!EnqueueSent(*queue, message))
        return 0;
    AwaitReply(message);
    return message->result;
}

bool PostLocked(ThreadQueue& queue, const MSG& msg) {
    std::lock_guard<std::mutex> guard(queue.lock);
    if (queue.dead)
        return false;
    queue.posted.push_back(msg);
    queue.wake->Signal();
    return true;
}

} // namespace win::user

namespace win {

void EndThreadMessageQueue() {
    using namespace user;
    if (t_ending)
        return;
    t_ending = true;
    if (!t_holderMade)
        return;
    if (std::shared_ptr<ThreadQueue> queue = std::move(t_holder.queue))
        ShutdownQueue(queue);
}

} // namespace win
