// Remove folder: folders the environment dropped are deleted in the repository. A sibling folder
// bound to the removed folder's URL, or an unversioned sibling holding the missing folder's files,
// means the user renamed it: the user says whether to record the rename in the repository (history
// kept) or to delete the folder (a bound sibling is unbound first; a sibling that is a working copy
// of its own stays one).
#include "platform/win/files.h"
#include "platform/win/window.h"
#include "provider/core/filepath.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/operations/file_work.h"
#include "provider/operations/renamed_folder.h"
#include "provider/session/putting_back.h"
#include "provider/session/url_text.h"
#include "provider/session/vexor_calls.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

constexpr UINT kQuestionStyle = 0x34; // MB_YESNO | MB_ICONEXCLAMATION

IVexorStringListPtr ListOf(std::initializer_list<CStr> paths) {
    IVexorStringListPtr list;
    CheckVexor(list.CreateInstance(CLSID_VexorStringList));
    for (const CStr& path : paths)
        CheckVexor(list->Add(ToBstr(path.c_str())));
    return list;
}

IVexorKeepLocalPtr KeepLocal(IVexorClient* client) {
    IVexorKeepLocalPtr keepLocal(client);
    if (!keepLocal)
        com::_com_issue_error(E_NOINTERFACE);
    return keepLocal;
}

// The first folder of parent, in the order the file system lists them, that is under version
// control, is not removed itself and is bound to expectedUrl; empty when there is none.
CStr FindRenamedSibling(COrbelCvs& session, const CStr& parent, const CStr& removed,
                        const CStr& expectedUrl) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator it(parent.c_str(), error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        if (!it->is_directory(kindError) || it->is_symlink(kindError))
            continue;
        const CStr candidate = JoinPath(parent, CStr(it->path().filename().string()));
        // Names that differ only in letter case are other folders, here as on disk.
        if (candidate == removed || !session.IsControlled(candidate.c_str()))
            continue;
        CStr url;
        if (session.GetUrlOfPath(candidate.c_str(), url) && url == expectedUrl)
            return candidate;
    }
    return CStr();
}

// The sibling carrying the removed folder's URL takes its place on disk and its binding gives way
// to the removed folder, which is then moved to the sibling's name with its history.
void MoveBoundSibling(IVexorClient* client, const CStr& removed, const CStr& found, const com::_bstr_t& log) {
    win::MoveFileA(found.c_str(), removed.c_str());
    IVexorKeepLocalPtr keepLocal = KeepLocal(client);
    HRESULT moved = keepLocal->DeleteKeepLocal(ListOf({found}), VARIANT_TRUE);
    if (SUCCEEDED(moved))
        moved = client->Move(ListOf({removed}), ListOf({found}), VARIANT_TRUE, log);
    try {
        CheckVexor(moved);
    } catch (const com::_com_error&) {
        // The sibling's binding and its folder go back to what the user had.
        const PuttingBack whole;
        if (FAILED(keepLocal->RevertKeepLocal(ListOf({found}), VARIANT_FALSE)))
            com::SetErrorInfo(0, nullptr);
        if (!CFilePath(found).Exists())
            win::MoveFileA(removed.c_str(), found.c_str());
        throw;
    }
}

// The unversioned folder goes back to the removed folder's place and is moved to its new name
// through the working copy, so its history follows and everything the person changed or added
// in it moves along.
void MoveRenamedFolder(IVexorClient* client, const CStr& removed, const CStr& found,
                       const com::_bstr_t& log) {
    win::MoveFileA(found.c_str(), removed.c_str());
    const HRESULT moved = client->Move(ListOf({removed}), ListOf({found}), VARIANT_TRUE, log);
    try {
        CheckVexor(moved);
    } catch (const com::_com_error&) {
        if (!CFilePath(found).Exists())
            win::MoveFileA(removed.c_str(), found.c_str());
        throw;
    }
}

// Commits what the call scheduled on `targets`; when the commit fails (a hook refuses it, the server
// is gone) that leaves the working copy's records again, and the folders stay on disk as they are.
void CommitOrUnschedule(IVexorClient* client, std::initializer_list<CStr> targets, const com::_bstr_t& log) {
    const HRESULT committed = client->Commit(ListOf(targets), log, VARIANT_FALSE, VARIANT_FALSE);
    try {
        CheckVexor(committed);
    } catch (const com::_com_error&) {
        const PuttingBack whole;
        try {
            if (FAILED(KeepLocal(client)->RevertKeepLocal(ListOf(targets), VARIANT_TRUE)))
                com::SetErrorInfo(0, nullptr);
        } catch (const com::_com_error&) {
            // The commit's own failure is the one to report.
        }
        throw;
    }
}

// The repository URL of a working-copy path, as the client spells it.
CStr UrlOf(IVexorClient* client, const CStr& path) {
    IVexorClient3Ptr third;
    if (FAILED(client->QueryInterface(IVexorClient3::ComInterfaceId, reinterpret_cast<void**>(&third))) ||
        !third)
        com::_com_issue_error(E_NOINTERFACE);
    com::_bstr_t url;
    CheckVexor(third->UrlFromPath(ToBstr(path.c_str()), url.GetAddress()));
    return CStr(url.str());
}

// The sibling is the person's own working copy of the removed folder: it cannot join the parent's
// working copy, so the folder is moved to the sibling's name in the repository itself (one commit,
// history kept), the sibling follows it there with everything changed in it, and the removed folder
// leaves the parent's working copy with whatever of it is on disk kept, unversioned.
void MoveToSeparateCheckout(IVexorClient* client, const CStr& parent, const CStr& removed, const CStr& found,
                            const com::_bstr_t& log) {
    const CStr from = UrlOf(client, removed);
    const CStr to = UrlOf(client, parent) + "/" + EncodedUrlPath(CFilePath(found).GetName());
    CheckVexor(client->Move(ListOf({from}), ListOf({to}), VARIANT_TRUE, log));
    // The repository holds the move: the working copies follow it whatever the person presses now.
    const PuttingBack finishing;

    IVexorClient4Ptr fourth;
    if (FAILED(client->QueryInterface(IVexorClient4::ComInterfaceId, reinterpret_cast<void**>(&fourth))) ||
        !fourth)
        com::_com_issue_error(E_NOINTERFACE);
    CheckVexor(fourth->Switch(ToBstr(found.c_str()), ToBstr(to.c_str()), ToBstr(""), VARIANT_TRUE));

    // Deleted here and in the repository: the update records the deletion as a conflict of the
    // folder alone, and settling it keeps the folder's files as they are on disk.
    CheckVexor(KeepLocal(client)->DeleteKeepLocal(ListOf({removed}), VARIANT_TRUE));
    IVexorNotifyList* rawList = nullptr;
    CheckVexor(client->Update(ListOf({removed}), ToBstr(""), VARIANT_TRUE, VARIANT_FALSE, &rawList));
    IVexorNotifyListPtr notifications(rawList, false);
    CheckVexor(client->Resolved(ListOf({removed}), VARIANT_FALSE));
}

// A working copy of its own keeps its binding: only deleting its administrative folder would undo it.
CStr BindingStaysText(const CStr& found) {
    CStr text;
    text.Format(Tr("The folder %s is a working copy of its own and stays bound to the removed folder."),
                found.c_str());
    return text;
}

CStr RenameQuestion(const CStr& removed, const CStr& found) {
    return CStr(Tr("On attempt to remove folder plug-in has detected\npossible renaming of folders. "
                   "Folder\n\n")) +
           "\"" + removed + "\"\n" + Tr("is renamed to\n") + "\"" + found + "\"\n\n" +
           Tr("Does this correct? You may answer:\n\n") +
           Tr("YES - to confirm renaming of folders in repository\n") +
           Tr("NO  - to confirm deleting and removing bindings\n\n") +
           Tr("Note, usually right answer is YES!");
}

// The folders the call works on: a listed folder inside another listed folder goes with that one's
// deletion, whatever the order of the list (its own deletion would make the outer folder's base old
// and the outer one's be refused). An outer folder that is skipped takes nothing with it.
std::vector<CStr> OutermostFolders(COrbelCvs& session, const CStrList& folders) {
    std::vector<CStr> paths;
    for (const CStr& given : folders)
        paths.push_back(CFilePath(given).GetPath());
    std::vector<bool> removable(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        removable[i] = session.IsControlled(CFilePath(paths[i]).GetFolder().c_str());
    std::vector<CStr> outermost;
    for (size_t i = 0; i < paths.size(); ++i) {
        bool inside = false;
        for (size_t j = 0; j < paths.size() && !inside; ++j) {
            if (j == i || !removable[j] || !IsSubPath(paths[j], paths[i]))
                continue;
            // Of two equal paths the first is the one worked on.
            inside = paths[j].size() != paths[i].size() || j < i;
        }
        if (!inside)
            outermost.push_back(paths[i]);
    }
    return outermost;
}

} // namespace

bool COrbelCvs::RemoveDir(const CStrList& folders, const char* comment) {
    CStr message;
    if (!CommitMessageFor(*this, comment, message))
        return false;
    const com::_bstr_t log = ToBstr(message.c_str());

    for (const CStr& removed : OutermostFolders(*this, folders)) {
        const CFilePath split(removed);
        const CStr parent = split.GetFolder();
        if (!IsControlled(parent.c_str()))
            continue;
        CStr expectedUrl;
        GetUrlOfPath(parent.c_str(), expectedUrl);
        expectedUrl += "/" + split.GetName();

        try {
            IVexorClientPtr client(Client);
            if (!client)
                com::_com_issue_error(E_POINTER);
            CStr found = FindRenamedSibling(*this, parent, removed, expectedUrl);
            const bool bound = !found.IsEmpty();
            const bool separate = bound && IsSeparateCheckout(client, parent, found);
            if (!bound)
                found = FindFolderRenamedOnDisk(client, parent, removed);
            if (!found.IsEmpty()) {
                int pressed = IDYES;
                MessageBox(RenameQuestion(removed, found).c_str(), Tr("Question"), kQuestionStyle, &pressed);
                if (pressed != IDNO && separate) {
                    // Committed in the repository itself.
                    MoveToSeparateCheckout(client, parent, removed, found, log);
                    continue;
                }
                if (pressed != IDNO) {
                    if (bound)
                        MoveBoundSibling(client, removed, found, log);
                    else
                        MoveRenamedFolder(client, removed, found, log);
                    // Only the two halves of the rename go in: other changes below stay local.
                    CommitOrUnschedule(client, {removed, found}, log);
                    continue;
                }
                // The sibling leaves version control with everything in it kept on disk; an
                // unversioned one is bound to nothing and stays as the person left it, and a
                // working copy of its own stays one.
                if (bound && !separate)
                    CheckVexor(KeepLocal(client)->DeleteKeepLocal(ListOf({found}), VARIANT_TRUE));
            }
            // Whatever of the folder is still on disk stays there, unversioned. The working copy
            // changes only once the repository took the deletion: a refusal leaves the person's
            // scheduled work below the folder as it was.
            LONG committed = -1;
            CheckVexor(KeepLocal(client)->CommitDeletion(ToBstr(removed.c_str()), log, &committed));
            if (separate && Output)
                Output->WriteWarning(BindingStaysText(found).c_str());
        } catch (const com::_com_error& error) {
            return ClientFailed(error);
        }
    }
    return true;
}
