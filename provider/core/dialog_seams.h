// How the exports show the dialogs of the compare and dialog parts. Each is declared here with
// what the exports give it and read back; the part that builds a dialog installs its entry (a
// dialog with no entry fails the frame's usual way, saying it is not available yet).
#pragma once

#include "platform/win/types.h"
#include "provider/core/advanced_get_options.h"
#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"

// The connect dialog: the repository binding of a local folder.
struct ConnectDialogData {
    // In: filled by the caller. Out: what the user confirmed.
    CStr LocalPath;
    CStr Url;
    CStr Module;
    // Out: the user name the dialog set on the session.
    CStr UserName;
    bool AllowChangeLocalPath = false;
    // False switches the revision choice off (a new project).
    bool RevisionEnabled = true;
    // Options.Revision is the revision shown and chosen.
    CAdvancedGetOptions Options;
};

// IDOK (1) when the user confirmed a binding; the dialog holds its own reference on session.
int ShowConnectDialog(HWND owner, IKwScc& session, ConnectDialogData& data);

// The history dialog for one file; reload is set when it wrote another version over the file.
int ShowHistoryDialog(HWND owner, IKwScc& session, const char* file, bool* reload);

// The file chooser: IDOK with the chosen name in chosen.
int ShowFileChooser(HWND owner, const CStrList& names, CStr& chosen);

// The difference dialog for one file.
int ShowDiffDialog(HWND owner, IKwScc& session, const char* file);

// The options sheet at its first page; session and file may be null, owner too.
int ShowPropertiesSheet(HWND owner, IKwScc* session, const char* file);

// The advanced get dialog. preset (may be null) is loaded first; warnFakeStatus shows the warning
// that the status workaround is off. IDOK fills result with Valid set.
int ShowAdvancedGetDialog(HWND owner, IKwScc& session, bool warnFakeStatus, const CAdvancedGetOptions* preset,
                          CAdvancedGetOptions& result);

// The commit message dialog: what the commit message logic gives it and reads back after IDOK.
struct CommitMessageDialogData {
    CStr Message; // in: proposed; out: confirmed
    CStr BugId;   // out
    bool UseBugId = false;
    bool NumericBugId = true;
    bool WarnIfNoIssue = false;
    CStr BugIdLabel;
    CStr LogRegex1;
    CStr LogRegex2;
};

// IDOK (1) when the user confirmed; the dialog has no parent and holds its own reference on session.
int ShowCommitMessageDialog(IKwScc& session, CommitMessageDialogData& data);

// The dialogs' entries, installed by the parts that build them (a null entry: not built yet).
struct DialogEntries {
    int (*ConnectDialog)(HWND owner, IKwScc& session, ConnectDialogData& data) = nullptr;
    int (*HistoryDialog)(HWND owner, IKwScc& session, const char* file, bool* reload) = nullptr;
    int (*FileChooser)(HWND owner, const CStrList& names, CStr& chosen) = nullptr;
    int (*DiffDialog)(HWND owner, IKwScc& session, const char* file) = nullptr;
    int (*PropertiesSheet)(HWND owner, IKwScc* session, const char* file) = nullptr;
    int (*AdvancedGetDialog)(HWND owner, IKwScc& session, bool warnFakeStatus,
                             const CAdvancedGetOptions* preset, CAdvancedGetOptions& result) = nullptr;
    int (*CommitMessageDialog)(IKwScc& session, CommitMessageDialogData& data) = nullptr;
};

// The entries that are not null replace those installed before.
void InstallDialogEntries(const DialogEntries& entries);
