// The session's side of the client's events: Idle pumps messages and passes a Cancel on,
// WcNotify writes one line per affected path, WcProgress reports transfer.
#include "provider/core/orbel_cvs.h"

#include "components/vexor/vexor.h"
#include "platform/ui/modal_wait.h"
#include "provider/core/filepath.h"
#include "provider/session/notify_lines.h"
#include "provider/session/putting_back.h"
#include "provider/session/vexor_calls.h"

void COrbelCvs::Idle(IDispatch* client) {
    // A modal dialog whose handler made this call waits for nobody meanwhile: the progress window,
    // with its Cancel, may show for the call.
    ui::WorkRuns();
    bool cancelled = false;
    PollCancel(&cancelled);
    if (!cancelled || client == nullptr || PuttingBack::Running())
        return;
    IVexorClientPtr vexor;
    HRESULT hr = client->QueryInterface(IVexorClient::ComInterfaceId, reinterpret_cast<void**>(&vexor));
    if (hr == E_NOINTERFACE || !vexor)
        return;
    CheckVexor(hr);
    CheckVexor(vexor->Cancel());
}

void COrbelCvs::WcNotify(IDispatch* info) {
    if (info == nullptr)
        com::_com_issue_error(E_POINTER);
    IVexorNotifyInfoPtr notify;
    CheckVexor(info->QueryInterface(IVexorNotifyInfo::ComInterfaceId, reinterpret_cast<void**>(&notify)));
    BSTR rawPath = nullptr;
    CheckVexor(notify->Path(&rawPath));
    com::_bstr_t heldPath(rawPath, false);
    CStr fullPath = FromBstr(rawPath);

    CFilePath folder(CFilePath(fullPath).GetFolder());
    // A project opened at a link to its working copy's root has the link as the folder of its top items.
    bool folderExists = folder.Exists() && (folder.IsFolder() || folder.IsLinkToFolder());
    CStr shown;
    {
        CLockHolder hold(NotifyRootLock);
        if (!QuietNotifyPaths.empty() && QuietNotifyPaths.count(CFilePath(fullPath).GetPath()) != 0)
            return;
        shown = ShortenNotifyPath(fullPath, NotifyRoot, folderExists);
    }
    LONG action = -1, kind = 0, contentState = 0, propState = 0;
    CheckVexor(notify->Action(&action));
    CheckVexor(notify->Kind(&kind));
    CheckVexor(notify->ContentState(&contentState));
    CheckVexor(notify->PropState(&propState));
    CStr line;
    if (NotifyLine(action, kind, contentState, propState, shown, line) && Output)
        Output->WriteStatus(line.c_str());
}

void COrbelCvs::WcProgress(int done, int total) {
    if (Output)
        Output->Progress(done, total);
}
