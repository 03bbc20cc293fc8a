// The provider's message boxes through the dialog layer: the session's boxes through the
// XMessageBox kit, the plain ones as the plain box, both shown by the driver in force (the headless
// one when no display is set, which answers from its script and fails fast without one).
#pragma once

// Installs the dialog layer as the handler of the provider's boxes (library start-up).
void InstallDialogLayerBoxes();
