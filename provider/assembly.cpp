// The provider put together: the session object's construction and every part's hooks.
#include "provider/provider.h"

#include "platform/com/runtime.h"
#include "provider/compare/scc_diff_dialog.h"
#include "provider/core/context_factory.h"
#include "provider/core/iroot.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/sccout.h"
#include "provider/session/connection.h"
#include "provider/dialogs/dialogs.h"
#include "provider/session/session.h"

#include <mutex>
#include <new>

// The first of the class's own virtual functions: the table of virtual functions is made with it,
// here, where every part that gives an operation its body is known.
bool COrbelCvs::GetInterface(int32_t id, void** out) {
    if (out == nullptr)
        return false;
    *out = nullptr;
    if (id != IID_COrbelCvs)
        return false;
    AddRef();
    *out = this;
    return true;
}

COrbelCvs::COrbelCvs() = default;

COrbelCvs::~COrbelCvs() {
    ReleaseConnection(*this);
    ParentWnd = nullptr;
}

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

bool MakeContext(IKwScc** out, HWND window) {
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

std::unique_ptr<COrbelCvs> MakeBareSession() {
    return std::make_unique<COrbelCvs>();
}

} // namespace

bool CreateProviderContextWithOutput(IKwSccOut* output, IKwScc** out) {
    if (out == nullptr)
        return false;
    auto* session = new (std::nothrow) CRoot<COrbelCvs>();
    if (session == nullptr)
        return false;
    session->Output = RootPtr<IKwSccOut>(output);
    return FinishContext(session, out);
}

void AssembleOrbel() {
    static std::once_flag once;
    std::call_once(once, [] {
        InstallSessionPart();
        InstallDialogsPart();
        InstallDiffDialog();
        ContextMakers makers;
        makers.MakeContext = &MakeContext;
        makers.MakeContextWithOutput = &CreateProviderContextWithOutput;
        makers.MakeBareSession = &MakeBareSession;
        InstallContextMakers(makers);
    });
}
