// Runs the statements of a script against an environment and prints what the environment sees: each
// statement as written, then every output line and callback that arrived during its call, what came back
// in its buffers and arrays, and its result code with its SCC name. What arrives from the provider's own
// threads between calls is printed before the next statement, and while pause or wait-dialog waits, as
// it arrives.
#pragma once

#include "host/environment.h"
#include "host/script.h"
#include "host/ui_driver.h"

#include <functional>
#include <optional>
#include <ostream>
#include <vector>

namespace host::script {

class Runner {
public:
    Runner(Environment& environment, std::ostream& out);

    // The driver that answers the provider's boxes and dialogs, which answer-boxes, answer-dialog and dialog
    // set;
    // without one those statements fail.
    void SetUiDriver(UiDriver* driver) { ui_ = driver; }
    // Dialogs show as real windows to a person: wait-dialog then only waits its time.
    void SetDialogsShownToPerson(bool shown) { person_ = shown; }

    // Runs the statements in order. A failing SCC call is only printed; a failed "expect" stops the run
    // and makes the answer false.
    bool Run(const std::vector<Statement>& statements);

    // Closes the project and uninitialises what the script left open, printing it, as an environment
    // does when it shuts down.
    void Finish();

private:
    void Execute(const Statement& statement);
    // Prints the records not printed yet.
    void PrintPending();
    // The environment at rest: handles its thread's messages and prints what arrives, until done() holds
    // (checked whenever something arrives) or the time is over; whether done() held.
    bool Rest(DWORD milliseconds, const std::function<bool()>& done);
    // false when the dialog did not end in time.
    bool WaitDialog(const Statement& statement);
    void Say(const std::string& text);
    void Result(LONG result);
    // A result that is no SCC code (the version, the test exports' 1 or 0): printed without a name.
    void PlainResult(LONG result);
    void Status(const std::string& name, LONG status, bool folder);
    // false when the expectation failed.
    bool Expect(const Statement& statement);

    Environment& env_;
    std::ostream& out_;
    std::optional<LONG> lastResult_;
    UiDriver* ui_ = nullptr;
    bool person_ = false;
    size_t printed_ = 0;
};

} // namespace host::script
