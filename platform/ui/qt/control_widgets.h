// One widget per control kind: made once, then brought to the state the control keeps each time
// the dialog's state arrives. A person's actions on the widget go out through `emit`.
#pragma once

#include "platform/ui/qt/user_actions.h"
#include "platform/ui/qt/window_tree.h"

#include <functional>

class QWidget;

namespace ui::qt {

using Emit = std::function<void(UserAction action)>;

// The text of a label or button without its "&" mnemonic marks ("&&" is one "&").
std::string WithoutMnemonic(const std::string& text);

// `updating` is true while the window brings widgets to the layer's state, so that their change
// signals are not taken for a person's actions.
QWidget* MakeControlWidget(const WindowNode& node, QWidget* parent, const Emit& emit, const bool& updating);
// False when the widget cannot follow the update (a log's added lines that do not join what it
// shows): it needs the control's state whole.
bool ShowControlState(QWidget* widget, const WindowNode& node);
// While a person's action holds the control: a log's added lines only, where the person left the view.
void ShowAddedLines(QWidget* widget, const WindowNode& node);

} // namespace ui::qt
