#include "cleanup/app.h"

#include "cleanup/wizard.h"
#include "platform/com/com.h"

CBraskApp::CBraskApp() : CWinApp("Brask") {}

BOOL CBraskApp::InitInstance() {
    // COM stays initialised until the program ends.
    com::CoInitialize(nullptr);
    SetRegistryKey("Local AppWizard-Generated Applications");
    CpsWizard wizard;
    wizard.SetWizardMode();
    wizard.DoModal();
    // The program ends when the wizard closes.
    return FALSE;
}
