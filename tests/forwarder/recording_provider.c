/* The recording provider (see recording_provider.h). Written in C, as a provider that only knows the
 * published C header would be. */
#include "recording_provider.h"

#include <pthread.h>
#include <stdarg.h>
#include <string.h>

/* Record reads every variadic argument as uint64_t, so each one must be cast to exactly that type;
   a bare pointer or LONG would make va_arg undefined. P goes through uintptr_t and also takes the
   callbacks. */
#define P(x) ((uint64_t)(uintptr_t)(x))
/* Goes through int64_t to keep the sign: a LONG of -2 is recorded as 0xFFFFFFFFFFFFFFFE. */
#define V(x) ((uint64_t)(int64_t)(x))

/* What counts is the address of this array, which serves as the context handle; the text only
   makes it recognisable in a debugger. */
const char RecordedContext[] = RECORDED_CONTEXT_TEXT;

/* Guards g_last and g_calls together, so a reader gets a call and the count that belongs to it.
   The static initializer makes it usable from the first export on, with no setup call. */
static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static RecordedCall g_last;
/* Counts calls of all exports together and is not reset while the library stays loaded, so a test
   should compare differences or start from a fresh load. */
static int32_t g_calls;

/* Records the call and answers the export's result; argCount widened arguments follow. */
static int32_t Record(const char* name, int ordinal, int argCount, ...) {
    va_list args;
    pthread_mutex_lock(&g_lock);
    /* Clears what a longer call left behind: when SccCloseProject follows the nine-argument
       SccAddFilesFromSCC, args[1] to args[8] read as zero. */
    memset(&g_last, 0, sizeof g_last);
    /* Copies at most 31 characters, and the cleared last byte ends the string. The longest export
       name, SccGetExtendedCapabilities, has 26. */
    strncpy(g_last.name, name, sizeof g_last.name - 1);
    g_last.argCount = argCount;
    va_start(args, argCount);
    /* The second bound protects args. The longest signatures, SccAddFilesFromSCC and
       SccOpenProject, have nine arguments and fill it exactly. */
    for (int i = 0; i < argCount && i < RECORDED_MAX_ARGS; ++i)
        g_last.args[i] = va_arg(args, uint64_t);
    va_end(args);
    ++g_calls;
    pthread_mutex_unlock(&g_lock);
    /* Depends only on the ordinal, so it needs no lock. Ordinal 5 gives -0x7E570005, ordinal 6
       gives +0x7E570006. */
    return RecordedResult(ordinal);
}

/* Both pointers must be valid. Before the first call it yields an empty name and a count of 0, and
   reading does not count as a call. */
void RecorderLastCall(RecordedCall* last, int32_t* callCount) {
    pthread_mutex_lock(&g_lock);
    *last = g_last;
    *callCount = g_calls;
    pthread_mutex_unlock(&g_lock);
}

/* The pattern for the exports below: ordinal and argument count are written by hand, the count
   must equal the number of values after it because Record reads that many, and each parameter goes
   through P or V according to its declared type. */
SCCRTN SccAdd(LPVOID a, HWND b, LONG c, LPCSTR* d, LPCSTR e, LONG* f, LPCMDOPTS g) {
    return Record("SccAdd", 1, 7, P(a), P(b), V(c), P(d), P(e), P(f), P(g));
}

SCCRTN SccAddFilesFromSCC(LPVOID a, HWND b, LPSTR c, LPSTR d, LONG e, LPCSTR* f, LPCSTR g, LPCSTR h,
                          LPBOOL i) {
    /* Treats i as an array of e flags and fills it FALSE, TRUE, FALSE and so on, so a test sees
       both values and their order. For a zero or negative e, or a null i, nothing is written. */
    for (LONG n = 0; i != NULL && n < e; ++n)
        i[n] = n % 2 ? TRUE : FALSE;
    return Record("SccAddFilesFromSCC", 2, 9, P(a), P(b), P(c), P(d), V(e), P(f), P(g), P(h), P(i));
}

SCCRTN SccAddFromScc(LPVOID a, HWND b, LPLONG c, LPCSTR** d) {
    return Record("SccAddFromScc", 3, 4, P(a), P(b), P(c), P(d));
}

SCCRTN SccBackgroundGet(LPVOID a, LONG b, LPCSTR* c, LONG d, LONG e) {
    return Record("SccBackgroundGet", 4, 5, P(a), V(b), P(c), V(d), V(e));
}

/* With a count of 0 Record reads no variadic arguments, and all of args stays zero. */
SCCRTN SccBeginBatch(void) {
    return Record("SccBeginBatch", 5, 0);
}

SCCRTN SccCheckin(LPVOID a, HWND b, LONG c, LPSTR* d, LPCSTR e, LONG f, LPCMDOPTS g) {
    return Record("SccCheckin", 6, 7, P(a), P(b), V(c), P(d), P(e), V(f), P(g));
}

SCCRTN SccCheckout(LPVOID a, HWND b, LONG c, LPCSTR* d, LPCSTR e, LONG f, LPCMDOPTS g) {
    return Record("SccCheckout", 7, 7, P(a), P(b), V(c), P(d), P(e), V(f), P(g));
}

SCCRTN SccCloseProject(LPVOID a) {
    return Record("SccCloseProject", 8, 1, P(a));
}

SCCRTN SccCreateSubProject(LPVOID a, HWND b, LPSTR c, LPCSTR d, LPCSTR e, LPSTR f, LPSTR g) {
    return Record("SccCreateSubProject", 9, 7, P(a), P(b), P(c), P(d), P(e), P(f), P(g));
}

SCCRTN SccDiff(LPVOID a, HWND b, LPCSTR c, LONG d, LPCMDOPTS e) {
    return Record("SccDiff", 10, 5, P(a), P(b), P(c), V(d), P(e));
}

SCCRTN SccDirDiff(LPVOID a, HWND b, LPCSTR c, LONG d, LPCMDOPTS e) {
    return Record("SccDirDiff", 11, 5, P(a), P(b), P(c), V(d), P(e));
}

SCCRTN SccDirQueryInfo(LPVOID a, LONG b, LPCSTR* c, LPLONG d) {
    return Record("SccDirQueryInfo", 12, 4, P(a), V(b), P(c), P(d));
}

SCCRTN SccEndBatch(void) {
    return Record("SccEndBatch", 13, 0);
}

SCCRTN SccEnumChangedFiles(LPVOID a, HWND b, LONG c, LPCSTR* d, LONG* e) {
    return Record("SccEnumChangedFiles", 14, 5, P(a), P(b), V(c), P(d), P(e));
}

SCCRTN SccGet(LPVOID a, HWND b, LONG c, LPCSTR* d, LONG e, LPCMDOPTS f) {
    return Record("SccGet", 15, 6, P(a), P(b), V(c), P(d), V(e), P(f));
}

SCCRTN SccGetCommandOptions(LPVOID a, HWND b, LONG c, LPCMDOPTS* d) {
    return Record("SccGetCommandOptions", 16, 4, P(a), P(b), V(c), P(d));
}

SCCRTN SccGetEvents(LPVOID a, LPSTR b, LPLONG c, LPLONG d) {
    /* Each out-parameter may be null and is then skipped. A buffer passed as b needs at least 18
       bytes, 17 characters and the closing zero. */
    if (b != NULL)
        strcpy(b, RECORDED_EVENT_FILE);
    if (c != NULL)
        *c = RECORDED_EVENT_STATUS;
    if (d != NULL)
        *d = RECORDED_EVENTS_REMAINING;
    return Record("SccGetEvents", 17, 4, P(a), P(b), P(c), P(d));
}

SCCRTN SccGetExtendedCapabilities(LPVOID a, LONG b, LPBOOL c) {
    return Record("SccGetExtendedCapabilities", 18, 3, P(a), V(b), P(c));
}

SCCRTN SccGetParentProjectPath(LPVOID a, HWND b, LPSTR c, LPCSTR d, LPSTR e, LPSTR f) {
    return Record("SccGetParentProjectPath", 19, 6, P(a), P(b), P(c), P(d), P(e), P(f));
}

/* g is a BOOL passed by value and goes through V, while h points to one and is recorded by
   address. */
SCCRTN SccGetProjPath(LPVOID a, HWND b, LPSTR c, LPSTR d, LPSTR e, LPSTR f, BOOL g, LPBOOL h) {
    return Record("SccGetProjPath", 20, 8, P(a), P(b), P(c), P(d), P(e), P(f), V(g), P(h));
}

SCCRTN SccGetUserOption(LPVOID a, LONG b, LPLONG c) {
    return Record("SccGetUserOption", 21, 3, P(a), V(b), P(c));
}

#ifndef RECORDING_PROVIDER_PARTIAL
/* Answers a recorded result and not a version number: 22 is even, so it is +0x7E570016. */
LONG SccGetVersion(void) {
    return Record("SccGetVersion", 22, 0);
}
#endif

SCCRTN SccHistory(LPVOID a, HWND b, LONG c, LPCSTR* d, LONG e, LPCMDOPTS f) {
    return Record("SccHistory", 23, 6, P(a), P(b), V(c), P(d), V(e), P(f));
}

#ifndef RECORDING_PROVIDER_PARTIAL
/* Fills the out-parameters that are not null, yet answers +0x7E570018, so a caller that takes only
   zero as success sees a failure with filled outputs. d needs room for 9 bytes and f for 15. */
SCCRTN SccInitialize(LPVOID* a, HWND b, LPCSTR c, LPSTR d, LPLONG e, LPSTR f, LPLONG g, LPLONG h) {
    /* The cast drops const only to fit the parameter type; the context is to be passed around, not
       written through. */
    if (a != NULL)
        *a = (LPVOID)RecordedContext;
    if (d != NULL)
        strcpy(d, RECORDED_SCC_NAME);
    if (e != NULL)
        *e = RECORDED_CAPS;
    if (f != NULL)
        strcpy(f, RECORDED_AUX_LABEL);
    if (g != NULL)
        *g = RECORDED_CHECKOUT_COMMENT_LEN;
    if (h != NULL)
        *h = RECORDED_COMMENT_LEN;
    return Record("SccInitialize", 24, 8, P(a), P(b), P(c), P(d), P(e), P(f), P(g), P(h));
}
#endif

SCCRTN SccIsMultiCheckoutEnabled(LPVOID a, LPBOOL b) {
    return Record("SccIsMultiCheckoutEnabled", 25, 2, P(a), P(b));
}

/* The callback h is recorded by address and not called, as in the populate and query exports
   below. */
SCCRTN SccOpenProject(LPVOID a, HWND b, LPSTR c, LPCSTR d, LPCSTR e, LPSTR f, LPCSTR g, LPTEXTOUTPROC h,
                      LONG i) {
    return Record("SccOpenProject", 26, 9, P(a), P(b), P(c), P(d), P(e), P(f), P(g), P(h), V(i));
}

SCCRTN SccPopulateDirList(LPVOID a, LONG b, LPCSTR* c, POPDIRLISTFUNC d, LPVOID e, LONG f) {
    return Record("SccPopulateDirList", 27, 6, P(a), V(b), P(c), P(d), P(e), V(f));
}

SCCRTN SccPopulateList(LPVOID a, LONG b, LONG c, LPCSTR* d, POPLISTFUNC e, LPVOID f, LPLONG g,
                       LONG h) {
    return Record("SccPopulateList", 28, 8, P(a), V(b), V(c), P(d), P(e), P(f), P(g), V(h));
}

SCCRTN SccProperties(LPVOID a, HWND b, LPCSTR c) {
    return Record("SccProperties", 29, 3, P(a), P(b), P(c));
}

SCCRTN SccQueryChanges(LPVOID a, LONG b, LPCSTR* c, QUERYCHANGESFUNC d, LPVOID e) {
    return Record("SccQueryChanges", 30, 5, P(a), V(b), P(c), P(d), P(e));
}

/* Leaves the status array d as the caller filled it; only its address is recorded. */
SCCRTN SccQueryInfo(LPVOID a, LONG b, LPCSTR* c, LPLONG d) {
    return Record("SccQueryInfo", 31, 4, P(a), V(b), P(c), P(d));
}

#ifndef RECORDING_PROVIDER_PARTIAL
SCCRTN SccQueryInfoEx(LPVOID a, LONG b, LPCSTR* c, LPLONG d, QUERYINFOEXFUNC e, LPVOID f) {
    return Record("SccQueryInfoEx", 32, 6, P(a), V(b), P(c), P(d), P(e), P(f));
}
#endif

SCCRTN SccRemove(LPVOID a, HWND b, LONG c, LPCSTR* d, LPCSTR e, LONG f, LPCMDOPTS g) {
    return Record("SccRemove", 33, 7, P(a), P(b), V(c), P(d), P(e), V(f), P(g));
}

SCCRTN SccRemoveDir(LPVOID a, HWND b, LONG c, LPCSTR* d, LPCSTR e, LONG f, LPCMDOPTS g) {
    return Record("SccRemoveDir", 34, 7, P(a), P(b), V(c), P(d), P(e), V(f), P(g));
}

SCCRTN SccRename(LPVOID a, HWND b, LPCSTR c, LPCSTR d) {
    return Record("SccRename", 35, 4, P(a), P(b), P(c), P(d));
}

SCCRTN SccRunScc(LPVOID a, HWND b, LONG c, LPCSTR* d) {
    return Record("SccRunScc", 36, 4, P(a), P(b), V(c), P(d));
}

/* b and c have the same type, so a swap of the two can be seen only if the test passes different
   values. */
SCCRTN SccSetOption(LPVOID a, LONG b, LONG c) {
    return Record("SccSetOption", 37, 3, P(a), V(b), V(c));
}

SCCRTN SccUncheckout(LPVOID a, HWND b, LONG c, LPCSTR* d, LONG e, LPCMDOPTS f) {
    return Record("SccUncheckout", 38, 6, P(a), P(b), V(c), P(d), V(e), P(f));
}

SCCRTN SccUninitialize(LPVOID a) {
    return Record("SccUninitialize", 39, 1, P(a));
}

SCCRTN SccWillCreateSccFile(LPVOID a, LONG b, LPCSTR* c, LPBOOL d) {
    return Record("SccWillCreateSccFile", 40, 4, P(a), V(b), P(c), P(d));
}

/* The Test exports take the last ordinals because "S" sorts before "T" in byte order. */
int TestClearGlobSettings(void) {
    return Record("TestClearGlobSettings", 41, 0);
}

#ifndef RECORDING_PROVIDER_PARTIAL
int TestSetOptions(int a, LPCSTR* b, LPCSTR* c, const int* d) {
    return Record("TestSetOptions", 42, 4, V(a), P(b), P(c), P(d));
}
#endif

int TestSetTestMode(LPSTR a) {
    if (a != NULL)
        memcpy(a, RECORDED_VERSION_TEXT, sizeof RECORDED_VERSION_TEXT);
    return Record("TestSetTestMode", 43, 1, P(a));
}
