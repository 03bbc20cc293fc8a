/*
 * Runs the wizard, destroying the application object before windows shut down.
 */
#include "cleanup/app.h"
#include "platform/ui/driver.h"

int main() {
    int code = 0;
    {
        CBraskApp app;
        code = AfxWinMain();
    }
    ui::ShutDownWindows();
    return code;
}
