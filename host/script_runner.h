// Runs the statements of a script against an environment and prints what the environment sees: each
// statement as written, then every output line and callback that arrived during its call, what came back
// in its buffers and arrays, and its result code with its SCC name.
#pragma once

#include "host/environment.h"
#include "host/script.h"
#include "host/ui_driver.h"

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

    // Runs the statements in order. A failing SCC call is only printed; a failed "expect" stops the run
    // and makes the answer false.
    bool Run(const std::vector<Statement>& statements);

    // Closes the project and uninitialises what the script left open, printing it, as an environment
    // does when it shuts down.
    void Finish();

private:
    void Execute(const Statement& statement);
    void PrintRecords(size_t from);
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
};

} // namespace host::script
