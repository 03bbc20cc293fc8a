#include "provider/session/status_columns.h"

CStr MakeStatusText(const CStr& clientText, LONG kind, CStr& extended) {
    extended = clientText.size() > 8 ? clientText.Mid(8) : CStr();
    CStr text = clientText.Left(8);
    text.resize(8, '\0');
    char remote = ' ';
    switch (kind) {
    case 4:
        remote = 'A';
        break;
    case 6:
        remote = 'D';
        break;
    case 7:
        remote = 'R';
        break;
    case 8:
        remote = 'M';
        break;
    default:
        break;
    }
    text.push_back(remote);
    return text;
}

FileStatus MakeFileStatus(const CStr& clientText, LONG kind, int64_t revision) {
    FileStatus status;
    status.Text = MakeStatusText(clientText, kind, status.Extended);
    status.Revision = revision;
    return status;
}
