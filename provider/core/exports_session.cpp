// The exports that start and end a session: SccGetVersion, SccInitialize, SccUninitialize.
#include "provider/core/caller_flags.h"
#include "provider/core/context_factory.h"
#include "provider/core/ikwscc.h"
#include "provider/core/live_contexts.h"

#include "scc/scc.h"

#include <cstring>

namespace {

constexpr const char kProviderName[] = "Zarnik Halvyn";
constexpr LONG kCommentLength = 8192;

} // namespace

extern "C" {

SCC_EXPORT LONG SccGetVersion(void) {
    return SCC_VER_NUM;
}

SCC_EXPORT SCCRTN SccInitialize(LPVOID* ppvContext, HWND hWnd, LPCSTR lpCallerName, LPSTR lpSccName,
                                LPLONG lpSccCaps, LPSTR lpAuxPathLabel, LPLONG pnCheckoutCommentLen,
                                LPLONG pnCommentLen) {
    try {
        if (lpCallerName == nullptr)
            return SCC_E_NONSPECIFICERROR;
        SetCallerFlags(lpCallerName);
        if (ppvContext == nullptr || lpSccName == nullptr || lpSccCaps == nullptr ||
            lpAuxPathLabel == nullptr || pnCheckoutCommentLen == nullptr || pnCommentLen == nullptr)
            return SCC_E_NONSPECIFICERROR;
        IKwScc* session = nullptr;
        if (!CreateProviderContext(&session, hWnd))
            return SCC_E_NONSPECIFICERROR;
        // The environment's window is not kept as the parent between calls.
        session->SetParentWindow(nullptr);
        AddLiveContext(session);
        *ppvContext = session;
        std::memcpy(lpSccName, kProviderName, sizeof kProviderName);
        std::memcpy(lpAuxPathLabel, kProviderName, sizeof kProviderName);
        *lpSccCaps = CapabilitiesForCaller(lpCallerName);
        *pnCheckoutCommentLen = kCommentLength;
        *pnCommentLen = kCommentLength;
        return SCC_OK;
    } catch (...) {
        return SCC_E_NONSPECIFICERROR;
    }
}

SCC_EXPORT SCCRTN SccUninitialize(LPVOID pvContext) {
    // A context taken back already, or never handed out, has no reference of the environment's.
    if (!RemoveLiveContext(pvContext))
        return SCC_E_NONSPECIFICERROR;
    try {
        static_cast<IKwScc*>(pvContext)->Release();
    } catch (...) {
        return SCC_E_NONSPECIFICERROR;
    }
    return SCC_OK;
}

} // extern "C"
