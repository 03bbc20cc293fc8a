// What a mirror is made from: a dialog window and its descendants as the layer shows them, read
// on the dialog's thread and handed to the GUI thread as plain data.
#pragma once

#include "platform/ui/controls/ctrldefs.h"
#include "platform/ui/snapshot.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ui::qt {

enum class WidgetKind {
    Dialog,
    Page, // a child dialog: a property page
    PushButton,
    CheckBox,
    RadioButton,
    GroupBox,
    Label,
    Frame, // static rectangles and etched lines
    Icon,
    Edit,
    RichEdit,
    ComboBox,
    ListBox,
    ListView,
    TreeView,
    Tab,
    Progress,
    TrackBar,
    Animation,
    Other,
};

// Rows of a list that differ from what the window was last sent: from `from` on, `removed` rows
// gave way to the rows given (items, rows and checks as the control's state has them) in a list
// of `before` rows. -1 for both: the rows given are the list whole.
struct RowSplice {
    int before = 0;
    int from = 0;
    int removed = 0;
    std::vector<std::string> items;
    std::vector<std::vector<std::string>> rows;
    std::vector<int> checks;
};

// A tree item changed since what the window was last sent: the item at the path (indexes from the
// top level down) takes the item's own state, and its children too when `children`. An empty path
// names the top level: the item's children are the tree whole.
struct TreePatch {
    std::vector<int> path;
    TreeItemState item;
    bool children = false;
};

struct WindowNode {
    WidgetKind kind = WidgetKind::Other;
    ControlState state; // rect: layer pixels in the parent's client area
    bool multiline = false;
    bool password = false;
    bool editableCombo = false;
    bool checkList = false;        // list box with check marks
    bool itemChecks = false;       // list or tree view with check boxes
    bool wrap = true;              // static text wraps at its width
    std::vector<int> columnWidths; // list view columns, layer pixels
    bool dropped = false;          // a combo box's list is open
    int openings = 0;              // how often a combo box's list was opened so far
    int icon = -1;                 // the icon resource an icon static shows
    bool clip = false;             // an animation control has a clip open
    bool playing = false;          // ... and plays it
    int selStart = 0, selEnd = 0;
    // Nothing of the control changed since the last read: its text, items, rows and tree are left
    // out, and its window keeps what it shows.
    bool same = false;
    // A multi-line edit's text is its part from this byte on (the whole of it when 0), of the
    // text of the generation: one that only had lines appended keeps its generation.
    size_t textFrom = 0;
    uint64_t textGeneration = 0;
    // The control's revision when read (0: a kind that keeps none).
    uint64_t revision = 0;
    // A list whose rows are logged, or a tree: the log's mark when its rows or items were read, and
    // how many rows it had.
    uint64_t rowMark = 0;
    int rowCount = 0;
    // A list whose rows came in part: its state's items, rows and checks are left out, and the
    // window applies the splices in order to the rows it shows.
    bool spliced = false;
    std::vector<RowSplice> splices;
    // A tree whose changed items came alone: its state's tree is left out, and the window applies
    // the patches in order.
    bool patched = false;
    std::vector<TreePatch> patches;
    std::vector<int> current; // a tree's selected item by its path; empty: none
    std::vector<WindowNode> children;
};

struct DialogShape {
    HWND hwnd = nullptr;
    HWND owner = nullptr;
    UINT templateId = 0;
    bool modal = false;
    SIZE layerBase{6, 13}; // the base units the layer laid the dialog out with
    SIZE client{0, 0};     // layer pixels
    int fontSize = 8;
    std::string fontFace;
    // How the window stands on the screen, as the window layer has it.
    RECT frame{0, 0, 0, 0}; // screen rectangle, layer pixels
    bool placed = false;    // the dialog's code set its place (or moved it from where it was made)
    bool active = false;    // its thread's active window: shown with activation
    bool topMost = false;
    bool toolWindow = false;
    BYTE alpha = 255; // a layered window's constant opacity
    WindowNode root;
    // The person's actions the dialog had done when it was read: a control acted on since shows
    // what the person made of it until a read after the action comes.
    uint64_t actionsDone = 0;
    bool changed = true;
};

// What the last read of a dialog found, kept on its thread: the next read leaves out the controls
// that did not change since, and gives only the lines added to a log.
struct ReadMemory {
    // The control (every control when null) is read whole the next time.
    void Forget(HWND control);

    // Each without its children; an edit's without its text, a list's without its rows and a
    // tree's without its items: their logs say what changed since.
    std::map<HWND, WindowNode> nodes;
    std::optional<DialogShape> top; // the dialog's own state, without its controls
};

// Reads the dialog; call on its thread. `changed` tells whether anything differs from the
// memory's read.
DialogShape ReadDialog(HWND dialog, bool modal, ReadMemory& memory);
// Folds an update the window has not taken yet into the newer one that replaces it.
void Merge(DialogShape& newer, DialogShape&& older);

} // namespace ui::qt
