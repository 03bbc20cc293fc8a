// The application object: COM for the main thread, and the wizard shown modally.
#pragma once

#include "platform/ui/mfc.h"

class CBraskApp : public CWinApp {
public:
    CBraskApp();
    BOOL InitInstance() override;
};
