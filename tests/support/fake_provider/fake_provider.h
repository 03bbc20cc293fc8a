/* A provider stand-in for the host's and the forwarder's tests: every export of scc/scc.h, generated at
 * build time from the header's declarations (generate.cmake), with the answers in answers.c. Written in
 * C, as a provider that knows only the published C header would be.
 *
 * Each call is recorded twice:
 * - as one line of text in a log, arguments in order:
 *
 *     SccCheckin(ctx, hwnd, 2, ["/w/a.c", "/w/b c.c"], "fix", 0x00001000, null)
 *
 *   Texts are quoted with \" \\ \n \r \t escapes, name arrays are [..] lists, and pointers are written as
 *   what they are: the context it handed out is ctx, any window hwnd, the options record it handed out
 *   opts, callbacks fn, out-parameters out, and null as null (any other pointer is "other");
 * - as the last call, each argument widened to 64 bits (pointers by address, integers and enumerations
 *   sign-extended), with the number of calls so far.
 *
 * It answers the way a provider would, with values a test can predict:
 * - results are SCC_OK (the test exports 1, SccGetVersion SCC_VER_NUM) unless the environment variable
 *   FAKE_PROVIDER_RESULTS names another: "SccCheckin=-15,SccGet=2";
 * - the status of a name is the number after its last "#" (base 0: "a.c#0x1003"), else SCC_STATUS_CONTROLLED;
 *   SccQueryChanges uses that number as the change code (default SCC_CHANGE_UNCHANGED) and gives a latest
 *   name "latest:<name>" only for SCC_CHANGE_RENAMED_TO;
 * - SccOpenProject keeps the text-out procedure (SccCloseProject drops it) and writes one status line;
 *   SccGet writes the cancel-mode protocol around one info line per file and polls for cancel after each,
 *   then one warning, error and status line; SccBackgroundGet writes the background records and asks
 *   whether it is cancelled after each file;
 * - the callbacks of SccPopulateList, SccPopulateDirList, SccQueryChanges and SccQueryInfoEx are called
 *   once per name (SccPopulateDirList: a folder "<dir>/sub", and a file "<dir>/file.txt" with
 *   SCC_PDL_INCLUDEFILES); a populate or QueryInfoEx answer of FALSE stops the walk.
 *
 * Built twice: complete, and partial (FAKE_PROVIDER_PARTIAL), which lacks PSccProperties, SccGetVersion,
 * SccInitialize, SccQueryInfoEx and TestSetOptions. */
#ifndef ZARNIK_TESTS_FAKE_PROVIDER_H
#define ZARNIK_TESTS_FAKE_PROVIDER_H

#include "scc/scc.h"

#include <stddef.h>
#include <stdint.h>

/* What the fake writes into out-parameters. */
#define FAKE_CONTEXT_TEXT "fake context"
#define FAKE_SCC_NAME "Recorder"
#define FAKE_AUX_LABEL "Recorder label"
#define FAKE_CAPS ((LONG)(SCC_CAP_SCCFILE | SCC_CAP_TEXTOUT | SCC_CAP_REMOVE))
#define FAKE_CHECKOUT_COMMENT_LEN 4096
#define FAKE_COMMENT_LEN 8192
#define FAKE_EVENT_FILE "/recorded/event.c"
#define FAKE_EVENT_STATUS (SCC_STATUS_CONTROLLED | SCC_STATUS_OUTOFDATE)
#define FAKE_EVENTS_REMAINING 5
#define FAKE_VERSION_TEXT "REC 1.3" /* 8 bytes with its zero, as TestSetTestMode's buffer takes */

#define FAKE_MAX_ARGS 9

typedef struct FakeCall {
    char name[32];
    int32_t argCount;
    uint64_t args[FAKE_MAX_ARGS];
} FakeCall;

#ifdef __cplusplus
extern "C" {
#endif

/* The last call of any export and the number of calls so far, copied under the fake's lock. */
typedef void (*FakeProviderLastCallFn)(FakeCall* last, int32_t* callCount);
SCC_EXPORT void FakeProviderLastCall(FakeCall* last, int32_t* callCount);

/* Copies the log of the calls since the last take into buf (cut to size - 1, always terminated), empties
 * it, and answers the log's full length. */
typedef size_t (*FakeProviderTakeLogFn)(char* buf, size_t size);
SCC_EXPORT size_t FakeProviderTakeLog(char* buf, size_t size);

#ifdef __cplusplus
}
#endif

#endif
