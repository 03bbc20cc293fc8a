// The dialog exports and the GUI launcher.
#include "provider/core/context_factory.h"
#include "provider/core/dialog_seams.h"
#include "provider/core/export_names.h"
#include "provider/core/export_state.h"
#include "provider/core/filepath.h"
#include "provider/core/gui_launcher.h"
#include "provider/core/ikwscc.h"
#include "provider/core/message_box.h"
#include "provider/core/offline_gate.h"
#include "provider/core/process_state.h"
#include "provider/core/scc_frame.h"
#include "provider/core/translate.h"

#include "scc/scc.h"

namespace {

constexpr ExportFrameInfo kHistory{"SccHistory", 1086, false};
constexpr ExportFrameInfo kDiff{"SccDiff", 993, false};
constexpr ExportFrameInfo kProperties{"SccProperties", 1106, false};
constexpr ExportFrameInfo kRunScc{"SccRunScc", 1155, true};
constexpr ExportFrameInfo kGetCommandOptions{"SccGetCommandOptions", 1332, false};

// The quick answers of SccDiff: whether the file differs from its repository version.
SCCRTN QuickDiff(IKwScc& session, LPCSTR fileName, LONG options) {
    CFilePath file(fileName);
    if (!file.Exists())
        return SCC_E_FILENOTEXIST;
    // Must come before GetPath, so that the queries below are made with the corrected spelling.
    file.FixCase();
    CStr path = file.GetPath();
    LONG status = 0;
    CheckOperation(session.QueryInfo(path.c_str(), &status, false));
    if ((status & SCC_STATUS_CONTROLLED) == 0)
        return SCC_E_FILENOTCONTROLLED;
    // Checksum and time requests are answered alike. The status bits decide first, and
    // GetFileStatus is asked only when they show no difference. The ignore-case and ignore-space
    // options play no part here; they count only for the full comparison at the end.
    if ((options & (SCC_DIFF_QD_CHECKSUM | SCC_DIFF_QD_TIME)) != 0) {
        if ((status & (SCC_STATUS_MODIFIED | SCC_STATUS_OUTOFDATE)) != 0)
            return SCC_I_FILEDIFFERS;
        // Project files of the old environments are compared with the server's version.
        CStr upper = path;
        // The copy is upper-cased so that "app.dsp" matches too, while path keeps its spelling for
        // the call below.
        upper.MakeUpper();
        bool fromServer = upper.Find(".DSP") >= 0 || upper.Find(".DSW") >= 0;
        CStr text;
        // A true result is taken as "differs". The text is filled only because the call wants
        // somewhere to put it.
        return session.GetFileStatus(path.c_str(), fromServer, text) ? SCC_I_FILEDIFFERS : SCC_OK;
    }
    bool differs = false;
    CheckOperation(session.DiffFile(path, (options & SCC_DIFF_IGNORECASE) != 0,
                                    (options & SCC_DIFF_IGNORESPACE) != 0, &differs));
    return differs ? SCC_I_FILEDIFFERS : SCC_OK;
}

} // namespace

extern "C" {

SCC_EXPORT SCCRTN SccHistory(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames, LONG, LPCMDOPTS) {
    return RunFullFrame(kHistory, pvContext, hWnd, [&](IKwScc& session) {
        if (!OfflineGate(session))
            return SCC_E_NONSPECIFICERROR;
        CStrList names = NamesFromEnvironment(nFiles, lpFileNames);
        HWND owner = nullptr;
        session.GetParentWindow(owner);
        CStr file;
        // A single name needs no choice. Any other number goes to the chooser, and cancelling it
        // is a success, since nothing was changed.
        if (names.size() == 1) {
            file = names.front();
        } else if (ShowFileChooser(owner, names, file) != IDOK) {
            return SCC_OK;
        }
        bool reload = false;
        ShowHistoryDialog(owner, session, file.c_str(), &reload);
        // The dialog's own result is ignored; only a file overwritten with another version matters
        // to the environment, which has to load it again.
        return reload ? SCC_I_RELOADFILE : SCC_OK;
    });
}

SCC_EXPORT SCCRTN SccDiff(LPVOID pvContext, HWND hWnd, LPCSTR lpFileName, LONG fOptions, LPCMDOPTS) {
    // The quick answers run inside the handlers too: nothing may reach the environment.
    return RunFullFrame(kDiff, pvContext, hWnd, [&](IKwScc& session) {
        if (lpFileName == nullptr) {
            SetLastErrorText(Tr("The environment passed no file name."));
            throw FrameFailure{};
        }
        // A quick diff returns its answer without showing a window. The dialog path below returns
        // SCC_OK whether or not the file differs.
        if ((fOptions & SCC_DIFF_QUICK_DIFF) != 0)
            return QuickDiff(session, lpFileName, fOptions);
        HWND owner = nullptr;
        session.GetParentWindow(owner);
        ShowDiffDialog(owner, session, lpFileName);
        return SCC_OK;
    });
}

// The file name may be null: the sheet accepts that, so it is passed on unchecked.
SCC_EXPORT SCCRTN SccProperties(LPVOID pvContext, HWND hWnd, LPCSTR lpFileName) {
    return RunFullFrame(kProperties, pvContext, hWnd, [&](IKwScc& session) {
        HWND owner = nullptr;
        session.GetParentWindow(owner);
        ShowPropertiesSheet(owner, &session, lpFileName);
        return SCC_OK;
    });
}

SCC_EXPORT SCCRTN SccRunScc(LPVOID pvContext, HWND hWnd, LONG, LPCSTR*) {
    return RunFullFrame(kRunScc, pvContext, hWnd, [&](IKwScc& session) {
        CStr commandLine;
        session.GetOption("/LAUNCHEXE", commandLine);
        int pressed = 0;
        // Fewer than three characters count as not configured: "ab" brings up this message, while
        // "a.b" is tried as a program.
        if (commandLine.GetLength() < 3) {
            session.MessageBox(
                Tr("SVNGUI executable not configured.\nPlease configure it under properties dialog."),
                Tr("Information"), MB_ICONINFORMATION, &pressed);
            return SCC_OK;
        }
        CStr projectPath;
        session.GetProjectPath(projectPath);
        CStr url;
        // Emptied so that nothing a failed lookup may have left in url reaches the program's
        // arguments.
        if (!session.GetUrlOfPath(projectPath.c_str(), url))
            url.Empty();
        // A failed launch is reported to the user here, and the export still returns SCC_OK.
        if (!LaunchProgram(LaunchArguments(commandLine, projectPath, url)))
            session.MessageBox(
                Tr("Can not launch SVNGUI. Please check the configuration under properties dialog."),
                Tr("Error"), MB_ICONERROR, &pressed);
        return SCC_OK;
    });
}

SCC_EXPORT SCCRTN SccGetCommandOptions(LPVOID pvContext, HWND hWnd, LONG iCommand, LPCMDOPTS* ppvOptions) {
    return RunPlainFrame(kGetCommandOptions, pvContext, [&](IKwScc& session) {
        if (!IsKnownCommand(iCommand))
            return SCC_E_OPNOTSUPPORTED;
        // A null ppvOptions only asks whether the command has options. For get and options the
        // answer is SCC_I_ADV_SUPPORT, for the other known commands SCC_E_OPNOTSUPPORTED. With a
        // pointer, those other commands return SCC_OK and the pointer's target is left untouched.
        SCCRTN result = ppvOptions != nullptr ? SCC_OK : SCC_E_OPNOTSUPPORTED;
        if (iCommand == SCC_COMMAND_OPTIONS) {
            if (ppvOptions == nullptr)
                return SCC_I_ADV_SUPPORT;
            ShowPropertiesSheet(hWnd, &session, nullptr);
            return result;
        }
        if (iCommand != SCC_COMMAND_GET)
            return result;
        if (ppvOptions == nullptr)
            return SCC_I_ADV_SUPPORT;
        // Test mode hands out the shared record as it stands, without a dialog.
        if (TestMode) {
            *ppvOptions = &SharedGetOptions;
            return result;
        }
        CStr fakeStatus = "0";
        session.GetOption("/SVN/FAKESTATUS", fakeStatus);
        // All three must hold: this caller, at least one enumeration of changed files in the
        // process, and the workaround not switched on.
        bool warn = CallerIsVssProvider && ChangedFilesEnumerated && fakeStatus != "1";
        CAdvancedGetOptions chosen;
        if (ShowAdvancedGetDialog(hWnd, session, warn, SharedGetOptions.Valid ? &SharedGetOptions : nullptr,
                                  chosen) == IDOK) {
            // The environment must get the address of the shared record and not of chosen, which
            // dies on return; GetWork also recognises a record by that address. On cancel the
            // environment gets null, but the shared record keeps its earlier choice.
            SharedGetOptions = chosen;
            *ppvOptions = &SharedGetOptions;
        } else {
            *ppvOptions = nullptr;
        }
        return result;
    });
}

// No context comes in here, so a session is created just for the sheet. Exceptions are swallowed
// because none may cross into a C caller, and a void function has no way to report them.
SCC_EXPORT void PSccProperties(void) {
    try {
        ComForCall com;
        IKwScc* session = nullptr;
        if (!CreateProviderContext(&session, nullptr))
            return;
        // Declared after com, so it is destroyed before it, on a normal return and on an exception
        // alike.
        RootPtr<IKwScc> held = RootPtr<IKwScc>::Adopt(session);
        ShowPropertiesSheet(nullptr, session, nullptr);
    } catch (...) {
    }
}

} // extern "C"
