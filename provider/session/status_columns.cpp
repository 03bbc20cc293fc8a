/*
 * Builds the status text at a fixed width, so that its readers can index columns without checking
 * the length.
 */
#include "provider/session/status_columns.h"

CStr MakeStatusText(std::string_view clientText, LONG kind, CStr& extended) {
    extended = clientText.size() > 8 ? CStr(clientText.substr(8)) : CStr();
    CStr text(clientText.substr(0, 8));
    // A client text of three characters gains five zero bytes, which puts the remote change at
    // index 8 whatever the input.
    text.resize(8, '\0');
    text.push_back(RemoteChangeColumn(kind));
    return text;
}

FileStatus MakeFileStatus(std::string_view clientText, LONG kind, int64_t revision) {
    FileStatus status;
    status.Text = MakeStatusText(clientText, kind, status.Extended);
    status.Revision = revision;
    return status;
}

char RemoteChangeColumn(LONG kind) {
    switch (kind) {
    case 4:
        return 'A';
    case 6:
        return 'D';
    case 7:
        return 'R';
    case 8:
        return 'M';
    default:
        return ' ';
    }
}

void MarkGoneFromRepository(FileStatus& status) {
    // Needs a Text of nine characters, as MakeStatusText builds it.
    status.Text[7] = '*';
    status.Text[8] = RemoteChangeColumn(6);
}
