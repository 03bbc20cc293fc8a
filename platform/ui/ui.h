// The MFC-shaped dialog layer: templates, controls, data exchange, message maps, the modal loop,
// the drivers that show dialogs, and message boxes.
//
// May use: platform/win
#pragma once
