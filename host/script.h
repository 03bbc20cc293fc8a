// The script language of scc-host: one statement per line.
//
//   statement ARG... [--option VALUE] [--switch]      # a comment
//
// - Words are split on blanks (spaces and tabs). A word that starts with "#" starts a comment that runs to
//   the end of the line; "#" inside a word is an ordinary character.
// - Double quotes group: "a b" is one word, "" is an empty word, and quoted and unquoted pieces next to
//   each other make one word (ab"c d" is "abc d"). Inside quotes a backslash escapes: \" \\ \$ \n \r \t;
//   any other escape is an error. Outside quotes a backslash is an ordinary character (C:\w stays C:\w).
// - $NAME and ${NAME} are replaced by the value of the environment variable NAME, outside and inside
//   quotes; a variable never splits or removes a word. An unset variable is an error (an empty $WC must not
//   turn $WC/file into /file). A "$" not followed by a name is an ordinary character; "\$" inside quotes
//   writes one.
// - Options start with "--" and may stand anywhere after the statement's name; the word "--" ends them,
//   so that later words are arguments even when they start with "--".
// - Numbers are decimal (with a sign) or 0x hexadecimal; wherever a number is taken, SCC constant names
//   joined with "|" may stand instead (SCC_GET_ALL|SCC_GET_RECURSIVE). Commands may also be given by their
//   short names (get, checkout, checkin, uncheckout, add, remove, diff, history, rename, properties,
//   options).
//
// - The provider's message boxes, dialogs and choosers are shown to the script's "user", who answers them:
//   every one is written to the transcript (a box with its caption, text, buttons and answer).
//   `answer-boxes [--check] ANSWER...` sets the answers of the boxes shown from then on, one per box in
//   order, the last one standing for every box after it; ANSWER is default (the box's default button, the
//   rule until one is set), ok, cancel, yes, no, abort, retry, ignore, try-again, continue, yes-to-all,
//   no-to-all, skip, skip-all, ignore-all or custom1 to custom4. An answer the box has no button for
//   presses its default button. --check also ticks the box's check box ("Don't ask me again").
//   `answer-dialog RESOURCE-ID ok|cancel` sets how later openings of that dialog are answered: ok clicks
//   its OK button, cancel presses Escape (every dialog's answer until set). Choosers are cancelled.
//   `dialog RESOURCE-ID STEP...` gives the steps of the next opening of that dialog (host/dialog_steps.h).
//   These rules hold for what the provider's own threads show too (the questions about files removed or
//   renamed outside the environment): whatever opens while a statement runs, or while `pause` or
//   `wait-dialog` waits, is written as it happens.
// - `pause MILLISECONDS` lets time pass with the environment at rest. `wait-dialog RESOURCE-ID
//   MILLISECONDS` waits at rest until an opening of that dialog has ended that no earlier wait-dialog
//   took (one that ended before the statement counts), at most MILLISECONDS; when none did, the run
//   stops as a failed expect does.
//
// The whole script is checked before anything runs; every faulty line is reported with its number.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace host::script {

// A fault in one line; line is 0 when the text was not part of a script.
class SyntaxError : public std::runtime_error {
public:
    SyntaxError(int line, const std::string& message);
    int line() const { return line_; }
    const std::string& message() const { return message_; }

private:
    int line_;
    std::string message_;
};

// The value of a variable, nullopt when it is not set.
using Lookup = std::function<std::optional<std::string>(const std::string& name)>;

// Looks variables up in the process environment (getenv).
std::optional<std::string> ProcessEnvironment(const std::string& name);

// Splits one line into its words; throws SyntaxError (line 0).
std::vector<std::string> SplitWords(std::string_view line, const Lookup& lookup);

struct Statement {
    int line = 0;
    std::string source; // the line as written, without its end
    std::string name;
    std::vector<std::string> args;              // the arguments, options taken out
    std::map<std::string, std::string> options; // "--comment" -> text; a switch maps to ""

    bool Has(const std::string& option) const { return options.count(option) != 0; }
    std::optional<std::string> Option(const std::string& option) const;
};

struct ParseResult {
    std::vector<Statement> statements;
    std::vector<SyntaxError> errors; // empty when the script is sound
};

ParseResult Parse(std::string_view text, const Lookup& lookup);

// One line per statement: its name, options and arguments, for --help.
std::string Usage();

// The operations of TestSetOptions by name: set 0, erase 1, append 2, remove 3; or their numbers.
std::optional<int> ParseTestOperation(std::string_view text);

} // namespace host::script
