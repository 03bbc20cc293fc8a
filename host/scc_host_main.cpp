// scc-host: plays the development environment for a provider library and runs a script of SCC calls
// against it, printing what the environment sees.
#include "host/environment.h"
#include "host/provider.h"
#include "host/script.h"
#include "host/script_runner.h"
#include "host/ui_driver.h"
#include "platform/ui/driver.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

namespace {

// 0 stands for a script that ran to its end; these values are also promised by the usage text, so
// change both together.
constexpr int kExitExpectationFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitProvider = 3;

void PrintUsage(std::ostream& out) {
    out << "usage: scc-host [--provider PATH] [--windows] SCRIPT\n"
           "\n"
           "Loads the provider library (default: liborbel.so beside scc-host), plays the development\n"
           "environment for it and runs SCRIPT (a file, or - for standard input): one SCC call per line.\n"
           "--windows shows the provider's dialogs, boxes and choosers as real windows (it needs a display)\n"
           "for a person to answer; the script's answer-boxes, answer-dialog and dialog statements are\n"
           "then not used.\n"
           "\n"
           "Lines: words split on blanks; \"double quotes\" group, with \\\" \\\\ \\$ \\n \\r \\t inside;\n"
           "# starts a comment; $NAME and ${NAME} come from the environment (unset is an error);\n"
           "numbers are decimal or 0x hexadecimal, or SCC constant names joined with |.\n"
           "\n"
           "Statements:\n";
    // The statement list comes from the script module and is indented here; the rest of the text
    // is fixed and must be kept in step with the code by hand.
    std::istringstream lines(host::script::Usage());
    for (std::string line; std::getline(lines, line);)
        out << "  " << line << "\n";
    out << "\n"
           "host-set settings: cancel on|off (the answer to cancel queries), output-answer ok|cancel,\n"
           "stop-populate N|never, stop-query-info-ex N|never (the callback's answer at its Nth call).\n"
           "\n"
           "The provider's message boxes, dialogs and file or folder choosers are printed in the transcript\n"
           "(a box with its caption, text, buttons and the answer) and answered by the script's rules:\n"
           "answer-boxes takes the answers of the next boxes, one per box, the last standing for the boxes\n"
           "after it: default (the box's default button; the rule until set), ok, cancel, yes, no, abort,\n"
           "retry, ignore, try-again, continue, yes-to-all, no-to-all, skip, skip-all, ignore-all,\n"
           "custom1..custom4; a button the box lacks gives its default. --check ticks the box's check box.\n"
           "answer-dialog RESOURCE-ID ok|cancel: ok clicks the dialog's OK button; every dialog is\n"
           "cancelled until set. Choosers are cancelled.\n"
           "\n"
           "dialog RESOURCE-ID STEP... gives the steps a person takes in the next opening of that dialog\n"
           "(each dialog statement serves one opening, in order, before the answer-dialog rule):\n"
           "  type ID TEXT         type TEXT at the caret of an edit, rich edit or combo box\n"
           "  set-text ID TEXT     replace its text\n"
           "  check ID, uncheck ID tick or clear a check box (check also picks a radio button)\n"
           "  select ID INDEX      pick the item (from 0) of a list box, combo box, list view or tab\n"
           "  select-text ID TEXT  pick the item with that text\n"
           "  select-rows ID INDEX...  pick several rows of a list view or multiple-selection list box\n"
           "                       (a click on the first, control-clicks on the others)\n"
           "  click ID             click a button (OK is 1, Cancel 2)\n"
           "  click-link ID N      click link N (from 0, in the order of the text) of a rich edit\n"
           "  close                the dialog's close box\n"
           "A TEXT with blanks, quotes or line breaks goes in double quotes: \\\" is a quote, \\\\ a\n"
           "backslash, \\n a line break; a TEXT starting with -- needs a -- word before the steps.\n"
           "Example: dialog 1036 type 1121 \"Fix \\\"quoted\\\" text\\nsecond line\" check 1120 click 1\n"
           "Each dialog is printed as it opens and as it ends with every control: id, kind, text, [x] or\n"
           "[ ] for check boxes, items and selection, (default), (disabled), (hidden), (focused); each\n"
           "step as it is done. A step that cannot be done (an unknown control id, a disabled control,\n"
           "no such item) or steps that leave the dialog open are printed, and the dialog is cancelled.\n"
           "A rich edit's links are printed after its text (\"; links\" and the text of each).\n"
           "\n"
           "These rules answer what the provider's own threads show too (the questions about files\n"
           "removed or renamed outside the environment); whatever opens between calls, or while pause\n"
           "or wait-dialog waits, is printed as it happens. pause MILLISECONDS lets time pass;\n"
           "wait-dialog RESOURCE-ID MILLISECONDS waits until an opening of that dialog has ended that no\n"
           "earlier wait-dialog took (one that ended already counts), at most that long, and stops the\n"
           "run as a failed expect does when none did.\n"
           "\n"
           "Exit status: 0 when the script ran to its end, 1 when an expect failed, 2 for a usage or\n"
           "script error (nothing runs then), 3 when the provider cannot be loaded.\n";
}

// Fills text with the whole script and returns false if the file cannot be opened or a read fails.
// Reaching the end of input sets eofbit, not badbit, so an empty script counts as read.
bool ReadScript(const std::string& name, std::string& text) {
    if (name == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return !std::cin.bad();
    }
    std::ifstream file(name, std::ios::binary);
    if (!file)
        return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

} // namespace

// Checks arguments, display and script in turn before the provider is loaded, so a usage or script
// error leaves no provider code run. Then it reports missing exports, sets up the dialog driver,
// runs the script in an inner scope, and tears the window layer down after that scope has ended.
int main(int argc, char** argv) {
    std::string providerPath;
    std::string scriptName;
    // A flag of its own, since an empty argument is accepted as a script name and would look
    // unset.
    bool haveScript = false;
    bool windows = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage(std::cout);
            return 0;
        }
        if (arg == "--provider") {
            if (i + 1 >= argc) {
                std::cerr << "scc-host: --provider needs a path\n";
                return kExitUsage;
            }
            // The next word is taken whatever it looks like, even with a leading dash; when the
            // option is repeated, the last path wins.
            providerPath = argv[++i];
        } else if (arg == "--windows") {
            windows = true;
        } else if (!haveScript && (arg == "-" || arg.rfind("-", 0) != 0)) {
            // A lone - is the name for standard input, while other words with a leading dash are
            // not names.
            scriptName = arg;
            haveScript = true;
        } else {
            std::cerr << "scc-host: unexpected argument " << arg << "\n";
            PrintUsage(std::cerr);
            return kExitUsage;
        }
    }
    if (!haveScript) {
        PrintUsage(std::cerr);
        return kExitUsage;
    }

    if (windows) {
        // Set before the provider is loaded, so that code in it can see the value too; the last
        // argument replaces a value already there.
        setenv("ZARNIK_WINDOWS", "1", 1);
        if (!ui::WindowsAsked()) {
            std::cerr << "scc-host: --windows needs a display (DISPLAY or WAYLAND_DISPLAY)\n";
            return kExitUsage;
        }
    }

    std::string text;
    if (!ReadScript(scriptName, text)) {
        std::cerr << "scc-host: cannot read the script " << scriptName << "\n";
        return kExitUsage;
    }
    host::script::ParseResult parsed = host::script::Parse(text, &host::script::ProcessEnvironment);
    if (!parsed.errors.empty()) {
        // Each syntax error is printed as name:line: message, so one run shows all that the parser
        // returned.
        for (const host::script::SyntaxError& error : parsed.errors)
            std::cerr << scriptName << ":" << error.line() << ": " << error.message() << "\n";
        return kExitUsage;
    }

    // Declared outside the try and before the environment, so the library stays loaded until the
    // environment that uses it is gone.
    std::unique_ptr<host::Provider> provider;
    try {
        // An empty path, given or left out, means the default library.
        provider = std::make_unique<host::Provider>(
            providerPath.empty() ? host::DefaultProviderPath() : std::filesystem::path(providerPath));
    } catch (const host::LoadError& error) {
        std::cerr << "scc-host: " << error.what() << "\n";
        return kExitProvider;
    }
    std::cout << "host: provider " << provider->path().string() << "\n";
    // A lack is reported but does not stop the run: a script that avoids those exports can still
    // finish.
    std::vector<std::string> missing = provider->MissingExports();
    if (!missing.empty()) {
        std::cout << "host: the provider lacks";
        for (const std::string& name : missing)
            std::cout << " " << name;
        std::cout << "\n";
    }

    // The environment's user: sees every box and dialog and answers it by the script's rules.
    // With --windows a person answers in real windows: the default driver shows them, and the
    // script's answers go to a driver that is not installed.
    auto driver = std::make_shared<host::UiDriver>();
    // The earlier driver is kept for putting back at the end. The choice is made before the
    // environment exists, so whatever opens while it starts already meets the right driver.
    std::shared_ptr<ui::Driver> previousDriver = windows ? ui::SetDriver(nullptr) : ui::SetDriver(driver);
    if (windows)
        std::cout << "host: dialogs show as real windows\n";
    bool completed;
    {
        // The block fixes the order of teardown: the runner goes first, then the environment it
        // uses, and both before the window layer is shut down below.
        host::Environment environment(*provider);
        host::Recorder& recorder = environment.recorder();
        // Routes dialog lines into the recorder, which keeps them in order with the callback
        // records. The sink refers to the recorder, so it is taken away before the environment
        // ends.
        driver->SetSink([&recorder](const std::string& line) { recorder.OnUi(line); });
        host::script::Runner runner(environment, std::cout);
        // A plain pointer: driver is declared outside the block and so outlives the runner. With
        // --windows the runner still gets it, though it is not installed.
        runner.SetUiDriver(driver.get());
        runner.SetDialogsShownToPerson(windows);
        completed = runner.Run(parsed.statements);
        // Runs after a failed expect as well, while the sink is still in place, so dialog lines
        // arriving now still reach the recorder.
        runner.Finish();
        // What the environment's end shows goes straight to the transcript.
        driver->SetSink(nullptr);
    }
    // Waits until the environment has ended, since that end may still show dialogs; only then is
    // the earlier driver put back.
    ui::ShutDownWindows();
    ui::SetDriver(previousDriver);
    std::cout.flush();
    return completed ? 0 : kExitExpectationFailed;
}
