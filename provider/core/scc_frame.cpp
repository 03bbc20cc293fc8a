#include "provider/core/scc_frame.h"

#include "platform/com/runtime.h"
#include "platform/win/seh.h"
#include "provider/core/message_box.h"
#include "provider/core/process_state.h"
#include "provider/core/text_convert.h"
#include "provider/core/translate.h"
#include "provider/core/win32_exception.h"
#include "provider/core/environment_window.h"
#include "provider/core/live_contexts.h"
#include "provider/core/wc_turn_seam.h"
#include "platform/win/thread_exit.h"

#include <exception>
#include <optional>

namespace {

ZARNIK_PASSES_THREAD_EXIT void ShowFailure(IKwScc& session, const CStr& text, const char* caption) {
    if (TestMode)
        return;
    // A box that cannot be shown must not cut the frame's end short: the result is -15 anyway.
    try {
        int pressed = 0;
        session.MessageBox(text.c_str(), caption, MB_ICONERROR, &pressed);
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
    }
}

// Runs body and turns whatever it throws into -15 with the box that fits.
ZARNIK_PASSES_THREAD_EXIT SCCRTN HandleFailures(const ExportFrameInfo& info, IKwScc& session,
                                                const std::function<SCCRTN()>& body) {
    try {
        return body();
    } catch (abi::__forced_unwind&) {
        // The thread ends inside the call (pthread_exit from a callback of the environment's): as
        // through a C library, the unwind passes and the frame's end steps run on its way.
        throw;
    } catch (const FrameFailure&) {
        // The failing worker has put its reason into LastErrorText; the code itself says nothing.
        if (info.ErrorBox)
            ShowFailure(session, GetLastErrorText(), Tr("SVN error"));
    } catch (const Win32Exception& fault) {
        ShowFailure(
            session,
            UnexpectedExceptionText(fault.GetName(), fault.GetModule().c_str(), fault.GetOffset(), info.Line),
            Tr("Unexpected exception"));
    } catch (const win::StructuredException& fault) {
        Win32Exception translated(fault);
        ShowFailure(session,
                    UnexpectedExceptionText(translated.GetName(), translated.GetModule().c_str(),
                                            translated.GetOffset(), info.Line),
                    Tr("Unexpected exception"));
    } catch (const std::exception& error) {
        ShowFailure(session, UnexpectedErrorText(error.what(), info.Line), Tr("Unexpected error"));
    } catch (...) {
        ShowFailure(session, UnexpectedErrorText(GetSystemErrorText().c_str(), info.Line),
                    Tr("Unexpected error"));
    }
    return SCC_E_NONSPECIFICERROR;
}

// The working copies' turns for an export that changes one: those of the paths it names, read from
// the environment's arguments where a fault is caught.
std::unique_ptr<WorkingCopyTurn> TakeTurns(IKwScc& session, const ChangedPaths& changes) {
    CStrList paths;
    if (changes) {
        try {
            paths = win::RunTranslated([&] { return changes(); });
        } catch (...) {
            // The work reads the same arguments and reports what is wrong with them.
            paths.clear();
        }
    }
    return TakeWorkingCopyTurn(session, paths);
}

// A step of a frame's end: whatever happens in it, the other steps still run.
template <class F> void EndStep(F&& step) {
    try {
        step();
    } catch (...) {
    }
}

// The end of a call's bracket: the progress mode, the parent window and the call itself, also when
// the thread ends inside the call and unwinds through the frame.
class FrameEnd {
public:
    FrameEnd(IKwScc& session, bool withUi) : session_(session), withUi_(withUi) {}
    ~FrameEnd() {
        EndStep([&] {
            if (InUi)
                session_.EndUI();
        });
        if (withUi_)
            EndStep([&] { session_.SetParentWindow(nullptr); });
        EndStep([&] {
            if (InCall)
                session_.EndCall();
        });
    }
    FrameEnd(const FrameEnd&) = delete;
    FrameEnd& operator=(const FrameEnd&) = delete;

    bool InCall = false;
    bool InUi = false;

private:
    IKwScc& session_;
    bool withUi_;
};

} // namespace

ComForCall::ComForCall() : initialised_(SUCCEEDED(com::CoInitialize(nullptr))) {}

ComForCall::~ComForCall() {
    if (initialised_)
        com::CoUninitialize();
}

CStr UnexpectedExceptionText(const char* name, const char* module, ULONG_PTR offset, int line) {
    CStr text;
    text.Format("%s\nFile \t- %s\nOffset \t- 0x%.8llx \t Line %d", name, module,
                static_cast<unsigned long long>(offset), line);
    return text;
}

CStr UnexpectedErrorText(const char* reason, int line) {
    CStr text;
    text.Format("%s\nLine %d", reason != nullptr ? reason : "", line);
    return text;
}

SCCRTN RunHandled(const ExportFrameInfo& info, IKwScc& session, const ExportWork& work) {
    TranslatorScope translator;
    return HandleFailures(info, session, [&] { return win::RunTranslated([&] { return work(session); }); });
}

namespace {

// The full frame; prologue, when given, runs before the translator is installed.
ZARNIK_PASSES_THREAD_EXIT SCCRTN FullFrame(const ExportFrameInfo& info, LPVOID context, HWND window,
                                           const ExportWork* prologue, const ExportWork& work,
                                           const ChangedPaths& changes) {
    RootPtr<IKwScc> held = HoldLiveContext(context);
    if (!held)
        return SCC_E_NONSPECIFICERROR;
    IKwScc& session = *held.get();
    SCCRTN result = SCC_E_NONSPECIFICERROR;
    {
        ComForCall com;
        std::unique_ptr<WorkingCopyTurn> turn;
        FrameEnd end(session, true);
        try {
            if (info.ChangesWorkingCopy)
                turn = TakeTurns(session, changes);
            session.SetParentWindow(window);
            end.InCall = session.BeginCall();
            end.InUi = session.BeginUI();
            if (prologue == nullptr) {
                result = RunHandled(info, session, work);
            } else {
                std::optional<TranslatorScope> translator;
                result = HandleFailures(info, session, [&] {
                    SCCRTN early = (*prologue)(session);
                    if (early != SCC_OK)
                        return early;
                    translator.emplace();
                    return win::RunTranslated([&] { return work(session); });
                });
            }
        } catch (abi::__forced_unwind&) {
            throw;
        } catch (...) {
            result = SCC_E_NONSPECIFICERROR;
        }
    }
    GiveFocusTo(window);
    return result;
}

} // namespace

SCCRTN RunFullFrame(const ExportFrameInfo& info, LPVOID context, HWND window, const ExportWork& work) {
    return FullFrame(info, context, window, nullptr, work, {});
}

SCCRTN RunFullFrame(const ExportFrameInfo& info, LPVOID context, HWND window, const ChangedPaths& changes,
                    const ExportWork& work) {
    return FullFrame(info, context, window, nullptr, work, changes);
}

SCCRTN RunFullFrameLateTranslator(const ExportFrameInfo& info, LPVOID context, HWND window,
                                  const ExportWork& prologue, const ExportWork& work) {
    return FullFrame(info, context, window, &prologue, work, {});
}

namespace {

// The plain and the short frame: COM, the context check and the call bracket around body, inside
// the working copy's turn when asked.
ZARNIK_PASSES_THREAD_EXIT SCCRTN CallFrame(LPVOID context, bool changesWorkingCopy,
                                           const ChangedPaths& changes, const ExportWork& body) {
    RootPtr<IKwScc> held = HoldLiveContext(context);
    if (!held)
        return SCC_E_NONSPECIFICERROR;
    IKwScc& session = *held.get();
    SCCRTN result = SCC_E_NONSPECIFICERROR;
    ComForCall com;
    std::unique_ptr<WorkingCopyTurn> turn;
    FrameEnd end(session, false);
    try {
        if (changesWorkingCopy)
            turn = TakeTurns(session, changes);
        end.InCall = session.BeginCall();
        result = body(session);
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        // Nothing may reach the environment across the C interface.
        result = SCC_E_NONSPECIFICERROR;
    }
    return result;
}

} // namespace

SCCRTN RunPlainFrame(const ExportFrameInfo& info, LPVOID context, const ExportWork& work) {
    return RunPlainFrame(info, context, {}, work);
}

SCCRTN RunPlainFrame(const ExportFrameInfo& info, LPVOID context, const ChangedPaths& changes,
                     const ExportWork& work) {
    return CallFrame(context, info.ChangesWorkingCopy, changes,
                     [&](IKwScc& session) { return RunHandled(info, session, work); });
}

SCCRTN RunShortFrame(LPVOID context, const ExportWork& work) {
    return CallFrame(context, false, {}, work);
}
