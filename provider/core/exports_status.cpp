// The status query exports.
#include "platform/ui/dialogcore.h"
#include "platform/ui/defs.h"
#include "platform/win/find.h"
#include "provider/core/advanced_get_options.h"
#include "provider/core/export_names.h"
#include "provider/core/export_state.h"
#include "provider/core/filepath.h"
#include "provider/core/ikwscc.h"
#include "provider/core/linked_folder.h"
#include "provider/core/ordering.h"
#include "provider/core/process_state.h"
#include "provider/core/remembered_options.h"
#include "provider/core/scc_frame.h"

#include "scc/scc.h"

#include <cstring>
#include <map>
#include <set>

// Answers the environment's questions about file state: status words per path, pending events,
// changed files and the lists for its command dialogs. Each export hands a frame runner one or two
// lambdas that receive the session, and failures inside them leave through CheckOperation or a
// thrown FrameFailure. SccPopulateList is the most involved: AddRepositoryEntries and ScanFolders
// fill one map from name to flags, KeepsForCommand then settles the environment's own files, and
// callbacks report only how the result differs from the list passed in.
std::atomic<bool> ChangedFilesEnumerated{false};

bool IsControlKeyDown() {
    // GetKeyState sets the high bit while the key is down, which makes the returned SHORT
    // negative; the low bit holds the toggle state and must not count.
    return ui::GetKeyState(VK_CONTROL) < 0;
}

namespace {

constexpr ExportFrameInfo kQueryInfo{"SccQueryInfo", 1537, false};
constexpr ExportFrameInfo kQueryInfoEx{"SccQueryInfoEx", 2168, false};
constexpr ExportFrameInfo kDirQueryInfo{"SccDirQueryInfo", 1810, false};
constexpr ExportFrameInfo kGetEvents{"SccGetEvents", 1561, false};
constexpr ExportFrameInfo kQueryChanges{"SccQueryChanges", 1875, false};
constexpr ExportFrameInfo kEnumChangedFiles{"SccEnumChangedFiles", 2092, true};
constexpr ExportFrameInfo kPopulateList{"SccPopulateList", 1521, false};
constexpr ExportFrameInfo kPopulateDirList{"SccPopulateDirList", 1847, false};

using NameFlags = std::map<CStr, LONG, PathLess>;
using NameSet = std::set<CStr, PathLess>;

bool IsExistingFolder(IKwScc& session, const CStr& path) {
    return IsFolderOrLinkIntoWorkingCopy(session, CFilePath(path));
}

// Whether a file of the environment's own list goes into the name map for command.
bool KeepsForCommand(LONG command, LONG flags) {
    auto has = [flags](LONG bit) { return (flags & bit) != 0; };
    switch (command) {
    case SCC_COMMAND_CHECKOUT:
        return has(SCC_STATUS_CONTROLLED) && !has(SCC_STATUS_OUTBYUSER) && !has(SCC_STATUS_OUTEXCLUSIVE);
    case SCC_COMMAND_CHECKIN:
        // A file that is controlled, checked out by the user and also locked fails here but passes
        // the undo check-out rule below, which ignores locks and pins.
        return has(SCC_STATUS_CONTROLLED) && has(SCC_STATUS_OUTBYUSER) && !has(SCC_STATUS_LOCKED) &&
               !has(SCC_STATUS_PINNED);
    case SCC_COMMAND_UNCHECKOUT:
        return has(SCC_STATUS_CONTROLLED) && has(SCC_STATUS_OUTBYUSER);
    case SCC_COMMAND_ADD:
        return !has(SCC_STATUS_CONTROLLED);
    default:
        // The get command and the commands 5 to 10; no other reaches the list.
        return has(SCC_STATUS_CONTROLLED);
    }
}

// The repository list of the get command.
void AddRepositoryEntries(IKwScc& session, const CStrList& names, NameFlags& map) {
    // HEAD stands unless the remembered options supply another revision. The session keeps the
    // revision as state, so it is set before the listings below.
    CStr revision = "HEAD";
    CAdvancedGetOptions remembered;
    session.AddRef();
    if (RememberedOptionsQuestion(nullptr, &session, remembered))
        revision = remembered.Revision;
    CheckOperation(session.SetRevision(revision));
    CStrList entries;
    const bool recursive = CallerIsPlsqlDev != 0;
    if (!names.empty()) {
        // Names that are not folders are skipped, so a list made up only of files leaves entries
        // empty and leads to the project listing below.
        for (const CStr& name : names)
            if (IsExistingFolder(session, name))
                CheckOperation(session.PopulateList(name.c_str(), entries, true, recursive));
    } else {
        CStr project;
        session.GetProjectPath(project);
        CheckOperation(session.PopulateList(project.c_str(), entries, true, recursive));
    }
    if (entries.empty()) {
        CStr project;
        session.GetProjectPath(project);
        CheckOperation(session.PopulateList(project.c_str(), entries, CallerIsVisualBasic != 0, recursive));
    }
    for (const CStr& entry : entries) {
        // A trailing separator is the only mark of a folder: "src/" is dropped unless
        // PlsqlDevListRules is set, while "src/a.c" always goes in.
        bool folder = !entry.empty() && (entry.back() == '\\' || entry.back() == '/');
        if (folder && !PlsqlDevListRules)
            continue;
        // A provisional status. ScanFolders runs afterwards and overwrites it with the real flags
        // for each controlled file it finds on disk under an equal path.
        map[entry] = SCC_STATUS_CONTROLLED;
    }
}

// The controlled files of the folders of the environment's names.
void ScanFolders(IKwScc& session, LONG command, const CStrList& names, NameFlags& map) {
    // Several names often share a folder, and each folder is read once: after "/p/a.c" has brought
    // in "/p", the insert for "/p/b.c" reports a duplicate and the name is passed over.
    NameSet scanned;
    for (const CStr& name : names) {
        CStr folder = IsExistingFolder(session, name) ? name : CFilePath(name).GetFolder();
        if (!scanned.insert(folder).second)
            continue;
        WIN32_FIND_DATAA found;
        win::ScopedFind search(win::FindFirstFileA((folder + "/*.*").c_str(), &found));
        if (!search.valid())
            continue;
        do {
            // Subfolders are not descended into; this also drops the "." and ".." entries.
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
                continue;
            CStr path = folder + "/" + found.cFileName;
            // Brings the path to the "/" form before it is queried and used as a map key.
            path.Replace('\\', '/');
            LONG flags = 0;
            // One failed query abandons the whole list. SccPopulateList makes its callbacks only
            // after the scan, so the environment has received no partial list by then.
            if (!session.QueryInfo(path.c_str(), &flags, false))
                throw FrameFailure{};
            // Check-out offers every controlled file; check-in and undo check-out only the
            // environment's own files, which the rules of the next step decide.
            if ((command == SCC_COMMAND_GET || command == SCC_COMMAND_CHECKOUT) &&
                (flags & SCC_STATUS_CONTROLLED) != 0)
                map[path] = flags;
        } while (win::FindNextFileA(search.get(), &found));
    }
}

} // namespace

extern "C" {

SCC_EXPORT SCCRTN SccQueryInfo(LPVOID pvContext, LONG nFiles, LPCSTR* lpFileNames, LPLONG lpStatus) {
    return RunPlainFrame(kQueryInfo, pvContext, [&](IKwScc& session) {
        RequireResultArray(lpStatus, nFiles);
        for (LONG i = 0; i < nFiles; ++i)
            CheckOperation(session.QueryInfo(EnvironmentName(lpFileNames, i), &lpStatus[i], false));
        return SCC_OK;
    });
}

SCC_EXPORT SCCRTN SccQueryInfoEx(LPVOID pvContext, LONG nFiles, LPCSTR* lpFileNames, LPLONG lpStatus,
                                 QUERYINFOEXFUNC pfnCallback, LPVOID pvCallerData) {
    return RunPlainFrame(kQueryInfoEx, pvContext, [&](IKwScc& session) {
        RequireResultArray(lpStatus, nFiles);
        for (LONG i = 0; i < nFiles; ++i)
            CheckOperation(session.QueryInfo(EnvironmentName(lpFileNames, i), &lpStatus[i], true));
        // The status array is complete before the first callback, so a caller without a callback
        // still gets every status.
        if (pfnCallback == nullptr)
            return SCC_OK;
        // One record serves all files. Its pointers are valid only during the callback, because
        // the text they refer to is destroyed at the end of each pass.
        QueryInfoExRecord record;
        std::memset(&record, 0, sizeof record);
        record.dwSize = QUERYINFOEX_RECORD_SIZE;
        record.dwKind = QUERYINFOEX_KIND_STATUSTEXT;
        for (LONG i = 0; i < nFiles; ++i) {
            // Held for the callback's duration; no length limit is needed on this side.
            CStr text;
            CheckOperation(session.GetExtendedStatusText(lpFileNames[i], text));
            record.lpFileName = lpFileNames[i];
            record.lpExtendedStatus = text.c_str();
            // A zero from the callback stops the texts for the remaining files; the statuses
            // already written stay in place.
            if (pfnCallback(pvCallerData, &record) == 0)
                return SCC_I_OPERATIONCANCELED;
        }
        return SCC_OK;
    });
}

SCC_EXPORT SCCRTN SccDirQueryInfo(LPVOID pvContext, LONG nDirs, LPCSTR* lpDirNames, LPLONG lpStatus) {
    return RunPlainFrame(kDirQueryInfo, pvContext, [&](IKwScc& session) {
        RequireResultArray(lpStatus, nDirs);
        for (LONG i = 0; i < nDirs; ++i)
            CheckOperation(session.DirQueryInfo(EnvironmentName(lpDirNames, i), &lpStatus[i]));
        return SCC_OK;
    });
}

SCC_EXPORT SCCRTN SccGetEvents(LPVOID pvContext, LPSTR lpFileName, LPLONG lpStatus,
                               LPLONG pnEventsRemaining) {
    // Both outputs are 0 before anything else, also for a missing context.
    if (lpStatus != nullptr)
        *lpStatus = 0;
    if (pnEventsRemaining != nullptr)
        *pnEventsRemaining = 0;
    return RunPlainFrame(kGetEvents, pvContext, [&](IKwScc& session) {
        CStr path;
        LONG status = 0;
        LONG remaining = 0;
        // Without an event the call still succeeds: both counters keep their 0 and lpFileName is
        // not written at all, not even with a terminator.
        if (!session.GetNextEvent(path, &status, &remaining) || path.IsEmpty())
            return SCC_OK;
        // Paths reach the environment in "/" form. The buffer holds a full path of the
        // published size; a longer one is cut rather than written past its end.
        if (lpFileName != nullptr) {
            // With MAX_PATH at 260, a path of 300 characters is cut to 259 bytes and the
            // terminator lands at index 259, the last byte of the buffer.
            size_t length = std::min<size_t>(path.size(), MAX_PATH - 1);
            std::memcpy(lpFileName, path.c_str(), length);
            lpFileName[length] = '\0';
        }
        if (lpStatus != nullptr)
            *lpStatus = status;
        if (pnEventsRemaining != nullptr)
            *pnEventsRemaining = remaining;
        return SCC_OK;
    });
}

SCC_EXPORT SCCRTN SccQueryChanges(LPVOID pvContext, LONG nFiles, LPCSTR* lpFileNames,
                                  QUERYCHANGESFUNC pfnCallback, LPVOID pvCallerData) {
    return RunPlainFrame(kQueryChanges, pvContext, [&](IKwScc& session) {
        for (const CStr& name : NamesFromEnvironment(nFiles, lpFileNames)) {
            // Must outlive the callback, since the record only points into this string.
            CStr path = CFilePath(name).GetPath();
            QUERYCHANGESDATA record{};
            record.dwSize = sizeof record;
            record.lpFileName = path.c_str();
            record.lpLatestName = nullptr;
            // Queried even when there is no callback, so a failure still reaches the caller.
            CheckOperation(session.QueryChanges(path.c_str(), &record.dwChangeType));
            if (pfnCallback != nullptr)
                pfnCallback(pvCallerData, &record);
        }
        return SCC_OK;
    });
}

SCC_EXPORT SCCRTN SccEnumChangedFiles(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames,
                                      LONG* plStatus) {
    // Written by the first lambda and read by the second, both by reference, so the decision is
    // made once and holds for every file of this call.
    bool fakeStatus = false;
    return RunFullFrameLateTranslator(
        kEnumChangedFiles, pvContext, hWnd,
        [&](IKwScc& session) {
            ChangedFilesEnumerated = true;
            CStr value;
            session.GetOption("/SVN/FAKESTATUS", value);
            // Only the exact text "1" turns the option on. With it on and Ctrl held, the flip
            // below gives false and the real status is queried.
            fakeStatus = value == "1";
            // Ctrl held down turns the workaround the other way for this call.
            if (IsControlKeyDown())
                fakeStatus = !fakeStatus;
            return SCC_OK;
        },
        [&](IKwScc& session) {
            CStrList names = NamesFromEnvironment(nFiles, lpFileNames);
            if (plStatus == nullptr)
                return SCC_OK;
            for (size_t i = 0; i < names.size(); ++i) {
                // Reports the file as changed without asking the session.
                if (fakeStatus) {
                    plStatus[i] = 1;
                    continue;
                }
                CStr text;
                plStatus[i] =
                    session.GetFileStatus(CFilePath(names[i]).GetPath().c_str(), true, text) ? 1 : 0;
            }
            return SCC_OK;
        });
}

SCC_EXPORT SCCRTN SccPopulateList(LPVOID pvContext, LONG nCommand, LONG nFiles, LPCSTR* lpFileNames,
                                  POPLISTFUNC pfnPopulate, LPVOID pvCallerData, LPLONG lpStatus, LONG) {
    return RunPlainFrame(kPopulateList, pvContext, [&](IKwScc& session) {
        if (!IsKnownCommand(nCommand))
            return SCC_E_OPNOTSUPPORTED;
        LONG command = nCommand;
        // The answer is not used: being offline does not end the call here.
        session.IsOnline(true, CStr());
        // From here on the local command decides, not nCommand, so a history request under these
        // rules is listed exactly like a get.
        if (PlsqlDevListRules && command == SCC_COMMAND_HISTORY)
            command = SCC_COMMAND_GET;
        CStrList names = NamesFromEnvironment(nFiles, lpFileNames);
        NameFlags map;
        // Order matters: repository entries come first, the disk scan refines them, and the
        // environment's own names below have the last word.
        if (command == SCC_COMMAND_GET)
            AddRepositoryEntries(session, names, map);
        // The add command falls outside this range, so its map is filled only from the
        // environment's own names.
        if (command >= SCC_COMMAND_GET && command <= SCC_COMMAND_UNCHECKOUT)
            ScanFolders(session, command, names, map);
        if (lpStatus != nullptr) {
            for (size_t i = 0; i < names.size(); ++i) {
                CheckOperation(session.QueryInfo(names[i].c_str(), &lpStatus[i], false));
                // Erasing first removes a name that fails the rule. It also lets one that passes
                // be stored in the environment's own spelling, since assigning to an equal
                // existing key would keep the old spelling.
                map.erase(names[i]);
                if (KeepsForCommand(command, lpStatus[i]))
                    map[names[i]] = lpStatus[i];
            }
        }
        if (pfnPopulate == nullptr)
            return SCC_OK;
        // The environment already has these names, so only entries beyond them are announced as
        // additions.
        NameSet passed(names.begin(), names.end());
        for (const auto& [name, flags] : map) {
            if (passed.count(name) != 0)
                continue;
            // The callback takes a writable buffer, and the map's key must not be changed through
            // it.
            CStr copy = name;
            pfnPopulate(pvCallerData, TRUE, flags, copy.data());
        }
        // Without statuses the rule was never applied, so there is no ground for dropping a name.
        // Example for check-in: of two controlled files, the one checked out by the user stays
        // without a callback, and the other gets one with FALSE. Folders are never dropped.
        if (lpStatus != nullptr) {
            for (size_t i = 0; i < names.size(); ++i) {
                if (!IsExistingFolder(session, names[i]) && map.count(names[i]) == 0) {
                    CStr copy = names[i];
                    pfnPopulate(pvCallerData, FALSE, lpStatus[i], copy.data());
                }
            }
        }
        return SCC_OK;
    });
}

SCC_EXPORT SCCRTN SccPopulateDirList(LPVOID pvContext, LONG nDirs, LPCSTR* lpDirPaths,
                                     POPDIRLISTFUNC pfnPopulate, LPVOID pvCallerData, LONG dwFlags) {
    return RunPlainFrame(kPopulateDirList, pvContext, [&](IKwScc& session) {
        for (const CStr& folder : NamesFromEnvironment(nDirs, lpDirPaths)) {
            CStrList entries;
            // A listing that fails yields nothing for that folder.
            session.ListDirectory(folder.c_str(), entries, (dwFlags & SCC_PDL_RECURSIVE) != 0);
            if (pfnPopulate == nullptr)
                continue;
            CStr prefix = folder + "/";
            for (const CStr& entry : entries) {
                CStr name = prefix + entry;
                // Folders are passed whatever the flags say, files only on request. For folder
                // "/p", the entry "src/" becomes "/p/src" with TRUE, and "a.c" becomes "/p/a.c"
                // with FALSE.
                if (!entry.empty() && entry.back() == '/') {
                    name.pop_back();
                    pfnPopulate(pvCallerData, TRUE, name.c_str());
                } else if ((dwFlags & SCC_PDL_INCLUDEFILES) != 0) {
                    pfnPopulate(pvCallerData, FALSE, name.c_str());
                }
            }
        }
        return SCC_OK;
    });
}

} // extern "C"
