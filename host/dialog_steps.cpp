/*
 * Turns the words of a script into dialog steps and dialog steps back into script text. One table,
 * kSteps, drives both directions: it says which operands follow each step word, and the parser,
 * the usage text and StepText all read it. The parser walks the words once from left to right and
 * gives up at the first bad one, with a message in `error`. Operands come in a fixed order:
 * control id, then index or indexes, then text.
 */
#include "host/dialog_steps.h"

#include "host/names.h"

namespace host {
namespace {

// One row of the step grammar. `index` and `indexes` share one place in the order, so a row sets
// at most one of them; indexName is the name the usage text gives that operand.
struct StepWord {
    const char* word;
    DialogStep::Action action;
    bool control; // takes a control id
    bool index;   // then an item index
    bool text;    // then a text
    bool indexes; // then one item index or more
    const char* indexName;
};

// Each Action needs a row here, or WordOf takes it for the first one. No word may read as a
// number, because the index run of select-rows ends at the first word that is none.
constexpr StepWord kSteps[] = {
    {"type", DialogStep::Action::Type, true, false, true, false, ""},
    {"set-text", DialogStep::Action::SetText, true, false, true, false, ""},
    {"check", DialogStep::Action::Check, true, false, false, false, ""},
    {"uncheck", DialogStep::Action::Uncheck, true, false, false, false, ""},
    {"select", DialogStep::Action::Select, true, true, false, false, "INDEX"},
    {"select-text", DialogStep::Action::SelectText, true, false, true, false, ""},
    {"select-rows", DialogStep::Action::SelectRows, true, false, false, true, "INDEX"},
    {"click", DialogStep::Action::Click, true, false, false, false, ""},
    {"click-link", DialogStep::Action::ClickLink, true, true, false, false, "N"},
    {"close", DialogStep::Action::Close, false, false, false, false, ""},
};

// The way back from an action to its row, used when a step is written out.
const StepWord& WordOf(DialogStep::Action action) {
    for (const StepWord& entry : kSteps)
        if (entry.action == action)
            return entry;
    // Not reached while the table has a row for each Action; it gives the function a result on
    // every path.
    return kSteps[0];
}

// Builds the form shown in faults, for example "select-rows ID INDEX..." or "click-link ID N".
std::string UsageOf(const StepWord& entry) {
    std::string usage = entry.word;
    if (entry.control)
        usage += " ID";
    if (entry.index)
        usage += std::string(" ") + entry.indexName;
    if (entry.indexes)
        usage += std::string(" ") + entry.indexName + "...";
    if (entry.text)
        usage += " TEXT";
    return usage;
}

} // namespace

// Example: select 1001 2 close gives two steps, a Select with control 1001 and index 2, then a
// Close. No words at all give an empty list, which is a success and not nullopt.
std::optional<std::vector<DialogStep>> ParseDialogSteps(const std::vector<std::string>& words,
                                                        std::string& error) {
    std::vector<DialogStep> steps;
    size_t i = 0;
    while (i < words.size()) {
        const StepWord* entry = nullptr;
        // The words in the table differ from each other, so at most one row matches.
        for (const StepWord& candidate : kSteps)
            if (words[i] == candidate.word)
                entry = &candidate;
        if (entry == nullptr) {
            error = "unknown dialog step '" + words[i] + "' (" + DialogStepWords() + ")";
            return std::nullopt;
        }
        ++i;
        DialogStep step;
        step.action = entry->action;
        // The fewest words the step can do with: select-text needs 1 + 0 + 1 = 2, and select-rows
        // needs 1 + 1 + 0 = 2, since its run must hold at least one index.
        size_t needed =
            (entry->control ? 1 : 0) + (entry->index || entry->indexes ? 1 : 0) + (entry->text ? 1 : 0);
        // `i` is at most words.size() here, so the subtraction cannot wrap. Once this passes, the
        // single operands below can be read without another bounds check.
        if (words.size() - i < needed) {
            error = "dialog step usage: " + UsageOf(*entry);
            return std::nullopt;
        }
        if (entry->control) {
            // The sign is not tested, unlike that of an index.
            std::optional<LONG> id = ParseNumber(words[i]);
            if (!id) {
                error = std::string(entry->word) + ": control id '" + words[i] + "' is no number";
                return std::nullopt;
            }
            step.control = static_cast<int>(*id);
            ++i;
        }
        if (entry->index) {
            std::optional<LONG> index = ParseNumber(words[i]);
            if (!index || *index < 0) {
                // The hint at select-text helps a script that gave an item's text where its number
                // belongs.
                error =
                    std::string(entry->word) + ": " +
                    (entry->action == DialogStep::Action::ClickLink
                         ? "link number '" + words[i] + "' is no number from 0"
                         : "item index '" + words[i] + "' is no number from 0 (select-text picks by text)");
                return std::nullopt;
            }
            step.index = static_cast<int>(*index);
            ++i;
        }
        // In select-rows 1001 0 2 5 click 1 the run takes 0, 2 and 5, stops at "click" and leaves
        // it for the next round.
        if (entry->indexes) {
            // The indexes run to the next word that is no number: no step word is one.
            while (i < words.size()) {
                std::optional<LONG> index = ParseNumber(words[i]);
                if (!index)
                    break;
                if (*index < 0) {
                    error = std::string(entry->word) + ": item index '" + words[i] + "' is no number from 0";
                    return std::nullopt;
                }
                step.indexes.push_back(static_cast<int>(*index));
                ++i;
            }
            // With no index taken `i` has not moved, and the count above made sure a word is
            // there, so words[i] is valid in the message.
            if (step.indexes.empty()) {
                error = std::string(entry->word) + ": item index '" + words[i] + "' is no number from 0";
                return std::nullopt;
            }
        }
        // Taken as it stands, even when it is a step word: type 1121 close types "close".
        if (entry->text)
            step.text = words[i++];
        steps.push_back(std::move(step));
    }
    return steps;
}

// Numbers come out in decimal however the script wrote them. The indexes need no flag, since the
// parser fills them for select-rows alone.
std::string StepText(const DialogStep& step) {
    const StepWord& entry = WordOf(step.action);
    std::string text = entry.word;
    if (entry.control)
        text += " " + std::to_string(step.control);
    if (entry.index)
        text += " " + std::to_string(step.index);
    for (int index : step.indexes)
        text += " " + std::to_string(index);
    if (entry.text)
        text += " " + ScriptQuoted(step.text);
    return text;
}

// Joins in table order, from "type|set-text" to "close"; the separator is left out before the
// first word.
std::string DialogStepWords() {
    std::string words;
    for (const StepWord& entry : kSteps)
        words += (words.empty() ? "" : "|") + std::string(entry.word);
    return words;
}

// The quote and the backslash are escaped here, so a"b becomes "a\"b"; other characters go through
// Printable one byte at a time, without sight of their neighbours.
std::string ScriptQuoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += Printable(std::string_view(&c, 1));
    }
    return out + "\"";
}

} // namespace host
