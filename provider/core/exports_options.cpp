// The small exports: options, capabilities, batches and the operations the provider does not offer.
#include "provider/core/ikwscc.h"
#include "provider/core/message_box.h"
#include "provider/core/process_state.h"
#include "provider/core/scc_frame.h"
#include "provider/core/translate.h"

#include "scc/scc.h"

extern "C" {

// Answers the environment's small questions about what the provider supports. The exports that
// need a live session run their lambda through RunShortFrame. The batch pair takes no context and
// only sets shared flags, while the remaining exports answer without looking at the context they
// are given. Optional output pointers may be null, in which case the return code is the whole
// answer.
SCC_EXPORT SCCRTN SccSetOption(LPVOID pvContext, LONG nOption, LONG dwVal) {
    return RunShortFrame(pvContext, [&](IKwScc& session) {
        // Every other option and value is accepted and ignored.
        if (nOption == SCC_OPT_HASCANCELMODE && dwVal > 0)
            session.SetIdeCancelMode();
        return SCC_OK;
    });
}

SCC_EXPORT SCCRTN SccBeginBatch(void) {
    InBatch = 1;
    return SCC_OK;
}

// Batches do not nest by count: a single end clears InBatch, however many begins came before it.
SCC_EXPORT SCCRTN SccEndBatch(void) {
    InBatch = 0;
    BatchEnded = 1;
    return SCC_OK;
}

SCC_EXPORT SCCRTN SccGetUserOption(LPVOID, LONG nOption, LPLONG lpVal) {
    bool known = nOption == SCC_USEROPT_CHECKOUT_LOCALVER;
    // An unknown option still gets a defined value, 2, next to the error code, so a caller that
    // ignores the result never reads its own uninitialised variable.
    if (lpVal != nullptr)
        *lpVal = known ? SCC_USEROPT_COLV_YES : 2;
    return known ? SCC_OK : SCC_E_OPNOTSUPPORTED;
}

SCC_EXPORT SCCRTN SccIsMultiCheckoutEnabled(LPVOID pvContext, LPBOOL pbMultiCheckout) {
    return RunShortFrame(pvContext, [&](IKwScc&) {
        if (pbMultiCheckout != nullptr)
            *pbMultiCheckout = TRUE;
        return SCC_OK;
    });
}

SCC_EXPORT SCCRTN SccWillCreateSccFile(LPVOID pvContext, LONG nFiles, LPCSTR*, LPBOOL pbSccFiles) {
    return RunShortFrame(pvContext, [&](IKwScc&) {
        // The provider creates no SCC file.
        if (pbSccFiles != nullptr)
            for (LONG i = 0; i < nFiles; ++i)
                pbSccFiles[i] = FALSE;
        return SCC_OK;
    });
}

SCC_EXPORT SCCRTN SccGetExtendedCapabilities(LPVOID pvContext, LONG lSccExCap, LPBOOL pbSupported) {
    return RunShortFrame(pvContext, [&](IKwScc&) {
        // Support is a range with three holes, so an identifier added between the two bounds
        // counts as supported until it is excluded here. An unsupported identifier is still a
        // successful call: the answer is FALSE in pbSupported, not an error code.
        bool supported = lSccExCap >= SCC_EXCAP_CHECKOUT_LOCALVER &&
                         lSccExCap <= SCC_EXCAP_RENAME_CHECKEDOUT && lSccExCap != SCC_EXCAP_BACKGROUND_GET &&
                         lSccExCap != SCC_EXCAP_ADD_FILES_FROM_SCC &&
                         lSccExCap != SCC_EXCAP_THREADSAFE_QUERY_INFO;
        if (pbSupported != nullptr)
            *pbSupported = supported ? TRUE : FALSE;
        return SCC_OK;
    });
}

SCC_EXPORT SCCRTN SccAddFromScc(LPVOID, HWND, LPLONG, LPCSTR**) {
    return SCC_E_OPNOTSUPPORTED;
}

SCC_EXPORT SCCRTN SccAddFilesFromSCC(LPVOID, HWND, LPSTR, LPSTR, LONG, LPCSTR*, LPCSTR, LPCSTR, LPBOOL) {
    return SCC_E_OPNOTSUPPORTED;
}

SCC_EXPORT SCCRTN SccDirDiff(LPVOID, HWND, LPCSTR, LONG, LPCMDOPTS) {
    // No C++ exception may leave through the C interface, and a box that fails to appear does not
    // change the answer.
    try {
        ShowPlainMessageBox(
            nullptr,
            Tr("The development environment called \"SccDirDiff\", which this provider does not offer.\n"
               "Please open a support ticket with Zarnik Software and tell there that the environment "
               "called \"SccDirDiff\"."),
            "SccDirDiff", MB_OK);
    } catch (...) {
    }
    return SCC_E_OPNOTSUPPORTED;
}

} // extern "C"
