// What a window shows, read from the layer's state: the records drivers keep and tests assert on.
#pragma once

#include "platform/ui/defs.h"

#include <string>
#include <utility>
#include <vector>

namespace ui {

struct TreeItemState {
    std::string text;
    int image = -1;
    int selectedImage = -1;
    bool expanded = false;
    bool selected = false;
    bool hasChildren = false; // it has children, or promises them (they come when it expands)
    int checked = -1;         // -1 without check boxes
    std::vector<TreeItemState> children;

    bool operator==(const TreeItemState&) const = default;
};

struct ControlState {
    HWND hwnd = nullptr;
    int id = 0;
    std::string className;
    std::string kind; // "push button", "check box", "edit", "tree view", ...
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    bool enabled = true;
    bool visible = true;
    bool focused = false;
    RECT rect{};      // pixels, in the parent's client coordinates
    int checked = -1; // check boxes and radio buttons: BST_*; -1 for others
    bool readOnly = false;
    bool isDefault = false;                       // the default push button
    std::vector<std::string> items;               // combo and list boxes, tabs
    std::vector<int> selection;                   // selected item indexes
    std::vector<int> checks;                      // check list box and list view marks, per item
    std::vector<std::string> columns;             // list view headings
    std::vector<std::vector<std::string>> rows;   // list view cells
    std::vector<TreeItemState> tree;              // tree view top level
    int position = 0, rangeMin = 0, rangeMax = 0; // progress and track bars, first visible line
    std::vector<std::pair<int, int>> underlines;  // rich edit ranges [first, end)
    std::vector<std::pair<int, int>> links;
    std::string font;   // "MS Sans Serif 8"; empty when none was set
    std::string detail; // anything else worth reading, such as "icon 128" or "playing 1007"
};

struct WindowState {
    HWND hwnd = nullptr;
    UINT templateId = 0;
    std::string className;
    std::string caption;
    bool enabled = true;
    bool visible = true;
    bool active = false;
    HWND owner = nullptr;
    RECT rect{};                        // screen pixels
    std::vector<ControlState> controls; // descendants in z-order (a sheet's pages included)

    // The first control with the id, null when none.
    const ControlState* Find(int id) const;
};

// Reads a window and its descendants on the window's thread; an empty record for an invalid one.
WindowState Snapshot(HWND window);
ControlState SnapshotControl(HWND control);

// A few lines that name the window and what its controls show, for failure messages.
std::string Describe(const WindowState& state);

} // namespace ui
