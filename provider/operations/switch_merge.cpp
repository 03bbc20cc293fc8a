// Switch and merge, handed over by an advanced get: each folder's URL is carried from the common
// tree (or the folder's own module root) over to the chosen tree, the folder or each of its files
// is switched or merged, and the conflicts left are offered to the conflict editor.
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/operations/file_work.h"
#include "provider/session/folder_groups.h"
#include "provider/session/vexor_calls.h"

#include <functional>

namespace {

// What a folder's URL becomes: for a switch the target URL, for a merge both sources.
struct Carried {
    // For a merge this is the start URL and Second the end URL; a switch fills only this one and
    // leaves Second empty.
    CStr First;
    CStr Second;
};

// Runs perFolder on each folder of paths; false when a folder's work stopped the run.
// carry answers the folder's URLs rebased from a base URL; it fails when either URL cannot be.
bool EachFolder(COrbelCvs& session, const CStrList& paths, const CStr& moduleRootUrl, bool folders,
                const std::function<void(const CStr& folder)>& announceBefore,
                const std::function<bool(const CStr& base, const CStr& url, Carried& out)>& carry,
                const std::function<void(const CStr& folder, const std::vector<GroupedFile>& files,
                                         const Carried& urls)>& work) {
    FolderGroups groups;
    GroupFilesByFolder(paths, groups);
    CStrList handled;
    for (const auto& [folder, files] : groups) {
        ForgetFolder(session, folder);
        // With whole folders, a folder below one already taken gets no call of its own, as the
        // call on the upper folder is made for its whole tree. In file mode each group holds its
        // own files, so a subfolder is never skipped here.
        if (folders) {
            if (COrbelCvs::IsPathUnderAny(handled, folder.c_str())) {
                WriteStatusLine(session, "Skipping path: ", folder);
                continue;
            }
            handled.push_back(folder);
        }
        // A folder whose URL can't be read is reported and passed over; the run goes on and can
        // still end in true.
        CStr url;
        if (!session.GetUrlOfPath(folder.c_str(), url)) {
            session.Output->WriteStatus(
                (CStr(Tr("WARNING: skipping folder ")) + folder + " (" + GetLastErrorText() + ")").c_str());
            continue;
        }
        if (announceBefore)
            announceBefore(folder);
        // The common tree is tried first. When the folder lies outside it, the same carry runs
        // from the folder's own module root, so the path below that root is kept instead.
        // FindModuleRoot also answers true with an empty root when no module is found; carry then
        // fails, since a URL doesn't begin with the slash RebaseUrl looks for after an empty base,
        // and the folder is skipped with the warning.
        Carried urls;
        if (!carry(moduleRootUrl, url, urls)) {
            CStr ownRoot;
            CStr module;
            if (session.FindModuleRoot(url, "HEAD", ownRoot, module) && carry(ownRoot, url, urls)) {
                session.Output->WriteStatus(
                    (CStr(Tr("Folder URL outside of common tree, trying to use module root ")) + ownRoot)
                        .c_str());
            } else {
                session.Output->WriteStatus(Tr("WARNING: Folder URL outside of common tree, skipping"));
                continue;
            }
        }
        // A client error in one folder ends the whole run, while folders done before it stay
        // switched or merged.
        try {
            work(folder, files, urls);
        } catch (const com::_com_error& error) {
            return ClientFailed(error);
        }
        // Conflicts are settled folder by folder, before the next folder is touched; a false
        // answer here stops the run as well.
        if (!session.ResolveUpdateConflicts(folder, folders))
            return false;
    }
    return true;
}

} // namespace

// Only the way a folder's URL is carried and the call made on it are set here; EachFolder drives
// both. True means no folder stopped the run, not that each was switched, since skipped folders
// only leave a warning.
bool COrbelCvs::SwitchFiles(const CStrList& paths, const CStr& moduleRootUrl, const CStr& switchUrl,
                            const CStr& revision, bool folders) {
    // The result of QueryInterface isn't checked: a missing client and one without this interface
    // both leave the pointer null, which work turns into an error that EachFolder catches.
    IVexorClient4Ptr client;
    if (Client)
        Client->QueryInterface(IVexorClient4::ComInterfaceId, reinterpret_cast<void**>(&client));
    auto announce = [&](const CStr& folder) { WriteStatusLine(*this, "Switching files in: ", folder); };
    // Example: with base R/trunk and switchUrl R/branches/b, the folder URL R/trunk/src becomes
    // R/branches/b/src, while R/trunk2/src is refused because the base must end at a slash.
    auto carry = [&](const CStr& base, const CStr& url, Carried& out) {
        return RebaseUrl(base, switchUrl, url, out.First);
    };
    auto work = [&](const CStr& folder, const std::vector<GroupedFile>& files, const Carried& urls) {
        if (!client)
            com::_com_issue_error(E_POINTER);
        if (folders) {
            CheckVexor(client->Switch(ToBstr(folder.c_str()), ToBstr(urls.First.c_str()),
                                      ToBstr(revision.c_str()), VARIANT_TRUE));
            return;
        }
        // The carried URL is the folder's, so each file's name is added to both sides: the path
        // src/a.c goes with the URL R/branches/b/src/a.c.
        for (const GroupedFile& file : files) {
            WriteStatusLine(*this, "switching ", file.Name);
            CheckVexor(client->Switch(ToBstr(JoinPath(folder, file.Name).c_str()),
                                      ToBstr((urls.First + "/" + file.Name).c_str()),
                                      ToBstr(revision.c_str()), VARIANT_FALSE));
        }
    };
    return EachFolder(*this, paths, moduleRootUrl, folders, announce, carry, work);
}

// Differs from a switch in carrying each folder URL twice, to the start and to the end tree, so
// that the client merges the change between the two into the working copy.
bool COrbelCvs::MergeFiles(const CStrList& paths, const CStr& moduleRootUrl, const CStr& startUrl,
                           const CStr& startRevision, const CStr& endUrl, const CStr& endRevision,
                           bool ignoreAncestry, bool dryRun, bool folders) {
    IVexorClientPtr client(Client);
    // Both URLs must be carried from the same base. If the second fails, First may already be
    // filled, but EachFolder uses the pair only after a true answer.
    auto carry = [&](const CStr& base, const CStr& url, Carried& out) {
        return RebaseUrl(base, startUrl, url, out.First) && RebaseUrl(base, endUrl, url, out.Second);
    };
    // A COM true is -1, not the 1 a plain bool converts to, hence the explicit choice.
    const VARIANT_BOOL ignore = ignoreAncestry ? VARIANT_TRUE : VARIANT_FALSE;
    const VARIANT_BOOL dry = dryRun ? VARIANT_TRUE : VARIANT_FALSE;
    auto work = [&](const CStr& folder, const std::vector<GroupedFile>& files, const Carried& urls) {
        CStr line = CStr(Tr("Merging files in: ")) + folder;
        if (dryRun)
            line += Tr(" (Dry Run)");
        Output->WriteStatus(line.c_str());
        if (!client)
            com::_com_issue_error(E_POINTER);
        if (folders) {
            CheckVexor(client->Merge(ToBstr(urls.First.c_str()), ToBstr(startRevision.c_str()),
                                     ToBstr(urls.Second.c_str()), ToBstr(endRevision.c_str()),
                                     ToBstr(folder.c_str()), VARIANT_TRUE, ignore, VARIANT_FALSE, dry));
            return;
        }
        for (const GroupedFile& file : files) {
            WriteStatusLine(*this, "merging ", file.Name);
            CheckVexor(client->Merge(
                ToBstr((urls.First + "/" + file.Name).c_str()), ToBstr(startRevision.c_str()),
                ToBstr((urls.Second + "/" + file.Name).c_str()), ToBstr(endRevision.c_str()),
                ToBstr(JoinPath(folder, file.Name).c_str()), VARIANT_FALSE, ignore, VARIANT_FALSE, dry));
        }
    };
    // No announcement is passed, as work writes its own line with the dry run mark; a folder
    // skipped for its URL is therefore never announced as merging.
    return EachFolder(*this, paths, moduleRootUrl, folders, nullptr, carry, work);
}
