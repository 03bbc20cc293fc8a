// What the operations on files share: the session's client held for one call with its one string
// list, settings read with their defaults, and the project's session cache of the open call.
#pragma once

#include "components/vexor/vexor.h"
#include "provider/core/cstr.h"
#include "provider/core/orbel_cvs.h"
#include "provider/session/session_cache.h"

#include <functional>

// The session's client, counted for the call, and one string list made for the whole call.
// Construction fails with the COM error of a missing client or list.
class ClientWork {
public:
    explicit ClientWork(IVexorClient* sessionClient);
    IVexorClient* operator->() const { return Client.GetInterfacePtr(); }
    IVexorClientPtr Client;
    IVexorStringListPtr List;
    void Add(const CStr& path);
    void Clear();
    bool Empty() const { return Count == 0; }

private:
    int Count = 0;
};

// A setting with its default.
CStr OptionText(IKwScc& session, const char* key, const char* fallback);
// A setting that counts as on only when it is exactly "1".
bool OptionOn(IKwScc& session, const char* key, const char* fallback);

// Runs work on the project's session cache under ProviderLock, when the project has a record with
// a cache and an open call; false (nothing run) otherwise.
bool WithOpenCallCache(COrbelCvs& session, const std::function<void(CSessionCache& cache)>& work);
// The cache forgets the folder (when there is a cache to forget it).
void ForgetFolder(COrbelCvs& session, const CStr& folder);
// A file's 9-column status text in the cache; false when the cache has none for it.
bool CachedStatusText(CSessionCache& cache, const CStr& folder, const CStr& name, CStr& text);
// Column `column` of a status text, blank past its end.
char StatusColumn(const CStr& text, size_t column);
// A status line: the translated text followed directly by the folder or path it is about.
void WriteStatusLine(COrbelCvs& session, const char* text, const CStr& subject);
// folder "/" name.
CStr JoinPath(const CStr& folder, const CStr& name);
// The client's failure as LastErrorText; false, for `return ClientFailed(error);`.
bool ClientFailed(const com::_com_error& error);

// Runs call with a counted reference to the session's client, held for the call's length; a
// failure of the client becomes LastErrorText and false.
template <class Call> bool WithClient(IVexorClient* session, Call&& call) {
    try {
        IVexorClientPtr client(session);
        if (!client)
            com::_com_issue_error(E_POINTER);
        call(client);
        return true;
    } catch (const com::_com_error& error) {
        return ClientFailed(error);
    }
}

// Takes ownership of a BSTR the client handed out and gives its text.
CStr TakeText(BSTR raw);

// A string list of the client's holding one text.
IVexorStringListPtr OneTextList(const CStr& text);

// The log message of a commit from the environment's comment (none: empty); false, with
// "Operation canceled" as LastErrorText, when the person cancelled.
bool CommitMessageFor(COrbelCvs& session, const char* comment, CStr& message);
