// Making a path part of a working copy: walk down from the folder it shares with the project,
// bringing each level in from the repository, then try the svn:externals definitions above it,
// and last ask the user.
#include "provider/session/wc_roots.h"

#include "platform/win/files.h"
#include "platform/win/window.h"
#include "provider/core/dialog_seams.h"
#include "provider/core/filepath.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/scc_frame.h"
#include "provider/core/translate.h"
#include "provider/core/url_name.h"
#include "provider/session/externals.h"
#include "provider/session/project_record.h"
#include "provider/session/url_text.h"

#include <vector>

namespace {

struct Segment {
    CStr Text;
    int End = 0; // the position just after the segment
};

std::vector<Segment> SegmentsOf(const CStr& path) {
    std::vector<Segment> segments;
    int position = 0;
    CStr token;
    while (path.Tokenize(token, "/\\", position))
        segments.push_back({token, position});
    return segments;
}

} // namespace

CStr CommonFolder(const CStr& target, const CStr& projectFolder, int& extraSegments) {
    const std::vector<Segment> ours = SegmentsOf(target);
    const std::vector<Segment> project = SegmentsOf(projectFolder);
    size_t shared = 0;
    while (shared < ours.size() && shared < project.size() && ours[shared].Text == project[shared].Text)
        ++shared;
    extraSegments = static_cast<int>(project.size() - shared);
    if (shared == 0)
        return CStr();
    return target.Left(ours[shared - 1].End);
}

void MatchPathCase(const CStr& path, const CStr& spelled, const CStr& stop) {
    CFilePath at(path);
    CFilePath wanted(spelled);
    const CStr end = CFilePath(stop).GetPath();
    while (at.GetPath() != end && !at.GetName().IsEmpty() && !wanted.GetName().IsEmpty()) {
        if (at.GetName() != wanted.GetName()) {
            CStr renamed = at.GetFolder() + "/" + wanted.GetName();
            if (win::MoveFileA(at.GetPath().c_str(), renamed.c_str()))
                at.SetPath(renamed.c_str());
        }
        at.SetPath(at.GetFolder().c_str());
        wanted.SetPath(wanted.GetFolder().c_str());
    }
}

bool COrbelCvs::EnsureControlled(const char* path, bool allowCreate, bool fallBack) {
    const CStr target(path);
    const CStr url = GetProjectUrl();
    {
        CLockHolder hold(ProviderLock);
        if (CSessionCache* cache = FindOpenCallCache(url)) {
            bool knownTrue = cache->TestPathFlags(target, kPathControlled);
            bool knownFalse = cache->TestPathFlags(target, kPathNotControlled | kPathPrepareFailed);
            if (knownFalse) {
                if (!allowCreate && !fallBack)
                    return false;
            } else if (knownTrue) {
                return true;
            }
        }
    }
    bool result = EnsureWorkingCopyPath(path, allowCreate, fallBack);
    CLockHolder hold(ProviderLock);
    if (CSessionCache* cache = FindOpenCallCache(url)) {
        if (result)
            cache->SetPathFlags(target, 0, kPathPrepareFailed);
        else
            cache->SetPathFlags(target, kPathPrepareFailed, 0);
    }
    return result;
}

bool COrbelCvs::EnsureWorkingCopyPath(const char* path, bool allowCreate, bool fallBack) {
    if (IsControlled(path))
        return true;
    const CFilePath given(path);
    // A file is in a working copy when its folder is; only folders are ever made working copies.
    if (given.Exists() && !given.IsFolder())
        return EnsureWorkingCopyPath(given.GetFolder().c_str(), allowCreate, fallBack);
    const CStr target = given.GetPath();
    CStr projectFolder;
    {
        CLockHolder hold(ProviderLock);
        projectFolder = CFilePath(ProjectPath).GetPath();
    }
    CStr url;
    if (WalkDownFrom(target, projectFolder, allowCreate, url))
        return true;
    if (!fallBack)
        return false;

    ExternalDef def;
    CStr propertyFolder, rest;
    if (FindExternalDef(target.c_str(), def, propertyFolder, rest) && !propertyFolder.IsEmpty()) {
        const CStr root = propertyFolder + "/" + def.Dir;
        MatchPathCase(target, root + rest, propertyFolder);
        // The external is checked out at its own folder, whole; a path below it is then part of it
        // when the repository holds it.
        CStr kept;
        GetRevision(kept);
        SetRevision(def.Revision);
        bool prepared = PrepareWorkingCopy(def.Url.c_str(), root.c_str());
        SetRevision(kept);
        return prepared && (rest.IsEmpty() || IsControlled((root + rest).c_str()));
    }

    ConnectDialogData data;
    data.LocalPath = target;
    data.Url = url;
    int answer = 0;
    try {
        answer = ShowConnectDialog(nullptr, *this, data);
    } catch (const FrameFailure&) {
        // The dialog could not be shown; its reason stands in LastErrorText.
        return false;
    }
    if (answer != IDOK) {
        SetLastErrorText(Tr("Operation canceled by user"));
        return false;
    }
    return PrepareWorkingCopy((data.Url + "/" + data.Module).c_str(), target.c_str());
}

bool COrbelCvs::WalkDownFrom(const CStr& target, const CStr& projectFolder, bool allowCreate, CStr& url) {
    url.Empty();
    CStr projectUrl;
    if (!UrlOfWorkingCopyPath(projectFolder.c_str(), projectUrl))
        return false;
    // The client's URLs are escaped, the local names that extend them are not: every URL of the
    // walk is kept decoded, as the connect dialog shows it (the client escapes it again).
    url = ReadableUrl(projectUrl);
    int extra = 0;
    const CStr common = CommonFolder(target, projectFolder, extra);
    if (common.IsEmpty())
        return false;
    // Up from the project's URL to the shared folder's parent: the shared folder's own name is the
    // last segment cut.
    CStr name;
    for (int cut = 0; cut < extra + 1; ++cut) {
        int slash = url.ReverseFind('/');
        if (slash < 0)
            return false;
        name = url.Mid(slash + 1);
        url = url.Left(slash);
    }
    CStr level = common;
    bool first = true;
    for (;;) {
        // A folder above the project's working copy must not become one itself: the project's
        // would be nested in it. It is passed over, and the levels below get their own URLs.
        const bool aboveProject =
            IsSubPath(level, projectFolder) && level.GetLength() < projectFolder.GetLength();
        bool controlled = IsControlled(level.c_str());
        if (!controlled && !aboveProject) {
            const CStr candidate = url + "/" + name;
            CStr moduleUrl;
            bool known = ResolveModuleUrl(candidate.c_str(), &moduleUrl);
            if (!known && IsUrlDirectory(candidate.c_str())) {
                known = true;
                moduleUrl = candidate;
            }
            if (known) {
                if (!first)
                    CanonicalizePath(level, 1);
                if (!PrepareWorkingCopy(moduleUrl.c_str(), level.c_str()))
                    return false;
            } else if (!allowCreate || !CreateModule(url.c_str(), name.c_str()) ||
                       !PrepareWorkingCopy(candidate.c_str(), level.c_str())) {
                return false;
            }
            controlled = true;
        }
        // level is target's own start, its letters perhaps respelt by the canonicalization: at
        // target's length it is target.
        if (level.GetLength() >= target.GetLength())
            return controlled;
        int position = level.GetLength();
        CStr next;
        if (!target.Tokenize(next, "/\\", position))
            return false;
        if (controlled) {
            if (!UrlOfWorkingCopyPath(level.c_str(), url))
                return false;
            url = ReadableUrl(url);
        } else {
            url = url + "/" + name;
        }
        level = level + "/" + next;
        // A local name's "%" is a character of the name, not the start of an escape.
        name = UrlPathOfName(next);
        first = false;
    }
}
