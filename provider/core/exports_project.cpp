// SccOpenProject and SccCloseProject: binding a session to a project and undoing it.
#include "platform/win/seh.h"
#include "provider/core/advanced_get_options.h"
#include "provider/core/aux_proj_path.h"
#include "provider/core/dialog_seams.h"
#include "provider/core/ikwscc.h"
#include "provider/core/ikwsccout.h"
#include "provider/core/live_contexts.h"
#include "provider/core/message_box.h"
#include "provider/core/remembered_options.h"
#include "provider/core/process_state.h"
#include "provider/core/scc_frame.h"
#include "provider/core/text_convert.h"
#include "provider/core/translate.h"
#include "provider/core/win32_exception.h"

#include "scc/scc.h"
#include "platform/win/thread_exit.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>
#include <optional>

namespace {

constexpr int kLineAfterFault = 686;
constexpr int kLineAfterError = 698;

// One call of the session, closed on every way out, a fault that abandons it included (the session
// would otherwise count the call as running for good).
class CallBracket {
public:
    explicit CallBracket(IKwScc& session) : session_(session) {
        session_.BeginCall();
        onFault_.emplace([s = &session] { s->EndCall(); });
    }
    ~CallBracket() {
        try {
            session_.EndCall();
        } catch (...) {
        }
    }
    CallBracket(const CallBracket&) = delete;
    CallBracket& operator=(const CallBracket&) = delete;

private:
    IKwScc& session_;
    std::optional<win::FaultCleanup> onFault_;
};

// The steps between the parent window and the text-out procedure: parse the auxiliary path, set the
// user, find or make the working copy. Throws FrameFailure after a failure whose reason is in
// LastErrorText, and FrameFailure::Kind::Cancelled when the user cancelled the connect dialog.
void OpenProjectWork(IKwScc& session, LPSTR user, LPCSTR projName, LPCSTR localPath, LPSTR auxPath) {
    std::map<CStr, CStr> aux;
    ParseAuxProjPath(CStr(auxPath), aux);
    CStr auxUrl = AuxProjPart(aux, kAuxProjKey);
    CStr auxUser = AuxProjPart(aux, "user");
    CStr auxRevision = AuxProjPart(aux, "rev");

    if (user != nullptr && *user != '\0' && !CallerIsSlickEditOrLabView)
        session.SetUserName(user);
    else if (!auxUser.IsEmpty())
        session.SetUserName(auxUser.c_str());

    CStr projectUrl = auxUrl + "/" + projName;
    CStr local(localPath);
    if (session.IsControlled(localPath)) {
        // The working copy's own binding wins over what the environment stored.
        session.GetUrlAndRoot(localPath, projectUrl, auxUrl);
        session.SetProject(localPath, auxUrl.c_str());
        return;
    }

    session.SetProject(localPath, auxUrl.c_str());
    bool online = false;
    {
        CallBracket call(session);
        online = session.IsOnline(true, projectUrl);
    }
    session.SetProject(nullptr, nullptr);
    if (!online) {
        HWND owner = nullptr;
        session.GetParentWindow(owner);
        ConnectDialogData connect;
        connect.LocalPath = local;
        connect.Url = projectUrl;
        connect.Options.Revision = auxRevision;
        if (ShowConnectDialog(owner, session, connect) != IDOK)
            throw FrameFailure{FrameFailure::Kind::Cancelled};
        auxUrl = connect.Url;
        projectUrl = connect.Url + "/" + connect.Module;
        // The environment passes its project name in a buffer of the published size.
        CopyToEnvBuffer(const_cast<LPSTR>(projName), SCC_PRJPATH_SIZE, connect.Module);
        CopyToEnvBuffer(auxPath, SCC_AUXPATH_SIZE,
                        MakeAuxProjPath(connect.Url, connect.UserName, &connect.Options.Revision));
        CStr name;
        session.GetUserName(name);
        CopyToEnvBuffer(user, SCC_USER_SIZE, name);
        if (!connect.Options.Revision.IsEmpty()) {
            CAdvancedGetOptions remembered;
            remembered.Revision = connect.Options.Revision;
            session.RememberOpenOptions(remembered);
        } else {
            session.ForgetRememberedOpenOptions();
        }
    }

    // Preparing the folder.
    {
        CallBracket call(session);
        session.CanonicalizePath(local, 1);
    }
    session.SetProject(local.c_str(), auxUrl.c_str());
    {
        // Gives the project its session cache.
        CallBracket call(session);
    }
    CStr revision = "HEAD";
    CAdvancedGetOptions remembered;
    HWND owner = nullptr;
    session.GetParentWindow(owner);
    session.AddRef();
    if (RememberedOptionsQuestion(owner, &session, remembered))
        revision = remembered.Revision;
    CheckOperation(session.SetRevision(revision));
    CheckOperation(session.PrepareWorkingCopy(projectUrl.c_str(), local.c_str()));
}

// The text-out side of the session's output object, held; empty when the session has none.
RootPtr<IKwSccTextOut> TextOutOf(IKwScc& session) {
    IKwSccOut* output = nullptr;
    if (!session.GetOutput(&output) || output == nullptr)
        return {};
    RootPtr<IKwSccOut> heldOutput = RootPtr<IKwSccOut>::Adopt(output);
    IKwSccTextOut* textOut = nullptr;
    if (!output->GetInterface(IID_IKwSccTextOut, reinterpret_cast<void**>(&textOut)) || textOut == nullptr)
        return {};
    return RootPtr<IKwSccTextOut>::Adopt(textOut);
}

ZARNIK_PASSES_THREAD_EXIT void ShowBox(IKwScc& session, const CStr& text, const char* caption) {
    // A box that cannot be shown must not cut the call's end short.
    try {
        int pressed = 0;
        session.MessageBox(text.c_str(), caption, MB_ICONERROR, &pressed);
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
    }
}

// The progress mode and the parent window of the opening end; false when the progress mode's end
// failed.
bool EndOpening(IKwScc& session) {
    bool ended = true;
    try {
        session.EndUI();
    } catch (...) {
        ended = false;
    }
    session.SetParentWindow(nullptr);
    return ended;
}

} // namespace

extern "C" {

ZARNIK_PASSES_THREAD_EXIT SCC_EXPORT SCCRTN SccOpenProject(LPVOID pvContext, HWND hWnd, LPSTR lpUser,
                                                           LPCSTR lpProjName, LPCSTR lpLocalProjPath,
                                                           LPSTR lpAuxProjPath, LPCSTR,
                                                           LPTEXTOUTPROC lpTextOutProc, LONG) {
    RootPtr<IKwScc> held = HoldLiveContext(pvContext);
    IKwScc* session = held.get();
    if (session == nullptr || lpAuxProjPath == nullptr || lpLocalProjPath == nullptr || lpProjName == nullptr)
        return SCC_E_NONSPECIFICERROR;
    if (*lpLocalProjPath == '\0')
        return SCC_E_UNKNOWNPROJECT;
    try {
        {
            CLockHolder hold(ProviderLock);
            if (*lpAuxProjPath != '\0')
                LastAuxProjPath = lpAuxProjPath;
            else
                CopyToEnvBuffer(lpAuxProjPath, SCC_AUXPATH_SIZE, LastAuxProjPath);
        }

        RootPtr<IKwSccTextOut> textOut = TextOutOf(*session);
        if (!textOut)
            return SCC_E_NONSPECIFICERROR;

        session->SetParentWindow(hWnd);
        session->BeginUI();
        SCCRTN result = SCC_OK;
        std::optional<TranslatorScope> translator;
        {
            ComForCall com;
            translator.emplace();
            try {
                win::RunTranslated(
                    [&] { OpenProjectWork(*session, lpUser, lpProjName, lpLocalProjPath, lpAuxProjPath); });
                result = SCC_OK;
            } catch (abi::__forced_unwind&) {
                // The thread ends inside the call: the progress mode and parent window end on the way.
                EndOpening(*session);
                throw;
            } catch (const FrameFailure& failure) {
                // A cancelled connect dialog has nothing to show.
                if (failure.kind == FrameFailure::Kind::Failed)
                    ShowBox(*session, GetLastErrorText(), Tr("SVN error"));
                result = SCC_E_UNKNOWNPROJECT;
            } catch (const Win32Exception& fault) {
                ShowBox(*session,
                        UnexpectedExceptionText(fault.GetName(), fault.GetModule().c_str(), fault.GetOffset(),
                                                kLineAfterFault),
                        Tr("Unexpected exception"));
                result = SCC_E_NONSPECIFICERROR;
            } catch (const win::StructuredException& structured) {
                Win32Exception fault(structured);
                ShowBox(*session,
                        UnexpectedExceptionText(fault.GetName(), fault.GetModule().c_str(), fault.GetOffset(),
                                                kLineAfterFault),
                        Tr("Unexpected exception"));
                result = SCC_E_NONSPECIFICERROR;
            } catch (const std::exception& error) {
                ShowBox(*session, UnexpectedErrorText(error.what(), kLineAfterError), Tr("Unexpected error"));
                result = SCC_E_NONSPECIFICERROR;
            } catch (...) {
                ShowBox(*session, UnexpectedErrorText(GetSystemErrorText().c_str(), kLineAfterError),
                        Tr("Unexpected error"));
                result = SCC_E_NONSPECIFICERROR;
            }
            if (!EndOpening(*session))
                result = SCC_E_NONSPECIFICERROR;
            // The environment's output window gets the lines only once the project is open.
            if (result == SCC_OK)
                textOut->SetTextOutProc(lpTextOutProc);
        }
        return result;
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        return SCC_E_NONSPECIFICERROR;
    }
}

SCC_EXPORT SCCRTN SccCloseProject(LPVOID pvContext) {
    RootPtr<IKwScc> session = HoldLiveContext(pvContext);
    if (!session)
        return SCC_E_NONSPECIFICERROR;
    try {
        session->SetProject(nullptr, nullptr);
        RootPtr<IKwSccTextOut> textOut = TextOutOf(*session.get());
        if (!textOut)
            return SCC_E_NONSPECIFICERROR;
        textOut->SetTextOutProc(nullptr);
        return SCC_OK;
    } catch (...) {
        return SCC_E_NONSPECIFICERROR;
    }
}

} // extern "C"
