// A person's action on a mirrored window, carried from the GUI thread to the dialog's thread and
// done there through the control's User* operations (the notifications a person's action sends).
#pragma once

#include "platform/ui/defs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ui::qt {

struct UserAction {
    enum class Type {
        Click,       // a button
        Edit,        // an edit's text became `text` (typing, deleting, pasting)
        Select,      // item `index` of a combo box, list box, list view or tab
        DoubleClick, // item `index` of a list box or list view
        ToggleCheck, // item `index` of a list view or check list box; `path` of a tree view
        SelectTree,  // tree item by `path`
        ExpandTree,  // tree item by `path`, `flag`: expand or collapse
        Slide,       // a track bar to `index`
        ClickLink,   // a rich edit's character at `index`
        DropDown,    // a combo box's list opens (it shows once the dialog says so)
        CloseUp,     // a combo box's open list closed without a pick
        Key,         // virtual key `index` to the focused control of the dialog
        Close,       // the window's close box
        Focus,       // the keyboard focus moved to the control (Tab, a click)
        Move,        // the window was moved to `at` (screen, layer pixels)
        Scroll,      // a multi-line edit's view scrolled to put line `index` at its top
        Refresh,     // not a person's: the window lost track of the control and needs it whole
    };
    Type type = Type::Click;
    HWND dialog = nullptr;
    HWND control = nullptr;
    int index = 0;
    bool flag = false;
    std::string text;
    std::vector<std::string> path;
    POINT at{0, 0};
    uint64_t textGeneration = 0; // Scroll: of the text the person scrolled
    uint64_t seq = 0;            // the window's count of the person's actions, this one's
};

// Does the action on the calling thread, which owns the control; false (with why) when a person
// could not have done it (a disabled control, an item that is gone).
bool Apply(const UserAction& action, std::string& why);

} // namespace ui::qt
