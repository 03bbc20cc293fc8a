/*
 * Runs the program and passes its exit code through the window shutdown.
 */
#include "monitor/program.h"
#include "platform/ui/driver.h"

int main(int argc, char** argv) {
    const int code = tillet::TilletMain(tillet::CommandLineOf(argc, argv));
    ui::ShutDownWindows(code);
    return code;
}
