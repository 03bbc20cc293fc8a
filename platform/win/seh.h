// Structured exceptions: synchronous fault signals turned into C++ exceptions.
//
// Code runs "translated" inside a frame (RunTranslated, or an SehFrame).
// While any thread is inside a frame, handlers for SIGSEGV, SIGBUS, SIGFPE and SIGILL are
// installed process-wide; the handlers that were there before are saved and put back exactly
// when the last frame of the process ends. A fault on a thread inside a frame jumps back to the
// innermost frame (siglongjmp; nothing is thrown from the signal handler), which then throws:
// the thread's translator, if one is installed (_set_se_translator), may throw an object of its
// own; otherwise, or when it returns, the frame throws win::StructuredException. A fault on a
// thread that is not inside a frame goes to the handler saved from before, so the host's
// behaviour is unchanged.
//
// As with any jump out of a fault, objects that the faulting code had built between the frame
// and the fault are abandoned without their destructors running (locks it held stay held).
// Frames give each thread an alternate signal stack while they run, so a stack overflow is
// reported too (EXCEPTION_STACK_OVERFLOW).
#pragma once

#include "platform/win/types.h"

#include <csetjmp>
#include <exception>
#include <functional>
#include <string>
#include <utility>

#define EXCEPTION_GUARD_PAGE 0x80000001u
#define EXCEPTION_DATATYPE_MISALIGNMENT 0x80000002u
#define EXCEPTION_BREAKPOINT 0x80000003u
#define EXCEPTION_SINGLE_STEP 0x80000004u
#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_INVALID_HANDLE 0xC0000008u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_NONCONTINUABLE_EXCEPTION 0xC0000025u
#define EXCEPTION_INVALID_DISPOSITION 0xC0000026u
#define EXCEPTION_ARRAY_BOUNDS_EXCEEDED 0xC000008Cu
#define EXCEPTION_FLT_DENORMAL_OPERAND 0xC000008Du
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008Eu
#define EXCEPTION_FLT_INEXACT_RESULT 0xC000008Fu
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define EXCEPTION_FLT_OVERFLOW 0xC0000091u
#define EXCEPTION_FLT_STACK_CHECK 0xC0000092u
#define EXCEPTION_FLT_UNDERFLOW 0xC0000093u
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_INT_OVERFLOW 0xC0000095u
#define EXCEPTION_PRIV_INSTRUCTION 0xC0000096u
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDu

#define EXCEPTION_MAXIMUM_PARAMETERS 15

// What a translator is given, shaped as on Windows. For an access violation
// ExceptionInformation[0] is 0 for a read, 1 for a write, 8 for an instruction fetch, and [1] the
// data address. ContextRecord points at a copy of the signal's ucontext_t, to be read only (its
// floating-point state pointer is no longer valid).
typedef struct _EXCEPTION_RECORD {
    DWORD ExceptionCode;
    DWORD ExceptionFlags;
    struct _EXCEPTION_RECORD* ExceptionRecord;
    LPVOID ExceptionAddress;
    DWORD NumberParameters;
    ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
} EXCEPTION_RECORD, *PEXCEPTION_RECORD;

typedef struct _EXCEPTION_POINTERS {
    PEXCEPTION_RECORD ExceptionRecord;
    LPVOID ContextRecord;
} EXCEPTION_POINTERS, *PEXCEPTION_POINTERS;

typedef void (*_se_translator_function)(unsigned int code, EXCEPTION_POINTERS* pointers);

namespace win {

// The exception a frame throws for a fault.
// Where the instruction lies is LocateAddress(Address()).
class StructuredException : public std::exception {
public:
    StructuredException(DWORD code, ULONG_PTR address) : code_(code), address_(address) {}

    DWORD Code() const { return code_; }
    // The instruction that faulted.
    ULONG_PTR Address() const { return address_; }
    // ExceptionCodeName(Code()).
    const char* what() const noexcept override;

private:
    DWORD code_;
    ULONG_PTR address_;
};

// "Access Violation", "Integer Division by Zero", ...; "Unknown" for a code without a name.
const char* ExceptionCodeName(DWORD code);

// The module holding `address`: its full file name ("Unknown?" when none is found) and the
// address's offset from the module's load address.
struct ModuleLocation {
    std::string Module;
    ULONG_PTR Offset = 0;
};
ModuleLocation LocateAddress(ULONG_PTR address);

// The calling thread's translator; returns the one it replaces (null at first). Only faults
// inside a frame reach it.
_se_translator_function _set_se_translator(_se_translator_function translator);

// A translated region. Declare one in the function that should catch, set its jump point with
// sigsetjmp in that same function (the point must stay on the stack while the frame is armed),
// then arm it:
//
//     win::SehFrame frame;
//     if (sigsetjmp(frame.JumpBuffer(), 1) != 0)
//         frame.Rethrow();     // a fault in work() comes back here and is thrown
//     frame.Arm();
//     work();
//
// RunTranslated does exactly this. Frames nest on a thread; they end in reverse order, on the
// thread that made them.
class SehFrame {
public:
    SehFrame();
    ~SehFrame();
    SehFrame(const SehFrame&) = delete;
    SehFrame& operator=(const SehFrame&) = delete;

    sigjmp_buf& JumpBuffer() { return jump_; }
    // Faults on this thread are delivered to this frame from now on.
    void Arm();
    // After the jump: stops being the jump target, then throws the translated exception.
    [[noreturn]] void Rethrow();

private:
    friend struct SehFrameAccess;
    sigjmp_buf jump_;
    SehFrame* outer_ = nullptr;
    size_t cleanupMark_ = 0; // the thread's fault cleanups kept before this frame began
    volatile bool armed_ = false;
};

// A step that must still run when a fault abandons the code that set it up (a lock to leave, a
// count to give back): while the object lives, the step is kept for the calling thread's
// innermost frame; after a fault that frame runs the steps kept since it began, newest first,
// before it throws. On the normal way out the object only forgets its step: what is to happen
// then is the owner's own destructor's work. Objects end in reverse order on the thread that
// made them. Outside any frame the step is simply never run.
class FaultCleanup {
public:
    explicit FaultCleanup(std::function<void()> step);
    ~FaultCleanup();
    FaultCleanup(const FaultCleanup&) = delete;
    FaultCleanup& operator=(const FaultCleanup&) = delete;

private:
    size_t index_;
};

// Runs f inside a frame; a fault in f is thrown as described above. Exceptions that f throws
// pass through unchanged.
template <class F> decltype(auto) RunTranslated(F&& f) {
    SehFrame frame;
    if (sigsetjmp(frame.JumpBuffer(), 1) != 0)
        frame.Rethrow();
    frame.Arm();
    return std::forward<F>(f)();
}

// Frames the calling thread is inside.
int SehFrameDepthForTesting();

} // namespace win
