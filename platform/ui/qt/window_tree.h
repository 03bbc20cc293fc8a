// What a mirror is made from: a dialog window and its descendants as the layer shows them, read
// on the dialog's thread and handed to the GUI thread as plain data.
#pragma once

#include "platform/ui/controls/ctrldefs.h"
#include "platform/ui/snapshot.h"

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
};

// Reads the dialog; call on its thread.
DialogShape ReadDialog(HWND dialog, bool modal);

} // namespace ui::qt
