// Pellum's exports: each passes its arguments, unchanged and in order, to the provider's export of the
// same name and hands back the provider's result. Only when there is no provider, or it lacks the
// export, does Pellum answer by itself (Unavailable below); no call is ever made through a null pointer.
#include "forwarder/provider.h"
#include "scc/scc.h"

#include <cstdint>

namespace {

// What an export answers without a provider library and without the provider's export.
struct Unavailable {
    // Goes back when the provider library itself could not be loaded; noExport goes back when it
    // is loaded but has no export of that name. Both are converted to the return type of the
    // export that was called.
    std::int32_t noProvider;
    std::int32_t noExport;
};

// An operation of the SCC API: the call could not be made at all / the provider does not offer it.
constexpr Unavailable kOperation{SCC_E_NONSPECIFICERROR, SCC_E_OPNOTSUPPORTED};
// The environment reports the provider as failed to start.
constexpr Unavailable kInitialize{SCC_E_INITIALIZEFAILED, SCC_E_INITIALIZEFAILED};
// Version 0.0: no API at all, so an environment asks nothing of the 1.2/1.3 functions.
constexpr Unavailable kVersion{0, 0};
// The test exports answer 1 on success; 0 is their failure.
constexpr Unavailable kTest{0, 0};

// Left without a definition on purpose: only the function type specialization below has a body, so
// using PELLUM_FORWARD on something that is no plain function fails to compile.
template <typename Fn> struct Forward;

// Splits a function type into its result R and parameter types P. A declaration marked noexcept or
// ending in an ellipsis is another type and would not match here.
template <typename R, typename... P> struct Forward<R(P...)> {
    // P comes from the declaration in scc.h, not from the arguments of this call, so each argument
    // arrives in exactly its declared type. When the provider cannot be called the arguments are
    // left untouched: output buffers and counters keep what the caller put there.
    static R Call(const char* name, Unavailable unavailable, P... args) {
        // Looked up afresh on each call, so an environment that starts before the provider can be
        // loaded reaches it as soon as a later load succeeds.
        pellum::ProviderEntry entry = pellum::FindProviderExport(name);
        // For SccRename, for example, a missing library gives SCC_E_NONSPECIFICERROR, while a
        // loaded library without that export gives SCC_E_OPNOTSUPPORTED.
        if (entry.address == nullptr)
            return entry.providerLoaded ? unavailable.noExport : unavailable.noProvider;
        // The symbol lookup yields a bare address without a type, so the cast is sound only as
        // long as the provider's export has the signature declared in scc.h; nothing checks that
        // at run time.
        return reinterpret_cast<R (*)(P...)>(entry.address)(args...);
    }
};

} // namespace

// decltype(name) is the exact type that scc.h declares, so the provider is called through the
// signature the environment used.
#define PELLUM_FORWARD(name, unavailable, ...)                                                               \
    return Forward<decltype(name)>::Call(#name, unavailable __VA_OPT__(, ) __VA_ARGS__)

// The macro turns the export's name into the lookup string and into the type of the call, so a
// body that names another export would forward to the wrong function.
SCCRTN SccAdd(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames, LPCSTR lpComment,
              LONG* pfOptions, LPCMDOPTS pvOptions) {
    PELLUM_FORWARD(SccAdd, kOperation, pvContext, hWnd, nFiles, lpFileNames, lpComment, pfOptions, pvOptions);
}

// The name ends in "SCC" here and in "Scc" in SccAddFromScc; the lookup is case sensitive, so the
// spelling has to stay as the provider exports it.
SCCRTN SccAddFilesFromSCC(LPVOID pvContext, HWND hWnd, LPSTR lpUser, LPSTR lpAuxProjPath, LONG cFiles,
                          LPCSTR* lpFilePaths, LPCSTR lpDestination, LPCSTR lpComment, LPBOOL pbResults) {
    PELLUM_FORWARD(SccAddFilesFromSCC, kOperation, pvContext, hWnd, lpUser, lpAuxProjPath, cFiles,
                   lpFilePaths, lpDestination, lpComment, pbResults);
}

// The provider puts its own list pointer straight into the caller's variable. Nothing is copied
// here, so the list stays the provider's memory.
SCCRTN SccAddFromScc(LPVOID pvContext, HWND hWnd, LPLONG pnFiles, LPCSTR** lplpFileNames) {
    PELLUM_FORWARD(SccAddFromScc, kOperation, pvContext, hWnd, pnFiles, lplpFileNames);
}

// Takes no window, unlike SccGet; the operation id goes through as the caller chose it.
SCCRTN SccBackgroundGet(LPVOID pvContext, LONG nFiles, LPCSTR* lpFileNames, LONG dwFlags,
                        LONG dwBackgroundOperationID) {
    PELLUM_FORWARD(SccBackgroundGet, kOperation, pvContext, nFiles, lpFileNames, dwFlags,
                   dwBackgroundOperationID);
}

// With no arguments __VA_OPT__ drops the comma as well, so this becomes Call("SccBeginBatch",
// kOperation) instead of ending in a stray comma.
SCCRTN SccBeginBatch(void) {
    PELLUM_FORWARD(SccBeginBatch, kOperation);
}

// The file names are LPSTR* here, where SccCheckout has LPCSTR*. decltype carries that difference
// into the call without a cast.
SCCRTN SccCheckin(LPVOID pvContext, HWND hWnd, LONG nFiles, LPSTR* lpFileNames, LPCSTR lpComment,
                  LONG fOptions, LPCMDOPTS pvOptions) {
    PELLUM_FORWARD(SccCheckin, kOperation, pvContext, hWnd, nFiles, lpFileNames, lpComment, fOptions,
                   pvOptions);
}

// The options are one LONG for the whole call, where SccAdd takes a pointer to them.
SCCRTN SccCheckout(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames, LPCSTR lpComment,
                   LONG fOptions, LPCMDOPTS pvOptions) {
    PELLUM_FORWARD(SccCheckout, kOperation, pvContext, hWnd, nFiles, lpFileNames, lpComment, fOptions,
                   pvOptions);
}

// No state is kept here about open projects, so a close without an open reaches the provider too.
SCCRTN SccCloseProject(LPVOID pvContext) {
    PELLUM_FORWARD(SccCloseProject, kOperation, pvContext);
}

// The two LPSTR paths are the caller's own buffers. Their sizes are not passed along, so the
// provider has to keep to the published ones.
SCCRTN SccCreateSubProject(LPVOID pvContext, HWND hWnd, LPSTR lpUser, LPCSTR lpParentProjPath,
                           LPCSTR lpSubProjName, LPSTR lpAuxProjPath, LPSTR lpSubProjPath) {
    PELLUM_FORWARD(SccCreateSubProject, kOperation, pvContext, hWnd, lpUser, lpParentProjPath, lpSubProjName,
                   lpAuxProjPath, lpSubProjPath);
}

// Takes a single file name, not an array with a count.
SCCRTN SccDiff(LPVOID pvContext, HWND hWnd, LPCSTR lpFileName, LONG fOptions, LPCMDOPTS pvOptions) {
    PELLUM_FORWARD(SccDiff, kOperation, pvContext, hWnd, lpFileName, fOptions, pvOptions);
}

// The folder counterpart of SccDiff, looked up as an export of its own: a provider may have one
// and lack the other.
SCCRTN SccDirDiff(LPVOID pvContext, HWND hWnd, LPCSTR lpDirName, LONG dwFlags, LPCMDOPTS pvOptions) {
    PELLUM_FORWARD(SccDirDiff, kOperation, pvContext, hWnd, lpDirName, dwFlags, pvOptions);
}

// When Pellum answers by itself, lpStatus stays unwritten, so a caller has to look at the result
// before the states.
SCCRTN SccDirQueryInfo(LPVOID pvContext, LONG nDirs, LPCSTR* lpDirNames, LPLONG lpStatus) {
    PELLUM_FORWARD(SccDirQueryInfo, kOperation, pvContext, nDirs, lpDirNames, lpStatus);
}

// Forwarded without checking that a batch was begun; pairing the two is left to the caller and the
// provider.
SCCRTN SccEndBatch(void) {
    PELLUM_FORWARD(SccEndBatch, kOperation);
}

// The provider fills plIsFileDifferent in the caller's memory, next to the names at the same
// positions.
SCCRTN SccEnumChangedFiles(LPVOID pvContext, HWND hWnd, LONG cFiles, LPCSTR* lpFileNames,
                           LONG* plIsFileDifferent) {
    PELLUM_FORWARD(SccEnumChangedFiles, kOperation, pvContext, hWnd, cFiles, lpFileNames, plIsFileDifferent);
}

// An nFiles that does not fit the array is not noticed here; the count goes through as given.
SCCRTN SccGet(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames, LONG fOptions,
              LPCMDOPTS pvOptions) {
    PELLUM_FORWARD(SccGet, kOperation, pvContext, hWnd, nFiles, lpFileNames, fOptions, pvOptions);
}

// The provider stores its options pointer through ppvOptions; without a provider the caller's
// pointer keeps its former value.
SCCRTN SccGetCommandOptions(LPVOID pvContext, HWND hWnd, LONG iCommand, LPCMDOPTS* ppvOptions) {
    PELLUM_FORWARD(SccGetCommandOptions, kOperation, pvContext, hWnd, iCommand, ppvOptions);
}

// Three outputs and no input but the context: on Pellum's own answer none of them is set, the
// count of remaining events included.
SCCRTN SccGetEvents(LPVOID pvContext, LPSTR lpFileName, LPLONG lpStatus, LPLONG pnEventsRemaining) {
    PELLUM_FORWARD(SccGetEvents, kOperation, pvContext, lpFileName, lpStatus, pnEventsRemaining);
}

// A missing export is reported through the result; pbSupported is not set to FALSE for it.
SCCRTN SccGetExtendedCapabilities(LPVOID pvContext, LONG lSccExCap, LPBOOL pbSupported) {
    PELLUM_FORWARD(SccGetExtendedCapabilities, kOperation, pvContext, lSccExCap, pbSupported);
}

// lpAuxProjPath and lpParentProjPath are writable and reach the provider as the same pointers.
SCCRTN SccGetParentProjectPath(LPVOID pvContext, HWND hWnd, LPSTR lpUser, LPCSTR lpProjPath,
                               LPSTR lpAuxProjPath, LPSTR lpParentProjPath) {
    PELLUM_FORWARD(SccGetParentProjectPath, kOperation, pvContext, hWnd, lpUser, lpProjPath, lpAuxProjPath,
                   lpParentProjPath);
}

// The project, local and auxiliary paths are writable, so the provider can change them in place.
SCCRTN SccGetProjPath(LPVOID pvContext, HWND hWnd, LPSTR lpUser, LPSTR lpProjName, LPSTR lpLocalPath,
                      LPSTR lpAuxProjPath, BOOL bAllowChangePath, LPBOOL pbNew) {
    PELLUM_FORWARD(SccGetProjPath, kOperation, pvContext, hWnd, lpUser, lpProjName, lpLocalPath,
                   lpAuxProjPath, bAllowChangePath, pbNew);
}

// The value comes back through lpVal; the return value tells only whether the call worked.
SCCRTN SccGetUserOption(LPVOID pvContext, LONG nOption, LPLONG lpVal) {
    PELLUM_FORWARD(SccGetUserOption, kOperation, pvContext, nOption, lpVal);
}

// Returns a plain LONG, not an SCCRTN: an error code here would be read as a version number, which
// is why kVersion holds zeros.
LONG SccGetVersion(void) {
    PELLUM_FORWARD(SccGetVersion, kVersion);
}

// Uses the same argument list as SccGet, but each has its own lookup.
SCCRTN SccHistory(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames, LONG fOptions,
                  LPCMDOPTS pvOptions) {
    PELLUM_FORWARD(SccHistory, kOperation, pvContext, hWnd, nFiles, lpFileNames, fOptions, pvOptions);
}

// Both failures give the same code, since to the environment a provider without SccInitialize is
// as unusable as no provider. On that answer *ppvContext is not written.
SCCRTN SccInitialize(LPVOID* ppvContext, HWND hWnd, LPCSTR lpCallerName, LPSTR lpSccName, LPLONG lpSccCaps,
                     LPSTR lpAuxPathLabel, LPLONG pnCheckoutCommentLen, LPLONG pnCommentLen) {
    PELLUM_FORWARD(SccInitialize, kInitialize, ppvContext, hWnd, lpCallerName, lpSccName, lpSccCaps,
                   lpAuxPathLabel, pnCheckoutCommentLen, pnCommentLen);
}

// On Pellum's own answer pbMultiCheckout says nothing; the caller has to test the result first.
SCCRTN SccIsMultiCheckoutEnabled(LPVOID pvContext, LPBOOL pbMultiCheckout) {
    PELLUM_FORWARD(SccIsMultiCheckoutEnabled, kOperation, pvContext, pbMultiCheckout);
}

// lpTextOutProc goes to the provider as it is, so the provider's messages reach the environment
// directly and not through Pellum.
SCCRTN SccOpenProject(LPVOID pvContext, HWND hWnd, LPSTR lpUser, LPCSTR lpProjName, LPCSTR lpLocalProjPath,
                      LPSTR lpAuxProjPath, LPCSTR lpComment, LPTEXTOUTPROC lpTextOutProc, LONG dwFlags) {
    PELLUM_FORWARD(SccOpenProject, kOperation, pvContext, hWnd, lpUser, lpProjName, lpLocalProjPath,
                   lpAuxProjPath, lpComment, lpTextOutProc, dwFlags);
}

// The callback and pvCallerData have to travel together: the provider hands the second back to the
// first.
SCCRTN SccPopulateDirList(LPVOID pvContext, LONG nDirs, LPCSTR* lpDirPaths, POPDIRLISTFUNC pfnPopulate,
                          LPVOID pvCallerData, LONG fOptions) {
    PELLUM_FORWARD(SccPopulateDirList, kOperation, pvContext, nDirs, lpDirPaths, pfnPopulate, pvCallerData,
                   fOptions);
}

// nCommand comes before nFiles. Both are LONG, so swapping them would compile and send the wrong
// values.
SCCRTN SccPopulateList(LPVOID pvContext, LONG nCommand, LONG nFiles, LPCSTR* lpFileNames,
                       POPLISTFUNC pfnPopulate, LPVOID pvCallerData, LPLONG lpStatus, LONG fOptions) {
    PELLUM_FORWARD(SccPopulateList, kOperation, pvContext, nCommand, nFiles, lpFileNames, pfnPopulate,
                   pvCallerData, lpStatus, fOptions);
}

// Carries neither options nor a comment, just the window and one file.
SCCRTN SccProperties(LPVOID pvContext, HWND hWnd, LPCSTR lpFileName) {
    PELLUM_FORWARD(SccProperties, kOperation, pvContext, hWnd, lpFileName);
}

// The answers come through pfnCallback; without a provider it is not called at all.
SCCRTN SccQueryChanges(LPVOID pvContext, LONG nFiles, LPCSTR* lpFileNames, QUERYCHANGESFUNC pfnCallback,
                       LPVOID pvCallerData) {
    PELLUM_FORWARD(SccQueryChanges, kOperation, pvContext, nFiles, lpFileNames, pfnCallback, pvCallerData);
}

// The plain query has no callback; SccQueryInfoEx adds one and its caller data.
SCCRTN SccQueryInfo(LPVOID pvContext, LONG nFiles, LPCSTR* lpFileNames, LPLONG lpStatus) {
    PELLUM_FORWARD(SccQueryInfo, kOperation, pvContext, nFiles, lpFileNames, lpStatus);
}

// A provider without this export gives SCC_E_OPNOTSUPPORTED. Pellum does not fall back to
// SccQueryInfo by itself.
SCCRTN SccQueryInfoEx(LPVOID pvContext, LONG nFiles, LPCSTR* lpFileNames, LPLONG lpStatus,
                      QUERYINFOEXFUNC pfnCallback, LPVOID pvCallerData) {
    PELLUM_FORWARD(SccQueryInfoEx, kOperation, pvContext, nFiles, lpFileNames, lpStatus, pfnCallback,
                   pvCallerData);
}

// Files only; folders go through SccRemoveDir.
SCCRTN SccRemove(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames, LPCSTR lpComment,
                 LONG fOptions, LPCMDOPTS pvOptions) {
    PELLUM_FORWARD(SccRemove, kOperation, pvContext, hWnd, nFiles, lpFileNames, lpComment, fOptions,
                   pvOptions);
}

// Same shape as SccRemove, with folder names in the array.
SCCRTN SccRemoveDir(LPVOID pvContext, HWND hWnd, LONG nDirs, LPCSTR* lpDirNames, LPCSTR lpComment,
                    LONG fOptions, LPCMDOPTS pvOptions) {
    PELLUM_FORWARD(SccRemoveDir, kOperation, pvContext, hWnd, nDirs, lpDirNames, lpComment, fOptions,
                   pvOptions);
}

// Both names are LPCSTR, so their order is not checked by the compiler: old name first, new name
// second.
SCCRTN SccRename(LPVOID pvContext, HWND hWnd, LPCSTR lpFileName, LPCSTR lpNewName) {
    PELLUM_FORWARD(SccRename, kOperation, pvContext, hWnd, lpFileName, lpNewName);
}

// The provider gets the selection as it stands, an empty one included.
SCCRTN SccRunScc(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames) {
    PELLUM_FORWARD(SccRunScc, kOperation, pvContext, hWnd, nFiles, lpFileNames);
}

// The value is a plain LONG here, while SccGetUserOption takes a pointer to one.
SCCRTN SccSetOption(LPVOID pvContext, LONG nOption, LONG dwVal) {
    PELLUM_FORWARD(SccSetOption, kOperation, pvContext, nOption, dwVal);
}

// Takes no comment, unlike SccCheckout.
SCCRTN SccUncheckout(LPVOID pvContext, HWND hWnd, LONG nFiles, LPCSTR* lpFileNames, LONG fOptions,
                     LPCMDOPTS pvOptions) {
    PELLUM_FORWARD(SccUncheckout, kOperation, pvContext, hWnd, nFiles, lpFileNames, fOptions, pvOptions);
}

// Ends the provider's context only; the provider library stays loaded for a later SccInitialize.
SCCRTN SccUninitialize(LPVOID pvContext) {
    PELLUM_FORWARD(SccUninitialize, kOperation, pvContext);
}

// pbSccFiles is an array the provider fills, one BOOL for each name.
SCCRTN SccWillCreateSccFile(LPVOID pvContext, LONG nFiles, LPCSTR* lpFileNames, LPBOOL pbSccFiles) {
    PELLUM_FORWARD(SccWillCreateSccFile, kOperation, pvContext, nFiles, lpFileNames, pbSccFiles);
}

// The test exports return int and take no context; kTest gives 0, their failure, in both cases.
int TestClearGlobSettings(void) {
    PELLUM_FORWARD(TestClearGlobSettings, kTest);
}

// The three arrays are parallel and nCount covers all of them.
int TestSetOptions(int nCount, LPCSTR* lpPaths, LPCSTR* lpValues, const int* pnOperations) {
    PELLUM_FORWARD(TestSetOptions, kTest, nCount, lpPaths, lpValues, pnOperations);
}

// lpVersion is an output buffer, left as it was when the provider cannot be asked.
int TestSetTestMode(LPSTR lpVersion) {
    PELLUM_FORWARD(TestSetTestMode, kTest, lpVersion);
}
