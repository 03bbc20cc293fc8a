// Dialog templates as data: what a dialog resource held (id, caption, font, size, styles and the
// controls with class, id, text, style and rectangle in dialog units, plus the initial items of
// list and combo boxes, which Windows kept beside the template). Each dialog class writes its
// template and registers it under its resource id; a dialog makes its controls from it.
//
// The rc namespace makes controls with the default styles the resource compiler gave each
// statement (visible child; LTEXT is a group start, EDITTEXT has a border and a tab stop, ...),
// so a template reads like the resource script it stands for.
#pragma once

#include "platform/ui/controls/ctrldefs.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace ui {

struct ControlTemplate {
    std::string className;
    int id = -1;
    std::string text;
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    std::vector<std::string> items;   // combo and list boxes

    ControlTemplate& Style(DWORD add) {
        style |= add;
        return *this;
    }
    ControlTemplate& NotStyle(DWORD remove) {
        style &= ~remove;
        return *this;
    }
    ControlTemplate& Items(std::initializer_list<const char*> list) {
        items.assign(list.begin(), list.end());
        return *this;
    }
    ControlTemplate& Items(std::vector<std::string> list) {
        items = std::move(list);
        return *this;
    }
};

struct DialogTemplate {
    UINT id = 0;
    std::string caption;
    std::string fontFace = "MS Shell Dlg";
    int fontSize = 8;
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    std::vector<ControlTemplate> controls;
};

// The registry of templates by resource id: a later registration of an id replaces the earlier.
void RegisterTemplate(DialogTemplate dialogTemplate);
// A copy of the registered template, or false when the id is unknown.
bool FindTemplate(UINT id, DialogTemplate& out);

// Statements of a resource script.
namespace rc {
ControlTemplate LText(const std::string& text, int id, int x, int y, int cx, int cy, DWORD style = 0);
ControlTemplate CText(const std::string& text, int id, int x, int y, int cx, int cy, DWORD style = 0);
ControlTemplate RText(const std::string& text, int id, int x, int y, int cx, int cy, DWORD style = 0);
ControlTemplate PushButton(const std::string& text, int id, int x, int y, int cx, int cy, DWORD style = 0);
ControlTemplate DefPushButton(const std::string& text, int id, int x, int y, int cx, int cy, DWORD style = 0);
ControlTemplate AutoCheckBox(const std::string& text, int id, int x, int y, int cx, int cy, DWORD style = 0);
ControlTemplate AutoRadioButton(const std::string& text, int id, int x, int y, int cx, int cy,
                                DWORD style = 0);
ControlTemplate GroupBox(const std::string& text, int id, int x, int y, int cx, int cy, DWORD style = 0);
ControlTemplate EditText(int id, int x, int y, int cx, int cy, DWORD style = 0);
ControlTemplate ComboBox(int id, int x, int y, int cx, int cy, DWORD style = 0);
ControlTemplate ListBox(int id, int x, int y, int cx, int cy, DWORD style = 0);
// An icon resource shown by a static (its text is "#" and the icon id).
ControlTemplate Icon(int iconId, int id, int x, int y, DWORD style = 0);
// Any class, with only the styles given (and the visible child the compiler always added).
ControlTemplate Control(const std::string& text, int id, const std::string& className, DWORD style, int x,
                        int y, int cx, int cy, DWORD exStyle = 0);
} // namespace rc

} // namespace ui
