// The dialogs part: the provider's own dialogs that the operations and exports show (the commit
// message dialog, the connect dialog and the repository tree browser, the options sheet and its
// pages, the progress window on its own thread, the advanced get dialog with its binding questions,
// and the removed and renamed file questions of the monitor worker), each on its template in the
// dialog layer, reached from below through the core's dialog entries and the progress sink.
//
// May use: platform components provider/core provider/session provider/operations provider/compare
#pragma once

// Registers the part's dialog templates, installs its dialog entries in the core and the chooser
// dialogs in the monitor worker. Once per process, before the first session is made.
void InstallDialogsPart();
