// A server-side copy of one repository item to a new URL in one commit, as tags and branches are
// made.
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/operations/file_work.h"
#include "provider/session/vexor_calls.h"

// Copies one repository item to another URL through the client's Copy call. The log message is
// settled first: GetCommitMessage may replace the given text, and when it returns false the copy
// is not started. Null arguments become empty strings. Source and destination travel in separate
// lists, and a client error raised on the way is turned into the return value by ClientFailed.
bool COrbelCvs::CopyFiles(const char* source, const char* revision, const char* destination,
                          const char* message) {
    CStr text = message != nullptr ? message : "";
    if (!GetCommitMessage(text)) {
        SetLastErrorText(Tr("Operation canceled"));
        return false;
    }
    const CStr from = source != nullptr ? source : "";
    const CStr to = destination != nullptr ? destination : "";
    Output->WriteStatus((CStr(Tr("Copying files: from ")) + from + Tr(" to ") + to).c_str());
    try {
        ClientWork work(Client);
        IVexorStringListPtr destinations = OneTextList(to);
        work.Add(from);
        CheckVexor(work->Copy(work.List, destinations, ToBstr(text.c_str()),
                              ToBstr(revision != nullptr ? revision : "")));
        work.Clear();
        CheckVexor(destinations->Clear());
    } catch (const com::_com_error& error) {
        return ClientFailed(error);
    }
    return true;
}
