// Every export of scc/scc.h, in byte order of the names, for the loader's table and its typed access.
#pragma once

// Lists the names of the provider's exports once, as an X-macro: the user defines a one-argument
// macro, passes it as X, and gets it applied to each name in turn. With an X that expands to #name
// followed by a comma, the list becomes string literals running from "PSccProperties" to
// "TestSetTestMode". Nothing separates the entries, so X must bring its own comma or semicolon. A
// new name goes in at its byte-order place, capitals before lower case, and its line needs the
// trailing backslash unless it is last. A // comment between the entries would swallow the rest of
// the list, because lines are joined before comments are removed.
#define HOST_SCC_EXPORTS(X)                                                                                  \
    X(PSccProperties)                                                                                        \
    X(SccAdd)                                                                                                \
    X(SccAddFilesFromSCC)                                                                                    \
    X(SccAddFromScc)                                                                                         \
    X(SccBackgroundGet)                                                                                      \
    X(SccBeginBatch)                                                                                         \
    X(SccCheckin)                                                                                            \
    X(SccCheckout)                                                                                           \
    X(SccCloseProject)                                                                                       \
    X(SccCreateSubProject)                                                                                   \
    X(SccDiff)                                                                                               \
    X(SccDirDiff)                                                                                            \
    X(SccDirQueryInfo)                                                                                       \
    X(SccEndBatch)                                                                                           \
    X(SccEnumChangedFiles)                                                                                   \
    X(SccGet)                                                                                                \
    X(SccGetCommandOptions)                                                                                  \
    X(SccGetEvents)                                                                                          \
    X(SccGetExtendedCapabilities)                                                                            \
    X(SccGetParentProjectPath)                                                                               \
    X(SccGetProjPath)                                                                                        \
    X(SccGetUserOption)                                                                                      \
    X(SccGetVersion)                                                                                         \
    X(SccHistory)                                                                                            \
    X(SccInitialize)                                                                                         \
    X(SccIsMultiCheckoutEnabled)                                                                             \
    X(SccOpenProject)                                                                                        \
    X(SccPopulateDirList)                                                                                    \
    X(SccPopulateList)                                                                                       \
    X(SccProperties)                                                                                         \
    X(SccQueryChanges)                                                                                       \
    X(SccQueryInfo)                                                                                          \
    X(SccQueryInfoEx)                                                                                        \
    X(SccRemove)                                                                                             \
    X(SccRemoveDir)                                                                                          \
    X(SccRename)                                                                                             \
    X(SccRunScc)                                                                                             \
    X(SccSetOption)                                                                                          \
    X(SccUncheckout)                                                                                         \
    X(SccUninitialize)                                                                                       \
    X(SccWillCreateSccFile)                                                                                  \
    X(TestClearGlobSettings)                                                                                 \
    X(TestSetOptions)                                                                                        \
    X(TestSetTestMode)
