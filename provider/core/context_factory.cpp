#include "provider/core/context_factory.h"

#include "platform/com/runtime.h"
#include "provider/core/iroot.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/sccout.h"

#include <new>

namespace {

bool FinishContext(CRoot<COrbelCvs>* session, IKwScc** out) {
    // COM is initialised for the connection only, as the session outlives this call.
    HRESULT init = com::CoInitialize(nullptr);
    ConnectClient(*session);
    if (SUCCEEDED(init))
        com::CoUninitialize();
    *out = session;
    session->AddRef();
    return true;
}

} // namespace

bool CreateProviderContext(IKwScc** out, HWND window) {
    if (out == nullptr)
        return false;
    auto* session = new (std::nothrow) CRoot<COrbelCvs>();
    if (session == nullptr)
        return false;
    session->SetParentWindow(window);
    IKwSccOut* output = nullptr;
    if (!CreateSccOut(&output, session)) {
        delete session;
        return false;
    }
    session->Output = RootPtr<IKwSccOut>::Adopt(output);
    return FinishContext(session, out);
}

bool CreateProviderContextWithOutput(IKwSccOut* output, IKwScc** out) {
    if (out == nullptr)
        return false;
    auto* session = new (std::nothrow) CRoot<COrbelCvs>();
    if (session == nullptr)
        return false;
    session->Output = RootPtr<IKwSccOut>(output);
    return FinishContext(session, out);
}

// ConnectClient and ReleaseConnection belong to the session part (provider/session/connection.cpp).
