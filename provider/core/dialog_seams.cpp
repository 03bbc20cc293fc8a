// The dialogs that the exports show, through the entries their parts install.
#include "provider/core/dialog_seams.h"

#include "provider/core/pending/pending.h"

#include <mutex>

namespace {

std::mutex EntriesMutex;
DialogEntries Installed;

// The copy lets the lock go before a dialog is shown. Held during the call, it would block other
// threads for as long as the dialog is open, and an entry that shows a further dialog through this
// file would lock the same non-recursive mutex twice.
DialogEntries Entries() {
    std::lock_guard hold(EntriesMutex);
    return Installed;
}

// A null entry means "not given" and keeps what is installed. One part can thus install only
// ConnectDialog and another only DiffDialog, and both stay; an entry can be replaced this way but
// not taken out.
template <class Entry> void Replace(Entry& installed, Entry given) {
    if (given != nullptr)
        installed = given;
}

} // namespace

// One lock spans the whole update, so a reader sees the table either before or after it, not half
// changed. A new member of DialogEntries needs its own line here, or it is never installed.
void InstallDialogEntries(const DialogEntries& entries) {
    std::lock_guard hold(EntriesMutex);
    Replace(Installed.ConnectDialog, entries.ConnectDialog);
    Replace(Installed.HistoryDialog, entries.HistoryDialog);
    Replace(Installed.FileChooser, entries.FileChooser);
    Replace(Installed.DiffDialog, entries.DiffDialog);
    Replace(Installed.PropertiesSheet, entries.PropertiesSheet);
    Replace(Installed.AdvancedGetDialog, entries.AdvancedGetDialog);
    Replace(Installed.CommitMessageDialog, entries.CommitMessageDialog);
}

int ShowConnectDialog(HWND owner, IKwScc& session, ConnectDialogData& data) {
    if (auto entry = Entries().ConnectDialog)
        return entry(owner, session, data);
    // Reached only while no entry is installed. The call has to throw, since no return value
    // follows it; the other Show functions end the same way.
    ThrowNotAvailableYet("The connect dialog");
}

int ShowHistoryDialog(HWND owner, IKwScc& session, const char* file, bool* reload) {
    if (auto entry = Entries().HistoryDialog)
        return entry(owner, session, file, reload);
    ThrowNotAvailableYet("The history dialog");
}

int ShowFileChooser(HWND owner, const CStrList& names, CStr& chosen) {
    if (auto entry = Entries().FileChooser)
        return entry(owner, names, chosen);
    ThrowNotAvailableYet("The file chooser");
}

int ShowDiffDialog(HWND owner, IKwScc& session, const char* file) {
    if (auto entry = Entries().DiffDialog)
        return entry(owner, session, file);
    ThrowNotAvailableYet("The difference dialog");
}

// The session is a pointer here and goes to the entry untested, so the entry has to cope with
// whatever the caller passes, null included.
int ShowPropertiesSheet(HWND owner, IKwScc* session, const char* file) {
    if (auto entry = Entries().PropertiesSheet)
        return entry(owner, session, file);
    ThrowNotAvailableYet("The options sheet");
}

int ShowAdvancedGetDialog(HWND owner, IKwScc& session, bool warnFakeStatus, const CAdvancedGetOptions* preset,
                          CAdvancedGetOptions& result) {
    if (auto entry = Entries().AdvancedGetDialog)
        return entry(owner, session, warnFakeStatus, preset, result);
    ThrowNotAvailableYet("The advanced get dialog");
}

int ShowCommitMessageDialog(IKwScc& session, CommitMessageDialogData& data) {
    if (auto entry = Entries().CommitMessageDialog)
        return entry(session, data);
    ThrowNotAvailableYet("The commit message dialog");
}
