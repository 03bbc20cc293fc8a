/*
 * Turns script text into checked statements, driven by one table that describes each statement's
 * arguments and options. Parse cuts the text into lines, SplitWords cuts a line into words and
 * expands variables, and FindSpec picks the table entry against which the words are sorted and
 * tested. A fault travels as a SyntaxError inside its line and is collected by Parse, so one bad
 * line does not hide the next. The usage text comes from the same table. The code that runs the
 * statements converts their words without testing them again, so loosening a check here breaks it
 * there.
 */
#include "host/script.h"

#include "host/dialog_steps.h"
#include "host/names.h"
#include "host/ui_driver.h"

#include <cctype>
#include <cstdlib>

namespace host::script {
namespace {

// Selects the test CheckKind applies to a word. The word stays text in the Statement and is
// converted again when the statement runs.
enum class Kind {
    Text,    // any word
    Value,   // a number or SCC names joined with "|"
    Command, // an SCC command
};

// The name serves twice: as the word in the usage line and as the subject of the fault when the
// argument is of the wrong kind.
struct Placeholder {
    const char* name;
    Kind kind;
};

// The name includes its leading dashes, because Parse compares it with the whole word. For a
// switch the kind is not consulted, as there is no value to test.
struct OptionSpec {
    const char* name;
    const char* valueName; // null for a switch
    Kind kind;
};

// Checks what the table cannot say; the fault's text, or nullopt.
using Check = std::optional<std::string> (*)(const Statement&);

// The table fills these fields by position, so a field added in the middle shifts every entry.
// With restName null a call takes exactly fixed.size() arguments; otherwise it takes fixed.size()
// + restMin or more.
struct StatementSpec {
    const char* name;
    std::vector<Placeholder> fixed; // the arguments every call has, in order
    const char* restName;           // the repeated argument (FILE, DIR), or null
    int restMin;                    // how many of it at least
    std::vector<OptionSpec> options;
    // Runs last in Parse, after the argument count and the kinds have passed, so it may index the
    // fixed arguments without testing the size. Null when the table says enough.
    Check check;
};

constexpr OptionSpec kComment{"--comment", "TEXT", Kind::Text};
constexpr OptionSpec kFlags{"--flags", "FLAGS", Kind::Value};

// No arguments at all pass, since 0 % 3 is 0. Four words leave a remainder of 1 and are refused
// before an operation is looked at.
std::optional<std::string> CheckTestOptions(const Statement& statement) {
    if (statement.args.size() % 3 != 0)
        return "test-set-options takes OPERATION PATH VALUE triples";
    // Steps from operation to operation: with six words it tests indexes 0 and 3. The paths and
    // values between them are accepted as they are.
    for (size_t i = 0; i < statement.args.size(); i += 3)
        if (!ParseTestOperation(statement.args[i]))
            return "unknown test operation '" + statement.args[i] + "' (set, erase, append, remove or 0-3)";
    return std::nullopt;
}

// Both arguments exist because the table asks for exactly two. The settings accepted here must
// match the host-set branch of Runner::Execute, which reaches the last of them by elimination.
std::optional<std::string> CheckHostSetting(const Statement& statement) {
    const std::string& key = statement.args[0];
    const std::string& value = statement.args[1];
    if (key == "cancel") {
        if (value != "on" && value != "off")
            return "host-set cancel takes on or off";
    } else if (key == "output-answer") {
        if (value != "ok" && value != "cancel")
            return "host-set output-answer takes ok or cancel";
    } else if (key == "stop-populate" || key == "stop-query-info-ex") {
        // "never" passes whatever count holds; other words must be a number of at least 1, so 0
        // and -2 are refused. Runner::Execute relies on this when it dereferences the number and
        // casts it to size_t.
        std::optional<LONG> count = ParseNumber(value);
        if (value != "never" && (!count || *count < 1))
            return "host-set " + key + " takes a count from 1 or never";
    } else {
        return "unknown host setting '" + key +
               "' (cancel, output-answer, stop-populate, stop-query-info-ex)";
    }
    return std::nullopt;
}

// Parse tests the kinds of the fixed arguments but not of the repeated ones, so the loop does it
// here. An empty list passes.
std::optional<std::string> CheckBoxAnswers(const Statement& statement) {
    for (const std::string& word : statement.args)
        if (!ParseBoxAnswer(word))
            return "unknown box answer '" + word + "' (" + BoxAnswerWords() + ")";
    return std::nullopt;
}

std::optional<std::string> CheckDialogAnswer(const Statement& statement) {
    if (statement.args[1] != "ok" && statement.args[1] != "cancel")
        return "answer-dialog takes ok or cancel";
    return std::nullopt;
}

// The steps start after RESOURCE-ID, and begin() + 1 is valid because the table demands at least
// two arguments. The parsed steps are dropped; Runner::Execute parses the same words again when
// the statement runs.
std::optional<std::string> CheckDialogSteps(const Statement& statement) {
    std::string error;
    if (!ParseDialogSteps({statement.args.begin() + 1, statement.args.end()}, error))
        return error;
    return std::nullopt;
}

const std::vector<StatementSpec>& Specs() {
    // Built on the first call and kept until the process ends, so the pointers FindSpec hands out
    // stay valid. A name added here needs a branch in Runner::Execute too, or the statement passes
    // the check and then fails when run; expect and wait-dialog are handled in Runner::Run
    // instead.
    static const std::vector<StatementSpec> specs = {
        // housekeeping
        {"initialize", {{"CALLER", Kind::Text}}, nullptr, 0, {}, nullptr},
        {"uninitialize", {}, nullptr, 0, {}, nullptr},
        {"get-version", {}, nullptr, 0, {}, nullptr},
        {"open-project",
         {{"USER", Kind::Text}, {"PROJECT", Kind::Text}, {"LOCALPATH", Kind::Text}, {"AUXPATH", Kind::Text}},
         nullptr,
         0,
         {kComment, kFlags},
         nullptr},
        {"close-project", {}, nullptr, 0, {}, nullptr},
        {"set-option", {{"OPTION", Kind::Value}, {"VALUE", Kind::Value}}, nullptr, 0, {}, nullptr},
        {"get-command-options", {{"COMMAND", Kind::Command}}, nullptr, 0, {}, nullptr},
        // status
        {"query-info", {}, "FILE", 0, {}, nullptr},
        {"query-info-ex", {}, "FILE", 0, {}, nullptr},
        {"dir-query-info", {}, "DIR", 0, {}, nullptr},
        {"get-events", {}, nullptr, 0, {}, nullptr},
        {"query-changes", {}, "FILE", 0, {}, nullptr},
        {"populate-list",
         {{"COMMAND", Kind::Command}},
         "FILE",
         0,
         {kFlags, {"--no-status", nullptr, Kind::Text}},
         nullptr},
        {"populate-dir-list", {}, "DIR", 0, {kFlags}, nullptr},
        {"enum-changed-files", {}, "FILE", 0, {}, nullptr},
        // file operations
        {"checkout", {}, "FILE", 1, {kComment, kFlags}, nullptr},
        {"checkin", {}, "FILE", 1, {kComment, kFlags}, nullptr},
        {"uncheckout", {}, "FILE", 1, {kFlags}, nullptr},
        {"get", {}, "FILE", 1, {kFlags}, nullptr},
        {"background-get", {}, "FILE", 1, {kFlags, {"--id", "NUMBER", Kind::Value}}, nullptr},
        {"add", {}, "FILE", 1, {kComment, kFlags}, nullptr},
        {"remove", {}, "FILE", 1, {kComment, kFlags}, nullptr},
        {"remove-dir", {}, "DIR", 1, {kComment, kFlags}, nullptr},
        {"rename",
         {{"OLD", Kind::Text}, {"NEW", Kind::Text}},
         nullptr,
         0,
         {{"--no-move", nullptr, Kind::Text}},
         nullptr},
        {"diff", {{"FILE", Kind::Text}}, nullptr, 0, {kFlags}, nullptr},
        {"dir-diff", {{"DIR", Kind::Text}}, nullptr, 0, {kFlags}, nullptr},
        {"history", {}, "FILE", 1, {kFlags}, nullptr},
        {"properties", {{"FILE", Kind::Text}}, nullptr, 0, {}, nullptr},
        {"run-scc", {}, "FILE", 0, {}, nullptr},
        {"add-from-scc", {}, nullptr, 0, {}, nullptr},
        {"add-files-from-scc",
         {{"USER", Kind::Text}, {"AUXPATH", Kind::Text}, {"DESTINATION", Kind::Text}},
         "FILE",
         1,
         {kComment},
         nullptr},
        // capabilities and small questions
        {"get-extended-capabilities", {{"CAPABILITY", Kind::Value}}, nullptr, 0, {}, nullptr},
        {"get-user-option", {{"OPTION", Kind::Value}}, nullptr, 0, {}, nullptr},
        {"is-multi-checkout-enabled", {}, nullptr, 0, {}, nullptr},
        {"will-create-scc-file", {}, "FILE", 0, {}, nullptr},
        // project binding
        {"get-proj-path",
         {{"USER", Kind::Text}, {"PROJECT", Kind::Text}, {"LOCALPATH", Kind::Text}, {"AUXPATH", Kind::Text}},
         nullptr,
         0,
         {{"--allow-change", nullptr, Kind::Text}},
         nullptr},
        {"create-sub-project",
         {{"USER", Kind::Text}, {"PARENT", Kind::Text}, {"NAME", Kind::Text}, {"AUXPATH", Kind::Text}},
         nullptr,
         0,
         {},
         nullptr},
        {"get-parent-project-path",
         {{"USER", Kind::Text}, {"PROJPATH", Kind::Text}, {"AUXPATH", Kind::Text}},
         nullptr,
         0,
         {},
         nullptr},
        {"begin-batch", {}, nullptr, 0, {}, nullptr},
        {"end-batch", {}, nullptr, 0, {}, nullptr},
        // the provider's own exports
        {"p-scc-properties", {}, nullptr, 0, {}, nullptr},
        {"test-set-test-mode", {}, nullptr, 0, {}, nullptr},
        {"test-set-options", {}, "OPERATION PATH VALUE", 0, {}, &CheckTestOptions},
        {"test-clear-glob-settings", {}, nullptr, 0, {}, nullptr},
        // the host's own
        {"expect", {{"RESULT", Kind::Value}}, nullptr, 0, {}, nullptr},
        {"host-set", {{"SETTING", Kind::Text}, {"VALUE", Kind::Text}}, nullptr, 0, {}, &CheckHostSetting},
        {"echo", {}, "WORD", 0, {}, nullptr},
        {"pause", {{"MILLISECONDS", Kind::Value}}, nullptr, 0, {}, nullptr},
        {"wait-dialog",
         {{"RESOURCE-ID", Kind::Value}, {"MILLISECONDS", Kind::Value}},
         nullptr,
         0,
         {},
         nullptr},
        {"answer-boxes", {}, "ANSWER", 0, {{"--check", nullptr, Kind::Text}}, &CheckBoxAnswers},
        {"answer-dialog",
         {{"RESOURCE-ID", Kind::Value}, {"ANSWER", Kind::Text}},
         nullptr,
         0,
         {},
         &CheckDialogAnswer},
        {"dialog", {{"RESOURCE-ID", Kind::Value}}, "STEP", 1, {}, &CheckDialogSteps},
    };
    return specs;
}

// The match is exact and case-sensitive, so "Get" is unknown while "get" is found.
const StatementSpec* FindSpec(const std::string& name) {
    for (const StatementSpec& entry : Specs())
        if (name == entry.name)
            return &entry;
    return nullptr;
}

// Returns just the fault and drops the converted value. The parameter what is the placeholder or
// option name that opens the message, as in "OPTION 'x' is neither a number nor ...".
std::optional<std::string> CheckKind(Kind kind, const std::string& word, const char* what) {
    switch (kind) {
    case Kind::Text:
        return std::nullopt;
    case Kind::Value:
        if (!ParseValue(word))
            return std::string(what) + " '" + word + "' is neither a number nor SCC names joined with |";
        return std::nullopt;
    case Kind::Command:
        if (!ParseCommand(word))
            return std::string(what) + " '" + word + "' is not an SCC command";
        return std::nullopt;
    }
    // No enumerator gets here; the line gives the path after the switch a return value.
    return std::nullopt;
}

// For checkout this gives "checkout [--comment TEXT] [--flags FLAGS] FILE...", and for echo, whose
// words may be left out, "echo [WORD]...".
std::string UsageOf(const StatementSpec& entry) {
    std::string line = entry.name;
    for (const OptionSpec& option : entry.options) {
        line += std::string(" [") + option.name;
        if (option.valueName != nullptr)
            line += std::string(" ") + option.valueName;
        line += "]";
    }
    for (const Placeholder& placeholder : entry.fixed)
        line += std::string(" ") + placeholder.name;
    if (entry.restName != nullptr)
        line += entry.restMin > 0 ? std::string(" ") + entry.restName + "..."
                                  : std::string(" [") + entry.restName + "]...";
    return line;
}

bool IsNameStart(char c) {
    // The cast is needed because isalpha is undefined for negative values other than EOF, and
    // bytes above 127 are negative where char is signed.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// At line[i] == '$': appends the variable's value (or the "$" itself) and moves i past what it used.
void ExpandVariable(std::string_view line, size_t& i, std::string& word, const Lookup& lookup) {
    std::string name;
    if (i + 1 < line.size() && line[i + 1] == '{') {
        // For "${WC}/a" with i at 0 the brace is found at 4, the name is the 2 characters from
        // index 2, and i moves to 5, the slash.
        size_t close = line.find('}', i + 2);
        if (close == std::string_view::npos)
            throw SyntaxError(0, "unterminated ${");
        name = std::string(line.substr(i + 2, close - i - 2));
        if (name.empty() || !IsNameStart(name[0]))
            throw SyntaxError(0, "bad variable name '${" + name + "}'");
        for (char c : name)
            if (!IsNameChar(c))
                throw SyntaxError(0, "bad variable name '${" + name + "}'");
        i = close + 1;
    } else if (i + 1 < line.size() && IsNameStart(line[i + 1])) {
        // Takes the longest run of name characters, so $WCfile asks for the variable WCfile;
        // braces are needed to end the name earlier.
        size_t end = i + 1;
        while (end < line.size() && IsNameChar(line[end]))
            ++end;
        name = std::string(line.substr(i + 1, end - i - 1));
        i = end;
    } else {
        // Covers a "$" at the end of the line or before a character such as a digit. In "$5" the
        // caller goes on with the 5.
        word += '$';
        ++i;
        return;
    }
    // An empty Lookup counts as one that knows no variable, since calling it would throw
    // std::bad_function_call. A variable that is set to an empty text passes and adds nothing.
    std::optional<std::string> value = lookup ? lookup(name) : std::nullopt;
    if (!value)
        throw SyntaxError(0, "variable " + name + " is not set");
    // The value is not scanned again, so blanks, quotes, "#" or "$" inside it are plain text and
    // cannot split the word.
    word += *value;
}

bool IsBlank(char c) {
    // A carriage return is a blank, so scripts with CR LF line ends read the same.
    return c == ' ' || c == '\t' || c == '\r';
}

} // namespace

// what() carries the "line N: " prefix when the number is known, while message_ keeps the bare
// text so that Parse can wrap it again without doubling the prefix.
SyntaxError::SyntaxError(int line, const std::string& message)
    : std::runtime_error(line > 0 ? "line " + std::to_string(line) + ": " + message : message), line_(line),
      message_(message) {}

// Copies the text at once, because a later change of the environment may invalidate what getenv
// returned. A variable that is set but empty gives an empty string, not nullopt.
std::optional<std::string> ProcessEnvironment(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

// Walks the line once with i as the single position; each round of the outer loop yields one word.
// A blank line or a pure comment gives an empty list, which Parse skips.
std::vector<std::string> SplitWords(std::string_view line, const Lookup& lookup) {
    std::vector<std::string> words;
    size_t i = 0;
    while (true) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        if (i >= line.size() || line[i] == '#')
            break;
        std::string word;
        while (i < line.size() && !IsBlank(line[i])) {
            char c = line[i];
            if (c == '$') {
                ExpandVariable(line, i, word, lookup);
            } else if (c == '"') {
                // From here to the closing quote blanks and "#" are ordinary text. The word is not
                // finished by that quote, since the loop around this goes on until a blank.
                ++i;
                while (true) {
                    if (i >= line.size())
                        throw SyntaxError(0, "unterminated quote");
                    c = line[i];
                    if (c == '"') {
                        ++i;
                        break;
                    }
                    if (c == '$') {
                        ExpandVariable(line, i, word, lookup);
                        // ExpandVariable has already moved i past the variable, so falling through
                        // to the ++i below would lose a character.
                        continue;
                    }
                    if (c == '\\') {
                        // A backslash at the very end leaves the quote open, and the test also
                        // keeps line[i + 1] within the line.
                        if (i + 1 >= line.size())
                            throw SyntaxError(0, "unterminated quote");
                        char escaped = line[i + 1];
                        switch (escaped) {
                        case '"':
                        case '\\':
                        case '$':
                            word += escaped;
                            break;
                        case 'n':
                            word += '\n';
                            break;
                        case 'r':
                            word += '\r';
                            break;
                        case 't':
                            word += '\t';
                            break;
                        default:
                            throw SyntaxError(0, std::string("unknown escape \\") + escaped);
                        }
                        i += 2;
                        continue;
                    }
                    word += c;
                    ++i;
                }
            } else {
                word += c;
                ++i;
            }
        }
        // Pushed even when empty: the word began at a character that is not a blank, so "" or a
        // variable with an empty value still counts as an argument and later ones keep their
        // places.
        words.push_back(std::move(word));
    }
    return words;
}

// A switch that was given yields an empty string, and nullopt means the option is absent.
std::optional<std::string> Statement::Option(const std::string& option) const {
    auto found = options.find(option);
    if (found == options.end())
        return std::nullopt;
    return found->second;
}

// A line adds one statement, one error or, when it has no words, nothing. The first fault ends the
// checks of its line.
ParseResult Parse(std::string_view text, const Lookup& lookup) {
    ParseResult result;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        // For "a\nb" the first round has end 1 and start 2; the second finds no line end and sets
        // start to the size, 3, which stops the loop. A final line end adds no extra line.
        size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
        start = end == std::string_view::npos ? text.size() : end + 1;
        ++lineNumber;
        try {
            std::vector<std::string> words = SplitWords(line, lookup);
            if (words.empty())
                continue;
            Statement statement;
            statement.line = lineNumber;
            // Taken from the raw line, so the transcript shows $NAME and not its value. The loop
            // below drops trailing blanks, among them the carriage return of a CR LF script.
            statement.source = std::string(line);
            while (!statement.source.empty() && IsBlank(statement.source.back()))
                statement.source.pop_back();
            statement.name = words[0];
            const StatementSpec* entry = FindSpec(statement.name);
            if (entry == nullptr)
                throw SyntaxError(lineNumber, "unknown statement '" + statement.name + "'");
            bool optionsEnded = false;
            for (size_t i = 1; i < words.size(); ++i) {
                const std::string& word = words[i];
                // Quotes are gone by now, so a quoted "--flags" is still read as an option. A word
                // like -5 has a single dash and stays an argument.
                if (optionsEnded || word.size() < 2 || word.compare(0, 2, "--") != 0) {
                    statement.args.push_back(word);
                    continue;
                }
                if (word == "--") {
                    optionsEnded = true;
                    continue;
                }
                const OptionSpec* option = nullptr;
                for (const OptionSpec& candidate : entry->options)
                    if (word == candidate.name)
                        option = &candidate;
                if (option == nullptr)
                    throw SyntaxError(lineNumber, statement.name + " has no option " + word);
                if (statement.Has(word))
                    throw SyntaxError(lineNumber, word + " is given twice");
                std::string value;
                if (option->valueName != nullptr) {
                    if (i + 1 >= words.size())
                        throw SyntaxError(lineNumber, word + " needs a value");
                    // Takes the next word whatever it looks like, so "--comment --flags" stores
                    // the text "--flags". The reference word still names the option, which becomes
                    // the key in the map.
                    value = words[++i];
                    if (auto fault = CheckKind(option->kind, value, word.c_str()))
                        throw SyntaxError(lineNumber, *fault);
                }
                statement.options[word] = value;
            }
            size_t fixed = entry->fixed.size();
            size_t count = statement.args.size();
            // Comes before the kind tests, because they and entry->check index args on the
            // strength of it. For dialog one fixed argument and a restMin of 1 make two the least.
            if (count < fixed + static_cast<size_t>(entry->restMin) ||
                (entry->restName == nullptr && count > fixed))
                throw SyntaxError(lineNumber, "usage: " + UsageOf(*entry));
            for (size_t i = 0; i < fixed; ++i)
                if (auto fault = CheckKind(entry->fixed[i].kind, statement.args[i], entry->fixed[i].name))
                    throw SyntaxError(lineNumber, *fault);
            if (entry->check != nullptr)
                if (auto fault = entry->check(statement))
                    throw SyntaxError(lineNumber, *fault);
            result.statements.push_back(std::move(statement));
        } catch (const SyntaxError& error) {
            result.errors.emplace_back(lineNumber, error.message());
        }
    }
    return result;
}

std::string Usage() {
    std::string usage;
    for (const StatementSpec& entry : Specs())
        usage += UsageOf(entry) + "\n";
    return usage;
}

// The index in kNames is the operation's number, so the order of the names matters. "append" and
// "2" both give 2, while "02" matches nothing.
std::optional<int> ParseTestOperation(std::string_view text) {
    static constexpr const char* kNames[] = {"set", "erase", "append", "remove"};
    for (int i = 0; i < 4; ++i)
        if (text == kNames[i] || text == std::to_string(i))
            return i;
    return std::nullopt;
}

} // namespace host::script
