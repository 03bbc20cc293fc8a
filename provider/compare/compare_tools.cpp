// IKwScc::CompareFiles and IKwScc::ViewFile: files shown in the built-in editor or in the program
// a person configured.
#include "provider/compare/tool_commands.h"
#include "provider/compare/tool_process.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"

bool COrbelCvs::CompareFiles(const char* first, const char* second, const char* ancestor, int kind,
                             const char* firstRevision, const char* secondRevision,
                             const char* ancestorRevision) {
    std::vector<std::string> argv;
    if (kind == 0) {
        // The built-in editor compares the first two files only.
        const std::string editor = BuiltInEditorPath();
        if (editor.empty())
            return false;
        argv = {editor, CStr(first).c_str(), CStr(second).c_str()};
    } else if (kind == 1) {
        // Only this branch uses the ancestor and the three revisions; CompareToolArguments
        // receives them together with the program and its template.
        const CompareRequest request{first,         second,         ancestor,
                                     firstRevision, secondRevision, ancestorRevision};
        // An ancestor of "/" stands for no ancestor: the comparison is then two-way, and its
        // template is read from its own option, while the program in "/DIFF/DIFFEXE" serves both
        // forms.
        const bool twoWay = request.Ancestor == "/";
        // The templates the options offer first, for a program configured without them.
        CStr parameters = twoWay ? "%first %second" : "%first %second %ancestor";
        GetOption(twoWay ? "/DIFF/DIFF2PARAM" : "/DIFF/DIFF3PARAM", parameters);
        CStr program;
        GetOption("/DIFF/DIFFEXE", program);
        argv = CompareToolArguments(program, parameters, request);
    } else {
        SetLastErrorText(Tr("Unknown compare tool"));
        return false;
    }
    return RunTool(*this, argv, false);
}

bool COrbelCvs::ViewFile(const char* path, int kind) {
    std::string program;
    if (kind == 0) {
        program = BuiltInEditorPath();
        if (program.empty())
            return false;
    } else if (kind == 1) {
        CStr viewer;
        GetOption("/DIFF/VIEWEXE", viewer);
        program = viewer.c_str();
        // The program becomes a single argv element, so quotes around a path with blanks would
        // count as part of its name: "/opt/my view" in quotes becomes /opt/my view. The size test
        // keeps a lone quote, which is both front and back, from being taken for a pair.
        if (program.size() >= 2 && program.front() == '"' && program.back() == '"')
            program = program.substr(1, program.size() - 2);
    } else {
        SetLastErrorText(Tr("Unknown view tool"));
        return false;
    }
    return RunTool(*this, {program, CStr(path).c_str()}, false);
}
