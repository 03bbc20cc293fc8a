// The provider's core: the SCC exports and their call frame, the session object's class
// (COrbelCvs) and its interface (IKwScc), settings and test mode, the output object, texts and
// their catalogue, paths and temporary names, message boxes, and the process-wide state.
//
// May use: platform components
//
// The core is the lowest part of the provider. It reaches the parts above it in one way only:
// through hooks it declares here, which the part that gives the body installs from its own
// Install*Part function, called once by the library's assembly (provider/provider.h) at start-up:
// - the session object: context_factory.h (every virtual of IKwScc is bound by the object made there)
// - the dialogs of the compare and dialog parts: dialog_seams.h
// - the progress dialog: progress_seam.h; message boxes: message_box.h
// - the shared tables of higher parts: RegisterSharedTableReset (process_state.h)
// - the watcher's known paths: known_paths_seam.h; the session values: session_values_lookup.h
// A session operation whose body is not built yet answers through pending/.
#pragma once
