// IKwScc::ResolveConflict, COrbelCvs::ListConflictedFiles and COrbelCvs::ResolveUpdateConflicts:
// a conflicted file turned into its working side, and the conflict tool started on it. A file no
// tool ran on (none could be started, or it left the file untouched) keeps its markers.
#include "provider/core/message_box.h"
#include "platform/win/files.h"
#include "provider/compare/captured_tools.h"
#include "provider/compare/conflict_markers.h"
#include "provider/compare/tool_commands.h"
#include "provider/compare/tool_process.h"
#include "provider/core/filepath.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/session/vexor_calls.h"

#include <cstdlib>

namespace {

// "/DIFF/CONFTOOL" as a number: leading decimal digits, anything else 0; 2 is the same as 1.
int ConflictToolKind(IKwScc& session) {
    CStr text = "0";
    session.GetOption("/DIFF/CONFTOOL", text);
    const int kind = static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
    return kind == 2 ? 1 : kind;
}

void WriteInfo(IKwSccOut* output, const char* text) {
    if (output != nullptr)
        output->WriteInfo(text);
}

// The three files beside the conflicted one.
void AskConflictFiles(IVexorClient* raw, const CStr& merged, ConflictRequest& request) {
    IVexorClientPtr client(raw);
    if (!client)
        com::_com_issue_error(E_POINTER);
    IVexorClient3Ptr third;
    if (FAILED(client->QueryInterface(IVexorClient3::ComInterfaceId, reinterpret_cast<void**>(&third))) ||
        !third)
        com::_com_issue_error(E_NOINTERFACE);
    com::_bstr_t base;
    com::_bstr_t repository;
    com::_bstr_t working;
    CheckVexor(third->ConflictFiles(ToBstr(merged.c_str()), base.GetAddress(), repository.GetAddress(),
                                    working.GetAddress()));
    const CStr folder = CFilePath(merged).GetFolder() + "/";
    request.Merged = merged;
    request.Base = folder + CStr(base.str());
    request.Repository = folder + CStr(repository.str());
    request.Working = folder + CStr(working.str());
    request.BaseRevision = ConflictFileRevision(request.Base);
    request.RepositoryRevision = ConflictFileRevision(request.Repository);
}

// The conflicted file as it was before it was turned into its working side: when no tool gets to
// run on it, it goes back, so its conflict markers still show both sides and nothing of the
// repository's change is lost without the person ever seeing it.
class ConflictFileSnapshot {
public:
    explicit ConflictFileSnapshot(const CStr& path) : Path(path), Taken(ReadWholeFile(path, Content)) {}
    void PutBack() const {
        if (Taken && !ReplaceFileContent(Path, Content)) {
            CStr text;
            text.Format(Tr("Cannot write the file %s"), Path.c_str());
            SetLastErrorText(GetLastErrorText() + "\r\n" + text);
        }
    }

private:
    std::string Path;
    std::string Content;
    bool Taken = false;
};

// Runs the conflict tool and waits for it. A tool that leaves the file it was given exactly as it
// was prepared resolved nothing, however it ended: one that failed (could not open its window, say)
// or one that handed the file to an editor already running and returned at once. That counts as
// not run, with the reason in LastErrorText, so the incoming side is not lost. A tool that changed
// the file counts as run, however it ended.
bool RunConflictTool(IKwScc& session, const std::vector<std::string>& argv, const CStr& merged) {
    std::string prepared;
    const bool known = ReadWholeFile(merged, prepared);
    DWORD exitCode = 0;
    if (!RunTool(session, argv, true, &exitCode))
        return false;
    std::string after;
    if (!known || !ReadWholeFile(merged, after) || after != prepared)
        return true;
    CStr text;
    if (exitCode == 0)
        text.Format(Tr("The conflict tool \"%s\" ended without changing %s; the conflict is kept."),
                    argv.front().c_str(), merged.c_str());
    else
        text.Format(Tr("The conflict tool \"%s\" failed (exit code %u) and left %s unchanged."),
                    argv.front().c_str(), static_cast<unsigned>(exitCode), merged.c_str());
    SetLastErrorText(text);
    return false;
}

// The resolution of one file; noToolRan tells the launching caller that the file was left in
// conflict as it was, with the reason written to the output window.
bool ResolveConflictFile(COrbelCvs& session, const char* path, bool launch, bool& noToolRan) {
    noToolRan = false;
    IKwSccOut* output = session.Output.get();
    if (!launch) {
        WriteInfo(output, Tr("Launching conflict editor for :"));
        WriteInfo(output, path);
    }
    // Nothing ran: with launching on, the file keeps its markers and the person hears why.
    auto leftInConflict = [&](const ConflictFileSnapshot* snapshot) {
        if (!launch)
            return false;
        if (snapshot != nullptr)
            snapshot->PutBack();
        noToolRan = true;
        if (output != nullptr)
            output->WriteError(GetLastErrorText().c_str());
        return false;
    };
    const int kind = ConflictToolKind(session);
    ConflictRequest request;
    try {
        AskConflictFiles(session.Client, CFilePath(path).GetPath(), request);
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        return leftInConflict(nullptr);
    }
    const ConflictFileSnapshot snapshot(request.Merged);
    // The file keeps its working side; the other side is not needed here.
    SplitConflictFile(request.Merged.c_str(), nullptr);

    bool same = false;
    if (!session.QuickDiff(request.Merged.c_str(), request.Repository.c_str(), &same))
        return leftInConflict(&snapshot);
    if (same) {
        if (!launch)
            WriteInfo(output, Tr("No real difference detected, skipping..."));
        return false;
    }
    if (!launch)
        return true;

    if (kind == 0) {
        const std::string editor = BuiltInEditorPath();
        if (editor.empty() ||
            !RunConflictTool(session, {editor, request.Merged.c_str(), request.Repository.c_str()},
                             request.Merged))
            return leftInConflict(&snapshot);
        return true;
    }
    if (kind != 1) {
        SetLastErrorText(Tr("Unknown compare tool"));
        return leftInConflict(&snapshot);
    }

    CStr program;
    session.GetOption("/DIFF/CONFEXE", program);
    CStr parameters;
    if (program.Find('%') < 0)
        session.GetOption("/DIFF/CONFPARAM", parameters);
    CStr markers = "0";
    session.GetOption("/DIFF/CE_SUPPORTS_CM", markers);
    if (markers == "1")
        RebuildConflictMarkers(request.Base.c_str(), request.Merged.c_str(), request.Repository.c_str());
    if (!RunConflictTool(session, ConflictToolArguments(program, parameters, request), request.Merged))
        return leftInConflict(&snapshot);
    // Conflicts the program left: the working side stays, the other goes to the repository version.
    if (!SplitConflictFile(request.Merged.c_str(), request.Repository.c_str())) {
        CStr text;
        text.Format(Tr("Cannot write the file %s"), request.Merged.c_str());
        SetLastErrorText(text);
        return false;
    }
    win::CopyFileA(request.Merged.c_str(), request.Working.c_str(), FALSE);
    return true;
}

} // namespace

bool COrbelCvs::ResolveConflict(const char* path, bool launch) {
    bool noToolRan = false;
    return ResolveConflictFile(*this, path, launch, noToolRan);
}

bool COrbelCvs::LaunchConflictTool(const char* path, bool& noToolRan) {
    return ResolveConflictFile(*this, path, true, noToolRan);
}

bool COrbelCvs::ListConflictedFiles(const CStr& path, bool recursive, CStrList& out) {
    out.clear();
    try {
        IVexorClientPtr client(Client);
        if (!client)
            com::_com_issue_error(E_POINTER);
        IVexorStatus* rawStatus = nullptr;
        CheckVexor(client->Status(ToBstr(path.c_str()), recursive ? VARIANT_TRUE : VARIANT_FALSE, ToBstr(""),
                                  VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE, VARIANT_FALSE, &rawStatus));
        IVexorStatusPtr status(rawStatus, false);
        for (const auto& [item, text] : StatusTextsInOrder(status))
            if (text.GetLength() > 0 && text.GetAt(0) == 'C')
                out.push_back(item);
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        return false;
    }
    return true;
}

bool COrbelCvs::ResolveUpdateConflicts(const CStr& path, bool recursive) {
    CStr launch = "1";
    GetOption("/SVN/LAUNCHCONFLICT", launch);
    if (launch != "1")
        return true;
    CStrList conflicted;
    if (!ListConflictedFiles(path, recursive, conflicted))
        return false;
    if (conflicted.empty())
        return true;

    CStr question = Tr("SVN reports that some files (listed below) marked as conflicted:\n");
    question += "\n";
    for (const CStr& file : conflicted)
        question += file + "\n";
    question += "\n";
    question +=
        Tr("Do you want to resolve the conflicts?\n\nNote, selecting 'no' you can resolve the conflict "
           "later.");
    int pressed = 0;
    MessageBox(question.c_str(), Tr("Question"), MB_YESNOCANCEL | MB_ICONQUESTION, &pressed);
    if (pressed == IDCANCEL) {
        SetLastErrorText(Tr("Operation canceled by user"));
        return false;
    }
    if (pressed != IDYES)
        return true;

    try {
        IVexorClientPtr client(Client);
        if (!client)
            com::_com_issue_error(E_POINTER);
        IVexorStringListPtr list;
        CheckVexor(list.CreateInstance(CLSID_VexorStringList));
        for (const CStr& file : conflicted) {
            bool noToolRan = false;
            LaunchConflictTool(file.c_str(), noToolRan);
            // No tool ran: the file is still in conflict, with nothing for the person to confirm.
            if (noToolRan)
                continue;
            MessageBox(Tr("Are you sure that conflict resolved?"), Tr("Question"),
                       MB_YESNOCANCEL | MB_ICONQUESTION, &pressed);
            if (pressed == IDCANCEL) {
                SetLastErrorText(Tr("Operation canceled by user"));
                return false;
            }
            if (pressed != IDYES)
                continue;
            CheckVexor(list->Add(ToBstr(file.c_str())));
            CheckVexor(client->Resolved(list, VARIANT_FALSE));
            CheckVexor(list->Clear());
        }
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        return false;
    }
    return true;
}
