/* What the fake provider answers (see fake_provider.h). The exports themselves are generated: each
 * records its call and then calls FakeAnswer_<name> when this file has one, else answers
 * FakeResult(<name>, SCC_OK) (the test exports 1). FakeLog_<name>, when present, writes the call's log
 * arguments in place of the generated ones. */
#include "fake_answers.h"
#include "fake_line.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Handed out by pointer in FakeAnswer_SccAddFromScc, so the caller must not free it; the count of
   2 given there has to match this array. */
static const char* const g_fromScc[] = {"/recorded/from-scc/a.c", "/recorded/from-scc/b.c"};

/* The message callback of the last project opened with SCC_OK, one for the whole process whatever
   the context. A failed open leaves the earlier one in place; closing clears it. */
static LPTEXTOUTPROC g_textOut;

/* Lets a test choose an answer through the file name: the number after the last '#' is read in
   base 0, so "a.c#16" and "a.c#0x10" both give 16 and "a.c#020" does too. A '#' with no number
   after it gives 0, not the fallback. */
static LONG NumberOf(const char* name, LONG fallback) {
    const char* mark = name != NULL ? strrchr(name, '#') : NULL;
    if (mark == NULL)
        return fallback;
    return (LONG)strtoll(mark + 1, NULL, 0);
}

static LONG StatusOf(const char* name) {
    return NumberOf(name, SCC_STATUS_CONTROLLED);
}

/* A NULL buffer means the caller does not want the text. Nothing limits the length, so any other
   buffer must have room for the text and its terminator. */
static void Copy(char* buffer, const char* text) {
    if (buffer != NULL)
        strcpy(buffer, text);
}

/* Without a callback the answer is SCC_MSG_RTN_OK, so the loops that ask about cancelling run to
   their end. For the background messages, text is really a pointer to a record, chosen by type. */
static LONG Say(const char* text, LONG type) {
    return g_textOut != NULL ? g_textOut((LPSTR)text, type) : SCC_MSG_RTN_OK;
}

/* ---- housekeeping ------------------------------------------------------------------------------------ */

LONG FakeAnswer_SccGetVersion(void) {
    return FakeResult("SccGetVersion", SCC_VER_NUM);
}

/* The name, capabilities, label and lengths are filled in even when the configured result is an
   error; only the context depends on it and becomes NULL then. */
SCCRTN FakeAnswer_SccInitialize(LPVOID* context, HWND window, LPCSTR caller, LPSTR name, LPLONG caps,
                                LPSTR label, LPLONG checkoutCommentLen, LPLONG commentLen) {
    LONG result = FakeResult("SccInitialize", SCC_OK);
    if (context != NULL)
        *context = IS_SCC_ERROR(result) ? NULL : (LPVOID)FakeContext;
    Copy(name, FAKE_SCC_NAME);
    if (caps != NULL)
        *caps = FAKE_CAPS;
    Copy(label, FAKE_AUX_LABEL);
    if (checkoutCommentLen != NULL)
        *checkoutCommentLen = FAKE_CHECKOUT_COMMENT_LEN;
    if (commentLen != NULL)
        *commentLen = FAKE_COMMENT_LEN;
    return result;
}

/* A result other than SCC_OK returns before any buffer or the callback is touched. user and aux
   are both input and output: text already in them is kept, and empty ones must have room for the
   defaults. */
SCCRTN FakeAnswer_SccOpenProject(LPVOID context, HWND window, LPSTR user, LPCSTR project, LPCSTR local,
                                 LPSTR aux, LPCSTR comment, LPTEXTOUTPROC textOut, LONG flags) {
    LONG result = FakeResult("SccOpenProject", SCC_OK);
    if (result != SCC_OK)
        return result;
    /* An empty binding is filled in, as a provider does after its connect dialog. */
    if (aux != NULL && aux[0] == '\0')
        strcpy(aux, "file:///recorded|user:rec|rev:7");
    if (user != NULL && user[0] == '\0')
        strcpy(user, "rec");
    /* Stored before the first Say, so that the new project's callback receives this message. */
    g_textOut = textOut;
    Say("project opened", SCC_MSG_STATUS);
    return result;
}

/* The callback is dropped whatever result is configured, so later calls to Say reach nobody. */
SCCRTN FakeAnswer_SccCloseProject(LPVOID context) {
    g_textOut = NULL;
    return FakeResult("SccCloseProject", SCC_OK);
}

SCCRTN FakeAnswer_SccGetCommandOptions(LPVOID context, HWND window, LONG command,
                                       LPCMDOPTS* options) {
    if (options != NULL)
        *options = (LPCMDOPTS)FakeOptions;
    return FakeResult("SccGetCommandOptions", SCC_OK);
}

/* ---- file operations --------------------------------------------------------------------------------- */

SCCRTN FakeAnswer_SccAddFromScc(LPVOID context, HWND window, LPLONG count, LPCSTR** names) {
    if (count != NULL)
        *count = 2;
    if (names != NULL)
        *names = (LPCSTR*)g_fromScc;
    return FakeResult("SccAddFromScc", SCC_OK);
}

/* The results alternate from TRUE: three files give TRUE, FALSE, TRUE. The count n comes from the
   caller, and results must hold that many entries. */
SCCRTN FakeAnswer_SccAddFilesFromSCC(LPVOID context, HWND window, LPSTR user, LPSTR aux, LONG n,
                                     LPCSTR* names, LPCSTR destination, LPCSTR comment, LPBOOL results) {
    for (LONG i = 0; results != NULL && i < n; ++i)
        results[i] = i % 2 == 0 ? TRUE : FALSE;
    Copy(user, "added-by");
    return FakeResult("SccAddFilesFromSCC", SCC_OK);
}

/* Sends a fixed order of messages: start, then a text and a cancel question for each file, then a
   warning, an error, a status and the stop. An error configured as the result does not shorten
   this; it is just returned at the end. */
SCCRTN FakeAnswer_SccGet(LPVOID context, HWND window, LONG n, LPCSTR* names, LONG flags, LPCMDOPTS options) {
    LONG result = FakeResult("SccGet", SCC_OK);
    Say(NULL, SCC_MSG_STARTCANCEL);
    for (LONG i = 0; i < n; ++i) {
        char text[600];
        /* A name longer than 595 characters is cut: "get " takes 4 of the 600 bytes and the
           terminator 1. */
        snprintf(text, sizeof text, "get %s", names[i]);
        Say(text, SCC_MSG_INFO);
        /* Cancelling still sends the stop message, so each start has its stop, and the cancel code
           replaces the configured result. */
        if (Say(NULL, SCC_MSG_DOCANCEL) == SCC_MSG_RTN_CANCEL) {
            Say(NULL, SCC_MSG_STOPCANCEL);
            return SCC_I_OPERATIONCANCELED;
        }
    }
    Say("a warning", SCC_MSG_WARNING);
    Say("an error", SCC_MSG_ERROR);
    Say("a status", SCC_MSG_STATUS);
    Say(NULL, SCC_MSG_STOPCANCEL);
    return result;
}

/* For two files the callback is called seven times: before, cancel question and after for each,
   then the closing message. A cancel leaves its file with a "before" but no "after" and skips the
   closing message. The records live on this function's stack, so the callback may use them only
   during the call. */
SCCRTN FakeAnswer_SccBackgroundGet(LPVOID context, LONG n, LPCSTR* names, LONG flags, LONG id) {
    for (LONG i = 0; i < n; ++i) {
        SccMsgDataOnBeforeGetFile before = {(DWORD)id, names[i]};
        Say((const char*)&before, SCC_MSG_BACKGROUND_ON_BEFORE_GET_FILE);
        SccMsgDataIsCancelled asked = {(DWORD)id};
        if (Say((const char*)&asked, SCC_MSG_BACKGROUND_IS_CANCELLED) == SCC_MSG_RTN_CANCEL)
            return SCC_I_OPERATIONCANCELED;
        SccMsgDataOnAfterGetFile after = {(DWORD)id, names[i], SCC_OK};
        Say((const char*)&after, SCC_MSG_BACKGROUND_ON_AFTER_GET_FILE);
    }
    SccMsgDataOnMessage message = {(DWORD)id, "background get done", FALSE};
    Say((const char*)&message, SCC_MSG_BACKGROUND_ON_MESSAGE);
    return FakeResult("SccBackgroundGet", SCC_OK);
}

/* ---- status ------------------------------------------------------------------------------------------ */

SCCRTN FakeAnswer_SccQueryInfo(LPVOID context, LONG n, LPCSTR* names, LPLONG status) {
    for (LONG i = 0; status != NULL && i < n; ++i)
        status[i] = StatusOf(names[i]);
    return FakeResult("SccQueryInfo", SCC_OK);
}

/* Works in two passes: all statuses are written before the first callback, so they are complete
   even when a callback returns 0 and cancels. One record and a local text are reused for each
   name, so the callback must copy what it keeps. */
SCCRTN FakeAnswer_SccQueryInfoEx(LPVOID context, LONG n, LPCSTR* names, LPLONG status,
                                 QUERYINFOEXFUNC callback, LPVOID data) {
    for (LONG i = 0; status != NULL && i < n; ++i)
        status[i] = StatusOf(names[i]);
    QueryInfoExRecord record;
    memset(&record, 0, sizeof record);
    record.dwSize = QUERYINFOEX_RECORD_SIZE;
    record.dwKind = QUERYINFOEX_KIND_STATUSTEXT;
    for (LONG i = 0; callback != NULL && i < n; ++i) {
        char text[600];
        snprintf(text, sizeof text, "ext:%s", names[i]);
        record.lpFileName = names[i];
        record.lpExtendedStatus = text;
        if (callback(data, &record) == 0)
            return SCC_I_OPERATIONCANCELED;
    }
    return FakeResult("SccQueryInfoEx", SCC_OK);
}

SCCRTN FakeAnswer_SccDirQueryInfo(LPVOID context, LONG n, LPCSTR* names, LPLONG status) {
    /* Same '#' rule as for files, but a folder without a number gets the folder constant, not the
       file one. */
    for (LONG i = 0; status != NULL && i < n; ++i)
        status[i] = NumberOf(names[i], SCC_DIRSTATUS_CONTROLLED);
    return FakeResult("SccDirQueryInfo", SCC_OK);
}

/* Keeps no queue: each call gives the same file, status and remaining count, so repeated calls do
   not count down. */
SCCRTN FakeAnswer_SccGetEvents(LPVOID context, LPSTR file, LPLONG status, LPLONG remaining) {
    Copy(file, FAKE_EVENT_FILE);
    if (status != NULL)
        *status = FAKE_EVENT_STATUS;
    if (remaining != NULL)
        *remaining = FAKE_EVENTS_REMAINING;
    return FakeResult("SccGetEvents", SCC_OK);
}

/* The number in a name is its change type. The callback's answer is ignored, so every name is
   reported. */
SCCRTN FakeAnswer_SccQueryChanges(LPVOID context, LONG n, LPCSTR* names, QUERYCHANGESFUNC callback,
                                  LPVOID data) {
    for (LONG i = 0; callback != NULL && i < n; ++i) {
        char latest[600];
        QUERYCHANGESDATA record;
        record.dwSize = sizeof record;
        record.lpFileName = names[i];
        record.dwChangeType = (DWORD)NumberOf(names[i], SCC_CHANGE_UNCHANGED);
        snprintf(latest, sizeof latest, "latest:%s", names[i]);
        /* The latest name goes out for one change type alone; for the others the pointer is NULL.
           It points to a local buffer that is gone after the callback. */
        record.lpLatestName = record.dwChangeType == SCC_CHANGE_RENAMED_TO ? latest : NULL;
        callback(data, &record);
    }
    return FakeResult("SccQueryChanges", SCC_OK);
}

/* Each status is written before its callback. If the callback returns 0 for the second of three
   names, the first two statuses are set, the third keeps the caller's value, and the result is
   still the configured one, not a cancel code. */
SCCRTN FakeAnswer_SccPopulateList(LPVOID context, LONG command, LONG n, LPCSTR* names,
                                  POPLISTFUNC callback, LPVOID data, LPLONG status, LONG flags) {
    for (LONG i = 0; i < n; ++i) {
        LONG flagsOfName = StatusOf(names[i]);
        if (status != NULL)
            status[i] = flagsOfName;
        if (callback != NULL &&
            !callback(data, (flagsOfName & SCC_STATUS_CONTROLLED) != 0, flagsOfName, (LPSTR)names[i]))
            break;
    }
    return FakeResult("SccPopulateList", SCC_OK);
}

/* "/p" is reported as the folder "/p/sub" and, with SCC_PDL_INCLUDEFILES, also as the file
   "/p/file.txt". Both use the same buffer, so the second overwrites the first. */
SCCRTN FakeAnswer_SccPopulateDirList(LPVOID context, LONG n, LPCSTR* names, POPDIRLISTFUNC callback,
                                     LPVOID data, LONG flags) {
    for (LONG i = 0; callback != NULL && i < n; ++i) {
        char entry[600];
        snprintf(entry, sizeof entry, "%s/sub", names[i]);
        callback(data, TRUE, entry);
        if (flags & SCC_PDL_INCLUDEFILES) {
            snprintf(entry, sizeof entry, "%s/file.txt", names[i]);
            callback(data, FALSE, entry);
        }
    }
    return FakeResult("SccPopulateDirList", SCC_OK);
}

/* Alternates from 0, so the second, fourth and later even places count as different. */
SCCRTN FakeAnswer_SccEnumChangedFiles(LPVOID context, HWND window, LONG n, LPCSTR* names, LONG* different) {
    for (LONG i = 0; different != NULL && i < n; ++i)
        different[i] = i % 2;
    return FakeResult("SccEnumChangedFiles", SCC_OK);
}

/* ---- capabilities and small questions ---------------------------------------------------------------- */

SCCRTN FakeAnswer_SccGetExtendedCapabilities(LPVOID context, LONG capability, LPBOOL supported) {
    /* Odd capability numbers are supported, even ones are not: 5 gives 1, 4 gives 0. */
    if (supported != NULL)
        *supported = capability % 2;
    return FakeResult("SccGetExtendedCapabilities", SCC_OK);
}

SCCRTN FakeAnswer_SccGetUserOption(LPVOID context, LONG option, LPLONG value) {
    /* The value shows which option was asked for: option 3 gives 103. */
    if (value != NULL)
        *value = option + 100;
    return FakeResult("SccGetUserOption", SCC_OK);
}

SCCRTN FakeAnswer_SccIsMultiCheckoutEnabled(LPVOID context, LPBOOL enabled) {
    if (enabled != NULL)
        *enabled = TRUE;
    return FakeResult("SccIsMultiCheckoutEnabled", SCC_OK);
}

SCCRTN FakeAnswer_SccWillCreateSccFile(LPVOID context, LONG n, LPCSTR* names, LPBOOL answers) {
    for (LONG i = 0; answers != NULL && i < n; ++i)
        answers[i] = i % 2;
    return FakeResult("SccWillCreateSccFile", SCC_OK);
}

/* ---- project binding --------------------------------------------------------------------------------- */

SCCRTN FakeAnswer_SccGetProjPath(LPVOID context, HWND window, LPSTR user, LPSTR project, LPSTR local,
                                 LPSTR aux, BOOL allowChange, LPBOOL isNew) {
    /* project and aux are overwritten whatever they held, while user and local stay as the caller
       passed them. */
    Copy(project, "chosen-project");
    Copy(aux, "file:///chosen");
    if (isNew != NULL)
        *isNew = TRUE;
    return FakeResult("SccGetProjPath", SCC_OK);
}

SCCRTN FakeAnswer_SccCreateSubProject(LPVOID context, HWND window, LPSTR user, LPCSTR parent, LPCSTR name,
                                      LPSTR aux, LPSTR subPath) {
    /* subPath must have room for SCC_PRJPATH_SIZE bytes; a longer joined path is cut to fit. */
    if (subPath != NULL && parent != NULL && name != NULL)
        snprintf(subPath, SCC_PRJPATH_SIZE, "%s/%s", parent, name);
    return FakeResult("SccCreateSubProject", SCC_OK);
}

/* Cuts the path at its last slash: "/a/b" gives "/a". Both "top", which has no slash, and "/a",
   whose slash is at index 0, give the empty text. */
SCCRTN FakeAnswer_SccGetParentProjectPath(LPVOID context, HWND window, LPSTR user, LPCSTR project, LPSTR aux,
                                          LPSTR parent) {
    if (parent != NULL && project != NULL) {
        const char* slash = strrchr(project, '/');
        size_t len = slash != NULL ? (size_t)(slash - project) : 0;
        /* Leaves the last byte for the terminator, which memcpy does not add. */
        if (len >= SCC_PRJPATH_SIZE)
            len = SCC_PRJPATH_SIZE - 1;
        memcpy(parent, project, len);
        parent[len] = '\0';
    }
    return FakeResult("SccGetParentProjectPath", SCC_OK);
}

/* ---- the provider's own exports ---------------------------------------------------------------------- */

int FakeAnswer_TestSetTestMode(LPSTR version) {
    /* sizeof has to see an array or a literal to count the whole text with its terminator; a
       pointer constant would copy just the size of a pointer. */
    if (version != NULL)
        memcpy(version, FAKE_VERSION_TEXT, sizeof FAKE_VERSION_TEXT);
    return (int)FakeResult("TestSetTestMode", 1);
}

/* One row per setting: operation, path, value. */
void FakeLog_TestSetOptions(FakeLine* line, int count, LPCSTR* paths, LPCSTR* values, const int* operations) {
    /* The count comes first, then three fields for each setting, so two settings make seven
       fields. A missing operations array is logged as -1, which keeps the number of fields the
       same. */
    FakeLogNumber(line, count);
    for (int i = 0; i < count; ++i) {
        FakeLogNumber(line, operations != NULL ? operations[i] : -1);
        FakeLogText(line, paths != NULL ? paths[i] : NULL);
        FakeLogText(line, values != NULL ? values[i] : NULL);
    }
}
