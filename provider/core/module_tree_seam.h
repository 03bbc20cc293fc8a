// The repository tree browser, as the dialogs of the compare part reach it (the dialogs part, which
// builds it, installs the entry; until then there is none).
#pragma once

#include "platform/win/types.h"
#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"

struct ModuleTreeRequest {
    // In: the URL browsed, the module opened at start (may be empty), the revision browsed.
    CStr Url;
    CStr PresetModule;
    CStr Revision = "HEAD";
    // Out after IDOK: the chosen folder (a chosen file's folder) and the chosen item's path, both
    // below Url; the path has a leading "/".
    CStr Module;
    CStr FileName;
};

// IDOK when the person chose an item; the browser holds its own reference on session.
using ModuleTreeEntry = int (*)(HWND owner, IKwScc& session, ModuleTreeRequest& request);

void InstallModuleTreeDialog(ModuleTreeEntry entry);
// Null when no part installed one.
ModuleTreeEntry ModuleTreeDialog();
