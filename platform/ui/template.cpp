/*
 * Keeps a process-wide table of dialog templates by resource id and builds the control records
 * that go into them. A template is assembled from the rc functions, handed over whole to
 * RegisterTemplate, and later copied out by FindTemplate. One mutex covers both the store and the
 * lookup, so the two may run on different threads. The rc functions touch no shared state: each
 * passes a window class and its default style bits to Make, which fills in the record.
 */
#include "platform/ui/template.h"

#include <map>
#include <mutex>

namespace ui {

namespace {

// A function-local static is built on first use, so a template can be registered from another
// file's static initializer, whatever order those run in.
std::mutex& RegistryLock() {
    static std::mutex lock;
    return lock;
}

std::map<UINT, DialogTemplate>& Registry() {
    static std::map<UINT, DialogTemplate> registry;
    return registry;
}

} // namespace

void RegisterTemplate(DialogTemplate dialogTemplate) {
    std::lock_guard<std::mutex> hold(RegistryLock());
    // The id is read out first because the move on the next line hands the template's contents to
    // the registry.
    UINT id = dialogTemplate.id;
    Registry()[id] = std::move(dialogTemplate);
}

// The copy is made under the lock, so the caller may change its template without touching the
// registered one. When the id is unknown, out keeps what it held.
bool FindTemplate(UINT id, DialogTemplate& out) {
    std::lock_guard<std::mutex> hold(RegistryLock());
    auto it = Registry().find(id);
    if (it == Registry().end())
        return false;
    out = it->second;
    return true;
}

namespace rc {

namespace {

// The style argument can only add bits to the visible child; to drop a default, call NotStyle on
// the result.
ControlTemplate Make(const std::string& className, const std::string& text, int id, DWORD style, int x, int y,
                     int cx, int cy) {
    ControlTemplate c;
    c.className = className;
    c.text = text;
    c.id = id;
    c.style = WS_CHILD | WS_VISIBLE | style;
    c.x = x;
    c.y = y;
    c.cx = cx;
    c.cy = cy;
    return c;
}

} // namespace

ControlTemplate LText(const std::string& text, int id, int x, int y, int cx, int cy, DWORD style) {
    return Make(WC_STATICA, text, id, SS_LEFT | WS_GROUP | style, x, y, cx, cy);
}

ControlTemplate CText(const std::string& text, int id, int x, int y, int cx, int cy, DWORD style) {
    return Make(WC_STATICA, text, id, SS_CENTER | WS_GROUP | style, x, y, cx, cy);
}

ControlTemplate RText(const std::string& text, int id, int x, int y, int cx, int cy, DWORD style) {
    return Make(WC_STATICA, text, id, SS_RIGHT | WS_GROUP | style, x, y, cx, cy);
}

ControlTemplate PushButton(const std::string& text, int id, int x, int y, int cx, int cy, DWORD style) {
    return Make(WC_BUTTONA, text, id, BS_PUSHBUTTON | WS_TABSTOP | style, x, y, cx, cy);
}

ControlTemplate DefPushButton(const std::string& text, int id, int x, int y, int cx, int cy, DWORD style) {
    return Make(WC_BUTTONA, text, id, BS_DEFPUSHBUTTON | WS_TABSTOP | style, x, y, cx, cy);
}

ControlTemplate AutoCheckBox(const std::string& text, int id, int x, int y, int cx, int cy, DWORD style) {
    return Make(WC_BUTTONA, text, id, BS_AUTOCHECKBOX | WS_TABSTOP | style, x, y, cx, cy);
}

// Unlike the other button helpers for input, this adds no tab stop, so a caller that wants
// WS_TABSTOP or WS_GROUP on a radio button passes it.
ControlTemplate AutoRadioButton(const std::string& text, int id, int x, int y, int cx, int cy, DWORD style) {
    return Make(WC_BUTTONA, text, id, BS_AUTORADIOBUTTON | style, x, y, cx, cy);
}

ControlTemplate GroupBox(const std::string& text, int id, int x, int y, int cx, int cy, DWORD style) {
    return Make(WC_BUTTONA, text, id, BS_GROUPBOX | style, x, y, cx, cy);
}

ControlTemplate EditText(int id, int x, int y, int cx, int cy, DWORD style) {
    return Make(WC_EDITA, "", id, ES_LEFT | WS_BORDER | WS_TABSTOP | style, x, y, cx, cy);
}

ControlTemplate ComboBox(int id, int x, int y, int cx, int cy, DWORD style) {
    // The combo box type is a number, not a set of flags: adding CBS_SIMPLE (1) to CBS_DROPDOWN
    // (2) would give 3, which is CBS_DROPDOWNLIST. The default is therefore used only when the
    // caller chose no type.
    DWORD kind = (style & CBS_TYPEMASK) != 0 ? 0 : CBS_SIMPLE;
    return Make(WC_COMBOBOXA, "", id, kind | WS_TABSTOP | style, x, y, cx, cy);
}

ControlTemplate ListBox(int id, int x, int y, int cx, int cy, DWORD style) {
    return Make(WC_LISTBOXA, "", id, LBS_NOTIFY | WS_BORDER | style, x, y, cx, cy);
}

ControlTemplate Icon(int iconId, int id, int x, int y, DWORD style) {
    return Make(WC_STATICA, "#" + std::to_string(iconId), id, SS_ICON | style, x, y, 0, 0);
}

ControlTemplate Control(const std::string& text, int id, const std::string& className, DWORD style, int x,
                        int y, int cx, int cy, DWORD exStyle) {
    ControlTemplate c = Make(className, text, id, style, x, y, cx, cy);
    c.exStyle = exStyle;
    return c;
}

} // namespace rc

} // namespace ui
