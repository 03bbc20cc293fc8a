/*
 * Trims, pads and rewrites history texts in three functions that share no state; only FollowCopies
 * changes an argument.
 */
#include "provider/operations/history_text.h"

#include <cstdio>

CStr HistoryDate(const CStr& date) {
    const size_t bracket = date.find('(');
    if (bracket == CStr::npos)
        return date;
    size_t end = bracket;
    while (end > 0 && date[end - 1] == ' ')
        --end;
    return end == 0 ? date : CStr(date.substr(0, end));
}

CStr AnnotatedLine(long revision, const CStr& author, const CStr& text) {
    CStr line;
    if (revision < 0) {
        // The placeholders fill their columns, so every line's text starts at the same place.
        line = "      - ";
    } else {
        char number[32];
        // Seven characters and a blank make 8, the width of the placeholder above: revision 42
        // gives five blanks, "42" and a blank.
        std::snprintf(number, sizeof number, "%7ld ", revision);
        line = number;
    }
    if (author.IsEmpty()) {
        line += "          - ";
    } else {
        line += author;
        // The sizes are unsigned, so without this test a longer author would make the subtraction
        // wrap to a huge padding.
        if (author.size() < 11)
            line.append(11 - author.size(), ' ');
        line += ' ';
    }
    line += text;
    line += '\r';
    return line;
}

bool FollowCopies(CStr& repositoryPath, const std::vector<CChangedPath>& changedPaths) {
    for (const CChangedPath& changed : changedPaths) {
        if (changed.CopyFromPath.IsEmpty() || changed.Path.IsEmpty())
            continue;
        const CStr& from = changed.Path;
        if (repositoryPath.compare(0, from.size(), from) != 0)
            continue;
        // "/trunk" covers "/trunk" and "/trunk/a.c", never "/trunk2/a.c".
        if (repositoryPath.size() > from.size() && repositoryPath[from.size()] != '/' && from.back() != '/')
            continue;
        // With "/trunk" copied from "/branches/b", "/trunk/a.c" becomes "/branches/b/a.c".
        // Returning at once keeps later entries from rewriting the new path.
        repositoryPath = changed.CopyFromPath + repositoryPath.substr(from.size());
        return true;
    }
    return false;
}
