/* One list of sizes, offsets and values of include/scc/scc.h, evaluated once by the C compiler
 * (scc_header_c.c) and once by the C++ compiler (scc_header_test.cpp), which compares the two. */
#ifndef ZARNIK_TESTS_SCC_LAYOUT_H
#define ZARNIK_TESTS_SCC_LAYOUT_H

#include "scc/scc.h"

#include <stddef.h>

/* Applies a macro given by the caller to each entry, so the C and C++ sides evaluate the same
   expressions in the same order. There is no separator between entries: X must bring its own
   semicolon, as both users' macros do. Values are matched by position alone, so the order may
   change only if both sides are rebuilt. A new entry must be valid in C as well as C++ and convert
   to long long; that is why the enum sizes spell out the word enum. Each line but the last needs
   its closing backslash. */
#define SCC_LAYOUT_ITEMS(X)                                                                                  \
    X(sizeof(LONG))                                                                                          \
    X(sizeof(BOOL))                                                                                          \
    X(sizeof(DWORD))                                                                                         \
    X(sizeof(HWND))                                                                                          \
    X(sizeof(SCCRTN))                                                                                        \
    X(sizeof(LPTEXTOUTPROC))                                                                                 \
    X(sizeof(enum SCCCOMMAND))                                                                               \
    X(sizeof(enum SccStatus))                                                                                \
    X(sizeof(enum SccDirStatus))                                                                             \
    X(sizeof(enum SCCMSGTYPE))                                                                               \
    X(sizeof(QUERYCHANGESDATA))                                                                              \
    X(offsetof(QUERYCHANGESDATA, lpFileName))                                                                \
    X(offsetof(QUERYCHANGESDATA, dwChangeType))                                                              \
    X(offsetof(QUERYCHANGESDATA, lpLatestName))                                                              \
    X(sizeof(QueryInfoExRecord))                                                                             \
    X(offsetof(QueryInfoExRecord, dwKind))                                                                   \
    X(offsetof(QueryInfoExRecord, lpFileName))                                                               \
    X(offsetof(QueryInfoExRecord, lpExtendedStatus))                                                         \
    X(offsetof(QueryInfoExRecord, dwReserved3))                                                              \
    X(sizeof(SccMsgDataIsCancelled))                                                                         \
    X(sizeof(SccMsgDataOnBeforeGetFile))                                                                     \
    X(sizeof(SccMsgDataOnAfterGetFile))                                                                      \
    X(offsetof(SccMsgDataOnAfterGetFile, sResult))                                                           \
    X(sizeof(SccMsgDataOnMessage))                                                                           \
    X(offsetof(SccMsgDataOnMessage, bIsError))                                                               \
    X(SCC_CAP_SCCFILE)                                                                                       \
    X(SCC_CAP_REENTRANT)                                                                                     \
    X(SCC_STATUS_INVALID)                                                                                    \
    X(SCC_STATUS_OUTBYUSER)                                                                                  \
    X(SCC_DIRSTATUS_INVALID)                                                                                 \
    X(SCC_COMMAND_OPTIONS)                                                                                   \
    X(SCC_MSG_RTN_CANCEL)                                                                                    \
    X(SCC_MSG_BACKGROUND_ON_MESSAGE)                                                                         \
    X(SCC_E_BACKGROUNDGETINPROGRESS)                                                                         \
    X(SCC_I_SHARESUBPROJOK)                                                                                  \
    X(SCC_VER_NUM)                                                                                           \
    X(SCC_PRJPATH_SIZE)                                                                                      \
    X(SCC_USER_SIZE)

#ifdef __cplusplus
extern "C" {
#endif

/* Fills values[] in the order of SCC_LAYOUT_ITEMS as the C compiler sees them; answers how many. */
size_t SccLayoutSeenByC(long long* values, size_t capacity);

#ifdef __cplusplus
}
#endif

#endif
