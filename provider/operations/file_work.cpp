/*
 * Carries out the small steps the file operations share: one string list paired with the session's
 * client, options read with defaults, lookups in the project's session cache, and helpers for
 * paths, texts and errors. A caller gathers paths in a ClientWork, passes its list to a client
 * call and clears it before the next batch. CheckVexor raises a failed call as a COM error, which
 * callers catch and hand to ClientFailed.
 */
#include "provider/operations/file_work.h"

#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/session/project_record.h"
#include "provider/session/vexor_calls.h"

ClientWork::ClientWork(IVexorClient* sessionClient) : Client(sessionClient) {
    if (!Client)
        com::_com_issue_error(E_POINTER);
    CheckVexor(List.CreateInstance(CLSID_VexorStringList));
}

void ClientWork::Add(const CStr& path) {
    CheckVexor(List->Add(ToBstr(path.c_str())));
    // Counted only once the list took the path. A path put into List directly would bypass Count,
    // and Empty() would then be wrong.
    ++Count;
}

void ClientWork::Clear() {
    CheckVexor(List->Clear());
    Count = 0;
}

CStr OptionText(IKwScc& session, const char* key, const char* fallback) {
    CStr value = fallback;
    session.GetOption(key, value);
    return value;
}

bool OptionOn(IKwScc& session, const char* key, const char* fallback) {
    return OptionText(session, key, fallback) == "1";
}

bool WithOpenCallCache(COrbelCvs& session, const std::function<void(CSessionCache& cache)>& work) {
    CStr url = session.GetProjectUrl();
    // Held from the lookup until work returns, so work runs entirely under the lock and must not
    // keep the cache reference afterwards.
    CLockHolder hold(ProviderLock);
    CSessionCache* cache = FindOpenCallCache(url);
    if (cache == nullptr)
        return false;
    work(*cache);
    return true;
}

void ForgetFolder(COrbelCvs& session, const CStr& folder) {
    WithOpenCallCache(session, [&](CSessionCache& cache) { cache.ForgetPath(folder); });
}

bool CachedStatusText(CSessionCache& cache, const CStr& folder, const CStr& name, CStr& text) {
    auto texts = cache.StatusTexts.find(NormalPath(folder));
    if (texts == cache.StatusTexts.end())
        return false;
    auto found = texts->second.find(name);
    if (found == texts->second.end())
        return false;
    text = found->second.Text;
    return true;
}

char StatusColumn(const CStr& text, size_t column) {
    return column < text.size() ? text[column] : ' ';
}

void WriteStatusLine(COrbelCvs& session, const char* text, const CStr& subject) {
    session.Output->WriteStatus((CStr(Tr(text)) + subject).c_str());
}

CStr JoinPath(const CStr& folder, const CStr& name) {
    CStr path = folder;
    path += "/";
    path += name;
    return path;
}

bool ClientFailed(const com::_com_error& error) {
    SetLastErrorText(VexorErrorText(error));
    return false;
}

CStr TakeText(BSTR raw) {
    // Passing false attaches the string without copying it, so held frees raw on return, after the
    // result has been built from it.
    com::_bstr_t held(raw, false);
    return FromBstr(raw);
}

IVexorStringListPtr OneTextList(const CStr& text) {
    IVexorStringListPtr list;
    CheckVexor(list.CreateInstance(CLSID_VexorStringList));
    CheckVexor(list->Add(ToBstr(text.c_str())));
    return list;
}

bool CommitMessageFor(COrbelCvs& session, const char* comment, CStr& message) {
    message = comment != nullptr ? comment : "";
    if (session.GetCommitMessage(message))
        return true;
    SetLastErrorText(Tr("Operation canceled"));
    return false;
}
