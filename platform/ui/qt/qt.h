// The driver that shows the dialog layer's windows as real windows, on Qt 6 Widgets.
//
// Every dialog the layer makes from a template is mirrored by a Qt window: each control becomes a
// widget at its place (dialog units scaled by the font the window really uses), shows the state
// the control keeps, and hands a person's actions back to the control's User* operations, on the
// dialog's own thread. Widgets live on one GUI thread that the driver owns; modal loops stay on
// the threads that start them.
//
// May use: platform/ui platform/win
#pragma once

#include "platform/ui/qt/qt_driver.h"
