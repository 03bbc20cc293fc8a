// The history dialog's choose-revision mode, as the dialogs that ask for a revision reach it: the
// part that builds the history dialog installs the entry; until then there is none.
#pragma once

#include "platform/win/types.h"
#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"

// Shows the history of url for the person to pick a revision. IDOK with the chosen revision in
// revision (empty when no row was chosen); the dialog holds its own reference on session.
using ChooseRevisionEntry = int (*)(HWND owner, IKwScc& session, const CStr& url, CStr& revision);

// A null entry takes the installed one out.
void InstallChooseRevisionDialog(ChooseRevisionEntry entry);
// Null when no part installed one.
ChooseRevisionEntry ChooseRevisionDialog();
