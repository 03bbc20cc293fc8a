// What a script's user does in a dialog, as the words after `dialog RESOURCE-ID` say it:
//
//   type ID TEXT         types TEXT at the caret of an edit, rich edit or combo box, one character at a time
//   set-text ID TEXT     replaces the text of an edit, rich edit or combo box
//   check ID             ticks a check box (or picks a radio button); uncheck ID clears a check box
//   select ID INDEX      picks the item (counted from 0) of a list box, combo box, list view or tab
//   select-text ID TEXT  picks the item with that text
//   select-rows ID INDEX...  picks several rows of a list view or multiple-selection list box: a click on
//                        the first, control-clicks on the others
//   click-link ID N      clicks link N (counted from 0, in the order of the text) of a rich edit
//   click ID             clicks a button (OK is 1, Cancel 2)
//   close                the dialog's close box
//
// Control ids and indexes are decimal or 0x hexadecimal.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct DialogStep {
    enum class Action {
        Type,
        SetText,
        Check,
        Uncheck,
        Select,
        SelectText,
        SelectRows,
        Click,
        ClickLink,
        Close
    };
    Action action = Action::Click;
    int control = 0;
    int index = 0;            // Select, ClickLink
    std::vector<int> indexes; // SelectRows
    std::string text;         // Type, SetText, SelectText
};

// The steps of the words; nullopt, with `error` saying why, when they are not sound.
std::optional<std::vector<DialogStep>> ParseDialogSteps(const std::vector<std::string>& words,
                                                        std::string& error);

// A step as a script writes it: type 1121 "two\nlines".
std::string StepText(const DialogStep& step);

// The step words, joined with "|" (for usage texts and faults).
std::string DialogStepWords();

// Text in double quotes as a script writes it: \" \\ \n \r \t escaped, other control characters as \xNN.
std::string ScriptQuoted(std::string_view text);

} // namespace host
