/* A provider stand-in for the host's tests. It offers every export of scc/scc.h and writes each call as
 * one line of text into a log, arguments in order:
 *
 *   SccCheckin(ctx, hwnd, 2, ["/w/a.c", "/w/b c.c"], "fix", 0x00001000, null)
 *
 * Texts are quoted with \" \\ \n \r \t escapes, name arrays are [..] lists, and pointers are written as
 * what they are: the context it handed out is ctx, any window hwnd, the options record it handed out
 * opts, callbacks fn, out-parameters out, and null as null (any other pointer is "other").
 *
 * It answers the way a provider would, with values a test can predict:
 * - results are SCC_OK (the test exports 1, SccGetVersion SCC_VER_NUM) unless the environment variable
 *   HOST_RECORDER_RESULTS names another: "SccCheckin=-15,SccGet=2";
 * - the status of a name is the number after its last "#" (base 0: "a.c#0x1003"), else SCC_STATUS_CONTROLLED;
 *   SccQueryChanges uses that number as the change code (default SCC_CHANGE_UNCHANGED) and gives a latest
 *   name "latest:<name>" only for SCC_CHANGE_RENAMED_TO;
 * - SccOpenProject keeps the text-out procedure (SccCloseProject drops it) and writes one status line;
 *   SccGet writes the cancel-mode protocol around one info line per file and polls for cancel after each,
 *   then one warning, error and status line; SccBackgroundGet writes the background records and asks
 *   whether it is cancelled after each file;
 * - the callbacks of SccPopulateList, SccPopulateDirList, SccQueryChanges and SccQueryInfoEx are called
 *   once per name (SccPopulateDirList: a folder "<dir>/sub", and a file "<dir>/file.txt" with
 *   SCC_PDL_INCLUDEFILES); a populate or QueryInfoEx answer of FALSE stops the walk. */
#ifndef ZARNIK_TESTS_HOST_RECORDER_H
#define ZARNIK_TESTS_HOST_RECORDER_H

#include "scc/scc.h"

#include <stddef.h>

#define HOST_RECORDER_NAME "Recorder"
#define HOST_RECORDER_LABEL "Recorder label"
#define HOST_RECORDER_CAPS ((LONG)(SCC_CAP_SCCFILE | SCC_CAP_TEXTOUT | SCC_CAP_REMOVE))
#define HOST_RECORDER_CHECKOUT_COMMENT_LEN 4096
#define HOST_RECORDER_COMMENT_LEN 8192
#define HOST_RECORDER_EVENT_FILE "/recorded/event.c"
#define HOST_RECORDER_EVENT_STATUS (SCC_STATUS_CONTROLLED | SCC_STATUS_OUTOFDATE)
#define HOST_RECORDER_EVENTS_REMAINING 5
#define HOST_RECORDER_VERSION_TEXT "REC 1.3"

#ifdef __cplusplus
extern "C" {
#endif

/* Copies the log of the calls since the last take into buf (cut to size - 1, always terminated), empties
 * it, and answers the log's full length. */
typedef size_t (*HostRecorderTakeLogFn)(char* buf, size_t size);
SCC_EXPORT size_t HostRecorderTakeLog(char* buf, size_t size);

#ifdef __cplusplus
}
#endif

#endif
