// The project binding exports.
#include "provider/core/aux_proj_path.h"
#include "provider/core/cstr.h"
#include "provider/core/dialog_seams.h"
#include "provider/core/ikwscc.h"
#include "provider/core/message_box.h"
#include "provider/core/process_state.h"
#include "provider/core/scc_frame.h"
#include "provider/core/sub_project.h"
#include "provider/core/translate.h"
#include "provider/core/url_name.h"

#include "scc/scc.h"

#include <map>

namespace {

constexpr ExportFrameInfo kGetProjPath{"SccGetProjPath", 1694, true};
constexpr ExportFrameInfo kCreateSubProject{"SccCreateSubProject", 1982, true};
constexpr ExportFrameInfo kGetParentProjectPath{"SccGetParentProjectPath", 2001, true};

[[noreturn]] void MissingArgument() {
    SetLastErrorText(Tr("The environment passed no project path."));
    throw FrameFailure{};
}

// What the user would have confirmed in the connect dialog, worked out without one (test mode):
// the repository and its "trunc" module are made when missing, then the project's module.
// False when the repository or the module cannot be made.
bool BindWithoutDialog(IKwScc& session, const CStr& auxUrl, LPCSTR projName, ConnectDialogData& data) {
    // The URL part only: the user and revision parts are no part of an address.
    CStr address(auxUrl);
    address.Replace('\\', '/');
    CStr root = session.NormalizeUrl(address.c_str());
    session.IsOnline(true, root);
    CStr moduleUrl;
    if (!session.ResolveModuleUrl(root.c_str(), &moduleUrl) && !session.CreateRepository(root.c_str()))
        return false;
    if (!session.ResolveModuleUrl((moduleUrl + "/trunc").c_str(), nullptr))
        session.CreateModule(moduleUrl.c_str(), "trunc");
    moduleUrl += "/trunc";
    CStr name(projName);
    name.Replace('\\', '/');
    CStr projectUrl = moduleUrl + "/" + name;
    CStr resolved;
    CStr module;
    if (session.ResolveModuleUrl(projectUrl.c_str(), &resolved)) {
        // Takes as many characters from the end of the resolved URL as the name has, so the module
        // is spelled as the resolver returned it: for "App/Lib" that is the last 7 characters.
        module = resolved.Right(name.GetLength());
    } else {
        module = name;
        if (!session.CreateModule(moduleUrl.c_str(), module.c_str()))
            return false;
    }
    // Url stops at the "/trunc" folder and Module holds the rest; the project's own URL is the two
    // joined by a slash.
    data.Url = moduleUrl;
    data.Module = module;
    CStrList roots;
    session.GetOptionList("/SVN/KNOWNROOTS", roots);
    roots.push_back(moduleUrl);
    session.SetOptionList("/SVN/KNOWNROOTS", roots);
    return true;
}

} // namespace

extern "C" {

// The four string arguments are input and output at once, so each must be a buffer of the size
// used below. The incoming aux path and names seed the dialog's data, the dialog (or
// BindWithoutDialog in test mode) settles the binding, and the outcome is written back. When no
// binding is settled, the call returns before a buffer is touched.
SCC_EXPORT SCCRTN SccGetProjPath(LPVOID pvContext, HWND hWnd, LPSTR lpUser, LPSTR lpProjName,
                                 LPSTR lpLocalPath, LPSTR lpAuxProjPath, BOOL bAllowChangePath,
                                 LPBOOL pbNew) {
    return RunFullFrame(kGetProjPath, pvContext, hWnd, [&](IKwScc& session) {
        if (lpUser == nullptr || lpProjName == nullptr || lpLocalPath == nullptr || lpAuxProjPath == nullptr)
            MissingArgument();
        std::map<CStr, CStr> aux;
        ParseAuxProjPath(CStr(lpAuxProjPath), aux);
        // An aux path without a "rev" part stands for the newest revision.
        CStr revision = "HEAD";
        if (aux.count(CStr("rev")) != 0)
            revision = AuxProjPart(aux, "rev");

        HWND owner = nullptr;
        session.GetParentWindow(owner);
        ConnectDialogData data;
        // A folder already under control proposes its own URL; for any other the environment's
        // project name is proposed as the module.
        if (session.IsControlled(lpLocalPath))
            session.GetUrlOfPath(lpLocalPath, data.Url);
        else
            data.Module = lpProjName;
        if (!CallerIsSlickEditOrLabView)
            session.SetUserName(lpUser);
        data.LocalPath = lpLocalPath;
        data.AllowChangeLocalPath = bAllowChangePath != FALSE;
        // For a new project the revision parsed above is not handed on. What counts further down
        // is whatever Options.Revision holds once the binding is settled.
        if (pbNew != nullptr && *pbNew != FALSE)
            data.RevisionEnabled = false;
        else
            data.Options.Revision = revision;

        if (!TestMode) {
            if (ShowConnectDialog(owner, session, data) != IDOK)
                return SCC_E_UNKNOWNPROJECT;
        } else {
            if (!BindWithoutDialog(session, AuxProjPart(aux, kAuxProjKey), lpProjName, data))
                return SCC_E_UNKNOWNPROJECT;
            CopyToEnvBuffer(lpAuxProjPath, SCC_AUXPATH_SIZE, data.Url);
        }

        CStr user;
        // The name is read back from the session and not from data.UserName: the dialog sets its
        // choice on the session, and the test mode path fills no UserName.
        session.GetUserName(user);
        CopyToEnvBuffer(lpUser, SCC_USER_SIZE, user);
        CStr chosenRevision = data.Options.Revision;
        CStr auxPath = MakeAuxProjPath(data.Url, user, &chosenRevision);
        CopyToEnvBuffer(lpAuxProjPath, SCC_AUXPATH_SIZE, auxPath);
        // Choosing HEAD drops options remembered from an earlier open. Another revision, say
        // "120", stores the whole option set with it.
        if (chosenRevision == "HEAD")
            session.ForgetRememberedOpenOptions();
        else
            session.RememberOpenOptions(data.Options);
        {
            // SccCreateSubProject reads this path under the same lock, as its fallback when it
            // gets no aux path and no project is open.
            CLockHolder hold(ProviderLock);
            LastAuxProjPath = auxPath;
        }
        CopyToEnvBuffer(lpProjName, SCC_PRJPATH_SIZE, data.Module);
        // The local path's buffer is a full path's, smaller than a project name's.
        if (bAllowChangePath)
            CopyToEnvBuffer(lpLocalPath, MAX_PATH, data.LocalPath);
        return SCC_OK;
    });
}

// Works in two steps: first it finds the aux path and takes the repository URL from it, then it
// looks for a free module name below the parent and creates it. lpUser may be null; the other
// strings may not.
SCC_EXPORT SCCRTN SccCreateSubProject(LPVOID pvContext, HWND hWnd, LPSTR lpUser, LPCSTR lpParentProjPath,
                                      LPCSTR lpSubProjName, LPSTR lpAuxProjPath, LPSTR lpSubProjPath) {
    return RunFullFrame(kCreateSubProject, pvContext, hWnd, [&](IKwScc& session) {
        if (lpParentProjPath == nullptr || lpSubProjName == nullptr || lpAuxProjPath == nullptr ||
            lpSubProjPath == nullptr)
            MissingArgument();
        const CStr parent(lpParentProjPath);
        // Project paths are parts of URLs: the typed name joins them as exactly the name typed.
        const CStr name = UrlPathOfName(lpSubProjName);
        CStr auxPath(lpAuxProjPath);
        // An empty aux path is rebuilt from the session's open project. Without an open project,
        // the path left by the last successful SccGetProjPath is used.
        if (auxPath.IsEmpty()) {
            CStr projectPath;
            session.GetProjectPath(projectPath);
            if (!projectPath.IsEmpty()) {
                CStr url;
                CStr root;
                session.GetUrlOfPath(projectPath.c_str(), url);
                session.GetRepositoryRoot(url.c_str(), root);
                // The root up to the separator in front of the parent project's path.
                int at = parent.IsEmpty() ? -1 : root.Find(parent.c_str());
                // With root "repo/App" and parent "App", at is 5 and Left(4) leaves "repo",
                // without the separator. When the parent is empty, not found or at the very start,
                // the root stays whole.
                if (at > 0)
                    root = root.Left(at - 1);
                CStr user;
                session.GetUserName(user);
                auxPath = MakeAuxProjPath(root, user, nullptr);
            } else {
                CLockHolder hold(ProviderLock);
                auxPath = LastAuxProjPath;
            }
            // Only a path worked out here is written back; one the environment passed in is left
            // as it was.
            if (!auxPath.IsEmpty())
                CopyToEnvBuffer(lpAuxProjPath, SCC_AUXPATH_SIZE, auxPath);
        }
        std::map<CStr, CStr> aux;
        ParseAuxProjPath(auxPath, aux);
        CStr url = AuxProjPart(aux, kAuxProjKey);
        // Only an empty user buffer is filled. A name the environment already put there wins over
        // the one in the aux path.
        if (lpUser != nullptr && *lpUser == '\0' && aux.count(CStr("user")) != 0)
            CopyToEnvBuffer(lpUser, SCC_USER_SIZE, AuxProjPart(aux, "user"));
        // This also catches the case where neither the open project nor the remembered path gave
        // anything to work with.
        if (url.IsEmpty())
            return SCC_E_COULDNOTCREATEPROJECT;

        CStr subProject = parent;
        // When this test holds, the parent path itself is the answer and no module is created.
        if (!EndsWithSubProject(parent, name)) {
            const CStr first = parent + "/" + name;
            CStr candidate = first;
            // Tries names until one does not resolve: if "App/Lib" is taken, "App/Lib_1" is tried,
            // then "App/Lib_2". Each candidate is formatted from first and not from the previous
            // one, so the suffixes do not pile up.
            for (int counter = 1; session.ResolveModuleUrl((url + "/" + candidate).c_str(), nullptr);
                 ++counter)
                candidate.Format("%s_%d", first.c_str(), counter);
            CheckOperation(session.CreateModule(url.c_str(), candidate.c_str()));
            subProject = candidate;
        }
        CopyToEnvBuffer(lpSubProjPath, SCC_PRJPATH_SIZE, subProject);
        return SCC_OK;
    });
}

// The session is not used: the answer comes from the text of the path alone, without asking the
// repository.
SCC_EXPORT SCCRTN SccGetParentProjectPath(LPVOID pvContext, HWND hWnd, LPSTR, LPCSTR lpProjPath, LPSTR,
                                          LPSTR lpParentProjPath) {
    return RunFullFrame(kGetParentProjectPath, pvContext, hWnd, [&](IKwScc&) {
        if (lpProjPath == nullptr || lpParentProjPath == nullptr)
            MissingArgument();
        CopyToEnvBuffer(lpParentProjPath, SCC_PRJPATH_SIZE, ParentProjectPath(lpProjPath));
        return SCC_OK;
    });
}

} // extern "C"
