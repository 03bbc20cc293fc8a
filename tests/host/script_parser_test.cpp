// The script language: word splitting with quotes, escapes, comments and variables, and the statement
// checks that run before anything is called.
#include "host/dialog_steps.h"
#include "host/script.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using host::script::Parse;
using host::script::SplitWords;
using host::script::SyntaxError;

// Stands in for the environment, so the tables do not depend on real variables. nullopt means not
// set, which the parser reports as a fault, while EMPTY is set and gives an empty word.
std::optional<std::string> Vars(const std::string& name) {
    static const std::map<std::string, std::string> vars = {
        {"WC", "/tmp/wc"}, {"SPACED", "a b"}, {"EMPTY", ""}, {"_x1", "X"}};
    auto found = vars.find(name);
    if (found == vars.end())
        return std::nullopt;
    return found->second;
}

// On comments and quotes: a # opens a comment only where a word would start, so "get a#b" keeps it
// and "get a # trailing comment" drops the rest. Quotes may begin inside a word and join with what
// stands around them, so ab"c d"e is the one word "abc de", and a bare pair of quotes is an empty
// word that still counts.
TEST(HostScriptWords, OneTableOfLines) {
    struct Case {
        const char* line;
        std::vector<std::string> words; // expected when error is null
        // A quoted text that ends in a single backslash is reported as an unterminated quote, not
        // as an unknown escape.
        const char* error;              // expected fault text, or null
    };
    // On variables: a name runs on over letters, digits and underscores, so $WC-1 gives /tmp/wc-1
    // while ${WC}file needs its braces. A $ that no name can follow stays as it is, as in $5 and
    // $$, but inside braces a bad name is a fault. Values are not split again: $SPACED is the one
    // word "a b". The carriage return of a CR LF line end counts as white space.
    const Case cases[] = {
        {"", {}, nullptr},
        {"   \t ", {}, nullptr},
        {"# a comment", {}, nullptr},
        {"   # indented comment", {}, nullptr},
        {"get a b", {"get", "a", "b"}, nullptr},
        {"get\ta  \t b", {"get", "a", "b"}, nullptr},
        {"get a # trailing comment", {"get", "a"}, nullptr},
        {"get a#b", {"get", "a#b"}, nullptr},
        {"get \"a # not a comment\"", {"get", "a # not a comment"}, nullptr},
        {"checkin --comment \"two words\" f", {"checkin", "--comment", "two words", "f"}, nullptr},
        {"x \"\"", {"x", ""}, nullptr},
        {"x \"\" \"\"", {"x", "", ""}, nullptr},
        {"x ab\"c d\"e", {"x", "abc de"}, nullptr},
        {R"(x "say \"hi\"")", {"x", "say \"hi\""}, nullptr},
        {R"(x "back\\slash")", {"x", "back\\slash"}, nullptr},
        {R"(x "a\nb\r\tc")", {"x", "a\nb\r\tc"}, nullptr},
        {R"(x "\$WC")", {"x", "$WC"}, nullptr},
        {R"(x C:\w\a.c)", {"x", "C:\\w\\a.c"}, nullptr},
        {"x $WC/a.c", {"x", "/tmp/wc/a.c"}, nullptr},
        {"x ${WC}file", {"x", "/tmp/wcfile"}, nullptr},
        {"x \"$WC/with space\"", {"x", "/tmp/wc/with space"}, nullptr},
        {"x $SPACED", {"x", "a b"}, nullptr},
        {"x $EMPTY y", {"x", "", "y"}, nullptr},
        {"x $_x1$_x1", {"x", "XX"}, nullptr},
        {"x $WC-1", {"x", "/tmp/wc-1"}, nullptr},
        {"x a$", {"x", "a$"}, nullptr},
        {"x $5 $ $$", {"x", "$5", "$", "$$"}, nullptr},
        {"get a\r", {"get", "a"}, nullptr},
        {"x \"open", {}, "unterminated quote"},
        {R"(x "ends with \)", {}, "unterminated quote"},
        {R"(x "\q")", {}, "unknown escape \\q"},
        {"x $NOT_SET", {}, "variable NOT_SET is not set"},
        {"x \"$NOT_SET\"", {}, "variable NOT_SET is not set"},
        {"x ${WC", {}, "unterminated ${"},
        {"x ${}", {}, "bad variable name '${}'"},
        {"x ${1A}", {}, "bad variable name '${1A}'"},
        {"x ${A-B}", {}, "bad variable name '${A-B}'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        if (c.error == nullptr) {
            EXPECT_EQ(SplitWords(c.line, &Vars), c.words);
            continue;
        }
        try {
            // The call must throw. Without the failure added after it, a row whose fault goes
            // unnoticed would pass in silence.
            SplitWords(c.line, &Vars);
            ADD_FAILURE() << "no error";
        } catch (const SyntaxError& error) {
            // message() is the bare fault text. what() puts the line number in front of it, as the
            // test of the faulty lines below shows.
            EXPECT_EQ(error.message(), c.error);
        }
    }
}

// Names, options, argument counts and values are all judged while parsing, so a bad statement is
// known before a provider is involved. Options may stand before or after the arguments, and --
// ends them: "checkin -- --bogus" checks in a file called --bogus. Statement names are
// case-sensitive, so Checkin is unknown.
TEST(HostScriptStatements, OneTableOfChecks) {
    struct Case {
        // Where a number is wanted, decimal, negative and 0x forms or SCC names joined with | will
        // do. 0x40C is 4 * 256 + 12 = 1036, the same dialog as in the rows around it. Only a
        // double dash makes an option, so -15 and -1 reach the value checks.
        const char* line;
        const char* error; // null: accepted
    };
    // The indexes of select-rows run up to the next step: "select-rows 1026 0 2 3 click 1044" has
    // three and then a click. At least one is needed, so in "select-rows 1026 click 1" the word
    // click is taken for an index and refused. The -2 after 0 is a bad index too, not an unknown
    // step. Later steps are checked like the first: "click 1 select 1123" fails for its second
    // step.
    const Case cases[] = {
        {"initialize \"Microsoft Visual C++\"", nullptr},
        {"initialize", "usage: initialize CALLER"},
        {"initialize a b", "usage: initialize CALLER"},
        {"uninitialize now", "usage: uninitialize"},
        {"open-project user proj /w \"\"", nullptr},
        {"open-project user proj /w",
         "usage: open-project [--comment TEXT] [--flags FLAGS] USER PROJECT LOCALPATH AUXPATH"},
        {"open-project --flags SCC_OP_SILENTOPEN u p /w a --comment c", nullptr},
        {"checkin --comment x", "usage: checkin [--comment TEXT] [--flags FLAGS] FILE..."},
        {"checkin --comment", "--comment needs a value"},
        {"checkin --comment a --comment b f", "--comment is given twice"},
        {"checkin --bogus f", "checkin has no option --bogus"},
        {"checkin -- --bogus", nullptr},
        {"uncheckout --comment x f", "uncheckout has no option --comment"},
        {"get --flags SCC_GET_ALL|SCC_GET_RECURSIVE /w", nullptr},
        {"get --flags SCC_GET_EVERYTHING /w",
         "--flags 'SCC_GET_EVERYTHING' is neither a number nor SCC names joined with |"},
        {"query-info", nullptr},
        {"populate-list checkin a b", nullptr},
        {"populate-list --no-status SCC_COMMAND_ADD", nullptr},
        {"populate-list fetch a", "COMMAND 'fetch' is not an SCC command"},
        {"set-option SCC_OPT_HASCANCELMODE SCC_OPT_HCM_YES", nullptr},
        {"set-option 3 yes", "VALUE 'yes' is neither a number nor SCC names joined with |"},
        {"get-extended-capabilities SCC_EXCAP_QUERYCHANGES", nullptr},
        {"rename a", "usage: rename [--no-move] OLD NEW"},
        {"rename --no-move a b", nullptr},
        {"background-get --id 7 a", nullptr},
        {"test-set-options set /SVN/A 1 remove /SVN/B \"\"", nullptr},
        {"test-set-options 2 /SVN/A 1", nullptr},
        {"test-set-options", nullptr},
        {"test-set-options set /SVN/A", "test-set-options takes OPERATION PATH VALUE triples"},
        {"test-set-options change /SVN/A 1",
         "unknown test operation 'change' (set, erase, append, remove or 0-3)"},
        {"expect SCC_OK", nullptr},
        {"expect -15", nullptr},
        {"expect success", "RESULT 'success' is neither a number nor SCC names joined with |"},
        {"host-set cancel on", nullptr},
        {"host-set cancel maybe", "host-set cancel takes on or off"},
        {"host-set output-answer cancel", nullptr},
        {"host-set stop-populate 2", nullptr},
        {"host-set stop-query-info-ex never", nullptr},
        {"host-set stop-populate 0", "host-set stop-populate takes a count from 1 or never"},
        {"host-set colour red",
         "unknown host setting 'colour' (cancel, output-answer, stop-populate, stop-query-info-ex)"},
        {"echo", nullptr},
        {"dialog 1036 type 1121 \"Fix \\\"it\\\"\" check 1120 click 1", nullptr},
        {"dialog 0x40C uncheck 1120 select 1123 0 select-text 1124 \"a b\" set-text 3001 \"\" close",
         nullptr},
        {"dialog 1036", "usage: dialog RESOURCE-ID STEP..."},
        {"dialog ok click 1", "RESOURCE-ID 'ok' is neither a number nor SCC names joined with |"},
        {"dialog 1036 press 1",
         "unknown dialog step 'press' "
         "(type|set-text|check|uncheck|select|select-text|select-rows|click|click-link|close)"},
        {"dialog 1001 select-rows 1026 0 2 3 click 1044 click-link 1008 1", nullptr},
        {"dialog 1001 select-rows 1026", "dialog step usage: select-rows ID INDEX..."},
        {"dialog 1001 select-rows 1026 click 1", "select-rows: item index 'click' is no number from 0"},
        {"dialog 1001 select-rows 1026 0 -2", "select-rows: item index '-2' is no number from 0"},
        {"dialog 1001 click-link 1008", "dialog step usage: click-link ID N"},
        {"dialog 1001 click-link 1008 first", "click-link: link number 'first' is no number from 0"},
        {"wait-dialog 1035 60000", nullptr},
        {"wait-dialog 1035", "usage: wait-dialog RESOURCE-ID MILLISECONDS"},
        {"wait-dialog 1035 soon", "MILLISECONDS 'soon' is neither a number nor SCC names joined with |"},
        {"dialog 1036 click OK", "click: control id 'OK' is no number"},
        {"dialog 1036 type 1121", "dialog step usage: type ID TEXT"},
        {"dialog 1036 click 1 select 1123", "dialog step usage: select ID INDEX"},
        {"dialog 1036 select 1123 beta",
         "select: item index 'beta' is no number from 0 (select-text picks by text)"},
        {"dialog 1036 select 1123 -1",
         "select: item index '-1' is no number from 0 (select-text picks by text)"},
        {"dialog 1036 type 1121 --x", "dialog has no option --x"},
        {"dialog 1036 -- type 1121 --x", nullptr},
        {"chekin f", "unknown statement 'chekin'"},
        {"Checkin f", "unknown statement 'Checkin'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        host::script::ParseResult result = Parse(c.line, &Vars);
        if (c.error == nullptr) {
            // The text after << is evaluated only when the expectation fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(result.errors.empty()) << result.errors.front().what();
            EXPECT_EQ(result.statements.size(), 1u);
        } else {
            // The checks below read errors[0], so the test has to stop here when there is none.
            // One faulty line gives exactly one error.
            ASSERT_EQ(result.errors.size(), 1u);
            EXPECT_EQ(result.errors[0].message(), c.error);
            EXPECT_EQ(result.errors[0].line(), 1);
            EXPECT_TRUE(result.statements.empty());
        }
    }
}

TEST(HostScriptStatements, ArgumentsAndOptionsAreSeparated) {
    // An option after the file, a switch to plain arguments by -- and a variable all meet in this
    // line. The arguments keep their order, with the options, their values and the -- itself taken
    // out, so --odd is left as a file name.
    host::script::ParseResult result =
        Parse("checkin $WC/a.c --comment \"fix it\" --flags SCC_KEEP_CHECKEDOUT -- --odd name", &Vars);
    ASSERT_TRUE(result.errors.empty());
    const host::script::Statement& statement = result.statements.at(0);
    EXPECT_EQ(statement.name, "checkin");
    EXPECT_EQ(statement.args, (std::vector<std::string>{"/tmp/wc/a.c", "--odd", "name"}));
    EXPECT_EQ(statement.Option("--comment"), "fix it");
    EXPECT_EQ(statement.Option("--flags"), "SCC_KEEP_CHECKEDOUT");
    EXPECT_FALSE(statement.Has("--no-move"));

    result = Parse("rename --no-move a b", &Vars);
    ASSERT_TRUE(result.errors.empty());
    // This option takes no value, so a and b stay arguments. Has tells that it was given, and
    // Option gives an empty string for it.
    EXPECT_TRUE(result.statements.at(0).Has("--no-move"));
    EXPECT_EQ(result.statements.at(0).Option("--no-move"), "");
}

TEST(HostScriptStatements, EveryFaultyLineIsReportedWithItsNumber) {
    const char* script = "# setup\n"
                         "initialize host\r\n"
                         "\n"
                         "chekout a\n"
                         "get \"open\n"
                         "query-info $WC/a.c   \n"
                         "checkin --flags nope a\n";
    host::script::ParseResult result = Parse(script, &Vars);
    // Parsing goes on after a faulty line, so one pass finds all three faults and still keeps the
    // two sound statements.
    ASSERT_EQ(result.errors.size(), 3u);
    EXPECT_EQ(result.errors[0].line(), 4);
    EXPECT_EQ(result.errors[1].line(), 5);
    EXPECT_EQ(result.errors[2].line(), 7);
    EXPECT_EQ(std::string(result.errors[2].what()),
              "line 7: --flags 'nope' is neither a number nor SCC names joined with |");
    ASSERT_EQ(result.statements.size(), 2u);
    EXPECT_EQ(result.statements[0].line, 2);
    // The source is the line as written, for the transcript: the carriage return and the trailing
    // blanks are gone, but $WC in the second one is not replaced by its value.
    EXPECT_EQ(result.statements[0].source, "initialize host");
    EXPECT_EQ(result.statements[1].line, 6);
    EXPECT_EQ(result.statements[1].source, "query-info $WC/a.c");
}

} // namespace

namespace {

// What a dialog statement's words become, and how a step reads back in the transcript: the quotes,
// backslashes and line breaks of a typed text survive both ways.
TEST(HostDialogSteps, StepsKeepTheirTextsAndReadBackAsWritten) {
    // In this raw string \n is two characters, as in a script file. The parser makes a line break
    // of it, and one backslash of the pair before the w.
    const char* line =
        R"(dialog 1036 type 1121 "Fix \"quoted\" text\nC:\\w" check 1120 select 7 2 select-rows 9 0 3 5 click-link 8 1 close)";
    host::script::ParseResult result = Parse(line, &Vars);
    ASSERT_TRUE(result.errors.empty()) << result.errors.front().what();
    const std::vector<std::string>& args = result.statements.at(0).args;
    std::string error;
    // The first argument is the dialog's id, so the steps begin at the second. The statement check
    // has already made sure that there is an id and a step after it.
    auto steps = host::ParseDialogSteps({args.begin() + 1, args.end()}, error);
    ASSERT_TRUE(steps) << error;
    ASSERT_EQ(steps->size(), 6u);
    EXPECT_EQ((*steps)[0].action, host::DialogStep::Action::Type);
    EXPECT_EQ((*steps)[0].control, 1121);
    EXPECT_EQ((*steps)[0].text, "Fix \"quoted\" text\nC:\\w");
    EXPECT_EQ((*steps)[2].index, 2);
    // select-rows fills the list of indexes. select and click-link each put their one number, a
    // row or a link, into index.
    EXPECT_EQ((*steps)[3].indexes, (std::vector<int>{0, 3, 5}));
    EXPECT_EQ((*steps)[4].index, 1);
    std::vector<std::string> texts;
    for (const host::DialogStep& step : *steps)
        texts.push_back(host::StepText(step));
    // StepText escapes the text again, so a typed line break shows as \n and each step stays on
    // one transcript line.
    EXPECT_EQ(texts,
              (std::vector<std::string>{R"(type 1121 "Fix \"quoted\" text\nC:\\w")", "check 1120",
                                        "select 7 2", "select-rows 9 0 3 5", "click-link 8 1", "close"}));
}

} // namespace
