// The plain message box: the button set, icon and default button of a style, shown through the
// current driver. A box is modal to its owner's top-level window, which is disabled while it
// is up.
#pragma once

#include "platform/ui/driver.h"

#include <string>
#include <vector>

namespace ui {

// The application's name (the default caption of the framework's boxes); the program's name
// until set.
std::string AppName();
void SetAppName(const std::string& name);

// The buttons of a plain box style, in the order shown ("OK", "Cancel", "&Yes", ...).
std::vector<BoxButton> PlainButtons(UINT style);
// The default button's id: MB_DEFBUTTONn counts among `buttons`; the first when out of range.
int DefaultButton(const std::vector<BoxButton>& buttons, UINT style);

// What Escape answers in a box of these buttons: Cancel when it has one, else its only button
// (IDCANCEL when neither).
int EscapeAnswer(const std::vector<BoxButton>& buttons);

// Shows a box through the current driver with its owner disabled meanwhile; the answer. A box whose
// owner is destroyed while it shows ends as Escape would end it.
BoxResponse ShowBox(const BoxRequest& request);

// The plain message box (what MessageBoxA did): the pressed button's id.
int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT style);

// A fault of the program that the dialog layer found (a dialog without template, an unknown
// control class): handed to the current driver, which reports it loudly.
void ReportFault(const std::string& text);

} // namespace ui
