#include "platform/win/seh.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <vector>
#include <cstdint>
#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define ZARNIK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZARNIK_ASAN 1
#endif
#endif
#ifdef ZARNIK_ASAN
#include <sanitizer/asan_interface.h>
#endif

// Code that runs in the signal handler: no sanitizer instrumentation there.
#define ZARNIK_SIGNAL_SAFE __attribute__((no_sanitize("address", "undefined")))

namespace win {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

constexpr size_t kAltStackSize = 128 * 1024;
// A fault this close below the thread's stack (in its guard area) is a stack overflow.
constexpr uintptr_t kGuardWindow = 1024 * 1024;

struct Fault {
    DWORD code = 0;
    uintptr_t pc = 0;
    uintptr_t sp = 0;
    uintptr_t dataAddress = 0;
    ULONG_PTR accessKind = 0; // 0 read, 1 write, 8 instruction fetch
    ucontext_t context;
};

struct ThreadState {
    SehFrame* innermost = nullptr;
    std::atomic<SehFrame*> target{nullptr}; // the armed frame a fault jumps to
    int depth = 0;
    Fault fault;
    _se_translator_function translator = nullptr;
    // FaultCleanup steps, oldest first; kept on the heap, as a fault abandons the stack they were
    // set up on. Never touched by the signal handler.
    std::vector<std::function<void()>> cleanups;

    void* altStack = nullptr;
    bool altStackOurs = false; // installed by the outermost frame, removed when it ends
    uintptr_t stackLow = 0;
    bool stackKnown = false;
};

// Read by the signal handler, so it must not need an allocation on first touch.
thread_local ThreadState* t_state __attribute__((tls_model("initial-exec"))) = nullptr;

struct ThreadStateOwner {
    ThreadState* state = nullptr;
    ~ThreadStateOwner() {
        t_state = nullptr;
        if (state && state->altStackOurs) {
            // The thread ends inside a frame (exit called from one): the stack must not stay
            // registered once its memory is gone.
            stack_t disable{};
            disable.ss_flags = SS_DISABLE;
            sigaltstack(&disable, nullptr);
        }
        if (state && state->altStack)
            ::munmap(state->altStack, kAltStackSize);
        delete state;
    }
};
thread_local ThreadStateOwner t_owner;

ThreadState& State() {
    if (!t_state) {
        t_owner.state = new ThreadState;
        t_state = t_owner.state;
    }
    return *t_state;
}

// The handlers that were in force before ours; written only while ours are not installed.
struct ProcessState {
    std::mutex mutex;
    int threadsInFrames = 0;
    struct sigaction previous[kSignalCount];
};

ProcessState& Process() {
    static ProcessState* state = new ProcessState; // never destroyed: handlers may run at exit
    return *state;
}

ZARNIK_SIGNAL_SAFE int SignalIndex(int sig) {
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == sig)
            return i;
    return -1;
}

ZARNIK_SIGNAL_SAFE DWORD CodeFor(int sig, const siginfo_t* info) {
    const int code = info ? info->si_code : 0;
    switch (sig) {
    case SIGSEGV:
        return EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS:
        // Alignment faults are misalignment; the rest are pages of a mapped file that could
        // not be read, which Windows reports as an in-page error.
        return code == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV:
            return EXCEPTION_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF:
            return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV:
            return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF:
            return EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND:
            return EXCEPTION_FLT_UNDERFLOW;
        case FPE_FLTRES:
            return EXCEPTION_FLT_INEXACT_RESULT;
        case FPE_FLTSUB:
            return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
        default:
            return EXCEPTION_FLT_INVALID_OPERATION;
        }
    case SIGILL:
        return (code == ILL_PRVOPC || code == ILL_PRVREG) ? EXCEPTION_PRIV_INSTRUCTION
                                                          : EXCEPTION_ILLEGAL_INSTRUCTION;
    }
    return 0;
}

ZARNIK_SIGNAL_SAFE void ReadContext(const ucontext_t* uc, const siginfo_t* info, int sig, Fault& fault) {
    fault.pc = 0;
    fault.sp = 0;
    fault.accessKind = 0;
#if defined(__x86_64__)
    fault.pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
    fault.sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
    if (sig == SIGSEGV) {
        // The page-fault error code: bit 1 a write, bit 4 an instruction fetch.
        const auto error = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_ERR]);
        fault.accessKind = (error & 0x10) ? 8 : (error & 0x2) ? 1 : 0;
    }
#elif defined(__i386__)
    fault.pc = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
    fault.sp = static_cast<uintptr_t>(uc->uc_mcontext.gregs[REG_ESP]);
#elif defined(__aarch64__)
    fault.pc = static_cast<uintptr_t>(uc->uc_mcontext.pc);
    fault.sp = static_cast<uintptr_t>(uc->uc_mcontext.sp);
#endif
    if (fault.pc == 0 && (sig == SIGILL || sig == SIGFPE) && info)
        fault.pc = reinterpret_cast<uintptr_t>(info->si_addr); // the faulting instruction
}

ZARNIK_SIGNAL_SAFE void CallPrevious(const struct sigaction& previous, int sig, siginfo_t* info,
                                     void* context) {
    sigset_t mask;
    sigset_t saved;
    pthread_sigmask(SIG_SETMASK, nullptr, &saved);
    mask = saved;
    for (int s = 1; s < NSIG; ++s)
        if (sigismember(&previous.sa_mask, s) == 1)
            sigaddset(&mask, s);
    if (previous.sa_flags & SA_NODEFER)
        sigdelset(&mask, sig);
    pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    if (previous.sa_flags & SA_SIGINFO)
        previous.sa_sigaction(sig, info, context);
    else
        previous.sa_handler(sig);
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

// A fault outside every frame: what would have happened without us.
ZARNIK_SIGNAL_SAFE void ForwardToPrevious(int sig, siginfo_t* info, void* context) {
    const int index = SignalIndex(sig);
    if (index < 0)
        return;
    const struct sigaction previous = Process().previous[index];
    const bool fromKernel = info && info->si_code > 0; // sent signals have si_code <= 0
    const bool isDefault = !(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_DFL;
    const bool isIgnore = !(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN;
    if (isDefault || (isIgnore && fromKernel)) {
        // The default action: a fault recurs when the instruction runs again and kills the
        // process as before (the kernel ignores no synchronous fault either); a sent signal is
        // sent again, to be taken when this handler returns.
        struct sigaction dfl;
        std::memset(&dfl, 0, sizeof dfl);
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(sig, &dfl, nullptr);
        if (!fromKernel)
            raise(sig);
        return;
    }
    if (isIgnore)
        return;
    if (previous.sa_flags & SA_RESETHAND) {
        struct sigaction dfl;
        std::memset(&dfl, 0, sizeof dfl);
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(sig, &dfl, nullptr);
    }
    CallPrevious(previous, sig, info, context);
}

SehFrame* NearestArmed(SehFrame* frame);

} // namespace

struct SehFrameAccess {
    static SehFrame* Outer(SehFrame* frame) { return frame->outer_; }
    static bool Armed(SehFrame* frame) { return frame->armed_; }
    static void Disarm(SehFrame* frame) { frame->armed_ = false; }
    static sigjmp_buf& Jump(SehFrame* frame) { return frame->jump_; }
};

namespace {

ZARNIK_SIGNAL_SAFE SehFrame* NearestArmed(SehFrame* frame) {
    while (frame && !SehFrameAccess::Armed(frame))
        frame = SehFrameAccess::Outer(frame);
    return frame;
}

ZARNIK_SIGNAL_SAFE void FaultHandler(int sig, siginfo_t* info, void* context) {
    ThreadState* state = t_state;
    SehFrame* target = state ? state->target.load(std::memory_order_relaxed) : nullptr;
    if (!target || (info && info->si_code <= 0)) {
        // Not in a frame, or a signal sent by someone rather than raised by an instruction.
        ForwardToPrevious(sig, info, context);
        return;
    }
    Fault& fault = state->fault;
    const auto* uc = static_cast<const ucontext_t*>(context);
    fault.code = CodeFor(sig, info);
    ReadContext(uc, info, sig, fault);
    fault.dataAddress = (sig == SIGSEGV || sig == SIGBUS) ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    if (sig == SIGSEGV && state->stackKnown && fault.dataAddress < state->stackLow + 4096 &&
        fault.dataAddress + kGuardWindow >= state->stackLow)
        fault.code = EXCEPTION_STACK_OVERFLOW;
    std::memcpy(&fault.context, uc, sizeof fault.context);

    SehFrameAccess::Disarm(target);
    state->target.store(NearestArmed(SehFrameAccess::Outer(target)), std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    siglongjmp(SehFrameAccess::Jump(target), 1);
}

bool IsOurs(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) && action.sa_sigaction == FaultHandler;
}

void InstallHandlers() {
    ProcessState& process = Process();
    std::lock_guard<std::mutex> guard(process.mutex);
    if (process.threadsInFrames++ > 0)
        return;
    struct sigaction ours;
    std::memset(&ours, 0, sizeof ours);
    ours.sa_sigaction = FaultHandler;
    ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&ours.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction current;
        if (sigaction(kSignals[i], nullptr, &current) != 0 || IsOurs(current))
            continue;
        process.previous[i] = current;
        sigaction(kSignals[i], &ours, nullptr);
    }
}

void RemoveHandlers() {
    ProcessState& process = Process();
    std::lock_guard<std::mutex> guard(process.mutex);
    if (--process.threadsInFrames > 0)
        return;
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction current;
        // A handler someone installed over ours meanwhile stays.
        if (sigaction(kSignals[i], nullptr, &current) == 0 && IsOurs(current))
            sigaction(kSignals[i], &process.previous[i], nullptr);
    }
}

void LearnStack(ThreadState& state) {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return;
    void* address = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &address, &size) == 0 && address) {
        state.stackLow = reinterpret_cast<uintptr_t>(address);
        state.stackKnown = true;
    }
    pthread_attr_destroy(&attr);
}

// A thread's alternate signal stack, so a fault from a stack overflow still reaches us. A
// thread that has one of its own keeps it.
void EnterAltStack(ThreadState& state) {
    stack_t current;
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
        return;
    if (!state.altStack) {
        void* memory =
            ::mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return;
        state.altStack = memory;
    }
    stack_t ours;
    ours.ss_sp = state.altStack;
    ours.ss_size = kAltStackSize;
    ours.ss_flags = 0;
    state.altStackOurs = sigaltstack(&ours, nullptr) == 0;
}

void LeaveAltStack(ThreadState& state) {
    if (!state.altStackOurs)
        return;
    stack_t disable;
    std::memset(&disable, 0, sizeof disable);
    disable.ss_flags = SS_DISABLE;
    sigaltstack(&disable, nullptr);
    state.altStackOurs = false;
}

// The frames the faulting code had entered are gone; under AddressSanitizer their stack must
// lose its poisoning, or later calls would be reported against it.
void ForgetAbandonedStack([[maybe_unused]] uintptr_t faultSp) {
#ifdef ZARNIK_ASAN
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    if (faultSp != 0 && faultSp < here && here - faultSp < 64 * 1024 * 1024)
        __asan_unpoison_memory_region(reinterpret_cast<void*>(faultSp), here - faultSp);
#endif
}

} // namespace

SehFrame::SehFrame() {
    ThreadState& state = State();
    if (state.depth == 0) {
        if (!state.stackKnown)
            LearnStack(state);
        EnterAltStack(state);
        InstallHandlers();
    }
    outer_ = state.innermost;
    cleanupMark_ = state.cleanups.size();
    state.innermost = this;
    ++state.depth;
}

SehFrame::~SehFrame() {
    ThreadState& state = State();
    armed_ = false;
    state.innermost = outer_;
    state.target.store(NearestArmed(outer_), std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (--state.depth == 0) {
        RemoveHandlers();
        LeaveAltStack(state);
    }
}

void SehFrame::Arm() {
    std::atomic_signal_fence(std::memory_order_seq_cst); // the jump buffer is complete
    armed_ = true;
    State().target.store(this, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void SehFrame::Rethrow() {
    ThreadState& state = State();
    armed_ = false;
    state.target.store(NearestArmed(outer_), std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    Fault fault = state.fault;
    ForgetAbandonedStack(fault.sp);
    // What the abandoned code kept for a fault runs now, newest first. Each step is taken off the
    // list before it runs, so a fault inside one (delivered to the outer frame) never runs it
    // twice.
    while (state.cleanups.size() > cleanupMark_) {
        std::function<void()> step = std::move(state.cleanups.back());
        state.cleanups.pop_back();
        try {
            if (step)
                step();
        } catch (...) {
        }
    }

    if (state.translator) {
        EXCEPTION_RECORD record{};
        record.ExceptionCode = fault.code;
        record.ExceptionAddress = reinterpret_cast<LPVOID>(fault.pc);
        if (fault.code == EXCEPTION_ACCESS_VIOLATION || fault.code == EXCEPTION_IN_PAGE_ERROR) {
            record.NumberParameters = 2;
            record.ExceptionInformation[0] = fault.accessKind;
            record.ExceptionInformation[1] = fault.dataAddress;
        }
        EXCEPTION_POINTERS pointers{&record, &fault.context};
        state.translator(fault.code, &pointers); // normally throws
    }
    throw StructuredException(fault.code, fault.pc);
}

FaultCleanup::FaultCleanup(std::function<void()> step) {
    ThreadState& state = State();
    index_ = state.cleanups.size();
    state.cleanups.push_back(std::move(step));
}

FaultCleanup::~FaultCleanup() {
    // After a fault the frame has already run and removed this step.
    ThreadState& state = State();
    if (state.cleanups.size() == index_ + 1)
        state.cleanups.pop_back();
}

_se_translator_function _set_se_translator(_se_translator_function translator) {
    ThreadState& state = State();
    _se_translator_function previous = state.translator;
    state.translator = translator;
    return previous;
}

int SehFrameDepthForTesting() {
    return t_state ? t_state->depth : 0;
}

} // namespace win
