/*
 * Builds the argument vector for an outside compare or conflict tool from the configured program,
 * the parameter template and the paths and revisions of the request. Both builders list the
 * placeholders with their values, have the template filled and put the program in front, except
 * that a conflict program holding "%" is itself the template. Nothing is started here, and an
 * empty program still gives a vector, with an empty first element.
 */
#include "provider/compare/tool_commands.h"

#include "platform/win/cmdline.h"

namespace {

// A program path as stored: surrounding double quotes are not part of it.
std::string Unquoted(const CStr& program) {
    std::string text = program.c_str();
    // The size test keeps front and back off an empty text and leaves a lone quote as it is, since
    // that one character would count as both ends.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

std::vector<std::string> WithProgram(std::string program, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{std::move(program)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

} // namespace

CStr CompareFileName(const CStr& first, const CStr& firstRevision) {
    const int slash = first.ReverseFind('/');
    CStr name = slash >= 0 ? first.Mid(slash + 1) : first;
    // The prefix is cut by length: with revision "12", "12_a.txt" loses 3 characters and gives
    // "a.txt", and a name of 3 characters or fewer gives an empty text.
    if (!firstRevision.IsEmpty() && firstRevision != "LOCAL") {
        const int prefix = firstRevision.GetLength() + 1;
        name = name.GetLength() > prefix ? name.Mid(prefix) : CStr();
    }
    return name;
}

std::vector<std::string> CompareToolArguments(const CStr& program, const CStr& parameters,
                                              const CompareRequest& request) {
    const win::Placeholders placeholders{
        {"%file_name", CompareFileName(request.First, request.FirstRevision).c_str()},
        {"%first_rev", request.FirstRevision.c_str()},
        {"%second_rev", request.SecondRevision.c_str()},
        {"%ancestor_rev", request.AncestorRevision.c_str()},
        {"%1", request.First.c_str()},
        {"%first", request.First.c_str()},
        {"%2", request.Second.c_str()},
        {"%second", request.Second.c_str()},
        {"%3", request.Ancestor.c_str()},
        {"%ancestor", request.Ancestor.c_str()},
    };
    return WithProgram(Unquoted(program), win::FillCommandTemplate(parameters.c_str(), placeholders, false));
}

std::vector<std::string> ConflictToolArguments(const CStr& program, const CStr& parameters,
                                               const ConflictRequest& request) {
    // The empty revision means that no prefix is cut, so the merged file keeps its whole name
    // after the last "/".
    const CStr name = CompareFileName(request.Merged, CStr());
    const win::Placeholders placeholders{
        {"%file_name", name.c_str()},
        {"%base_rev", request.BaseRevision.c_str()},
        {"%theirs_rev", request.RepositoryRevision.c_str()},
        {"%base", request.Base.c_str()},
        {"%mine", request.Working.c_str()},
        {"%merged", request.Merged.c_str()},
        {"%theirs", request.Repository.c_str()},
    };
    // This path returns early, so parameters is not read and the two default files below are not
    // added.
    if (program.Find('%') >= 0)
        return win::FillCommandTemplate(program.c_str(), placeholders, true);

    // A program given in quotes may carry arguments of its own after them; a bare one is a path.
    std::vector<std::string> argv = program.GetLength() > 0 && program.GetAt(0) == '"'
                                        ? win::SplitCommandLine(program.c_str())
                                        : std::vector<std::string>{program.c_str()};
    const std::vector<std::string> rest = win::FillCommandTemplate(parameters.c_str(), placeholders, false);
    argv.insert(argv.end(), rest.begin(), rest.end());
    // The program is known to hold no "%" here. Parameters of "-u" therefore give the program,
    // "-u", the merged file and the repository version, in that order.
    if (parameters.Find('%') < 0) {
        argv.emplace_back(request.Merged.c_str());
        argv.emplace_back(request.Repository.c_str());
    }
    return argv;
}

CStr ConflictFileRevision(const CStr& path) {
    const int slash = path.ReverseFind('/');
    const CStr name = slash >= 0 ? path.Mid(slash + 1) : path;
    // The dot is looked for in the name alone, so one in a folder name does not count. In
    // "a.txt.r12" it is at 5 and the text from 7 on is "12"; for "a." the start would be 3, past
    // the length of 2, and the result is empty.
    const int dot = name.ReverseFind('.');
    if (dot < 0)
        return name.GetLength() > 1 ? name.Mid(1) : CStr();
    return dot + 2 <= name.GetLength() ? name.Mid(dot + 2) : CStr();
}
