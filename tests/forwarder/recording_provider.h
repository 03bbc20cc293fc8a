/* A stand-in for the provider library that Pellum forwards to. It offers the 43 exports with the
 * signatures of scc/scc.h, records each call's name and arguments, writes fixed values into the
 * out-parameters named below, and answers RecordedResult(ordinal) (ordinals 1..43 in byte order of the
 * names), so that a test can see what crossed Pellum in both directions.
 *
 * Built twice: complete, and "partial" (RECORDING_PROVIDER_PARTIAL) without SccInitialize,
 * SccGetVersion, SccQueryInfoEx and TestSetOptions. */
#ifndef ZARNIK_TESTS_RECORDING_PROVIDER_H
#define ZARNIK_TESTS_RECORDING_PROVIDER_H

#include "scc/scc.h"

#include <stdint.h>

#define RECORDED_MAX_ARGS 9

/* Distinct per export, alternating in sign so that a lost sign bit shows. */
#define RecordedResult(ordinal) ((int32_t)(((ordinal) % 2 ? -1 : 1) * (0x7E570000 + (ordinal))))

/* Each argument widened to 64 bits: pointers by address, integers and enumerations sign-extended. */
typedef struct RecordedCall {
    char name[32];
    int32_t argCount;
    uint64_t args[RECORDED_MAX_ARGS];
} RecordedCall;

/* What the recorder writes into out-parameters. */
#define RECORDED_CONTEXT_TEXT "recorded context"
#define RECORDED_SCC_NAME "Recorder"
#define RECORDED_AUX_LABEL "Recorded label"
#define RECORDED_CAPS ((LONG)(SCC_CAP_SCCFILE | SCC_CAP_TEXTOUT | SCC_CAP_REMOVE))
#define RECORDED_CHECKOUT_COMMENT_LEN 4096
#define RECORDED_COMMENT_LEN 8192
#define RECORDED_EVENT_FILE "/recorded/event.c"
#define RECORDED_EVENT_STATUS (SCC_STATUS_CONTROLLED | SCC_STATUS_OUTOFDATE)
#define RECORDED_EVENTS_REMAINING 5
#define RECORDED_VERSION_TEXT "REC 1.3" /* 8 bytes with its zero, as TestSetTestMode's buffer takes */

#ifdef __cplusplus
extern "C" {
#endif

/* The last call of any export and the number of calls so far, copied under the recorder's lock. */
typedef void (*RecorderLastCallFn)(RecordedCall* last, int32_t* callCount);
SCC_EXPORT void RecorderLastCall(RecordedCall* last, int32_t* callCount);

/* The context that SccInitialize hands out. */
SCC_EXPORT extern const char RecordedContext[];

#ifdef __cplusplus
}
#endif

#endif
