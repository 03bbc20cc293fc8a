// The session's small operations: parent window, progress mode, cancel,
// message box, user name, output object, remembered open options and revision.
#include "provider/core/orbel_cvs.h"

#include "platform/ui/modal_wait.h"
#include "platform/win/timeapi.h"
#include "provider/core/advanced_get_options.h"
#include "provider/core/message_box.h"
#include "provider/core/process_state.h"
#include "provider/core/environment_window.h"
#include "provider/core/filepath.h"

namespace {

// Remembered open options count as fresh for this long after their last store or renewal.
constexpr DWORD kRememberedOptionsLifetimeMs = 30000;

} // namespace

CStr COrbelCvs::GetProjectUrl() {
    CLockHolder hold(ProviderLock);
    return ProjectUrl.IsEmpty() ? LastProjectUrl : ProjectUrl;
}

CStr COrbelCvs::GetProjectLocalPath() {
    CLockHolder hold(ProviderLock);
    return ProjectPath.IsEmpty() ? LastProjectPath : ProjectPath;
}

bool COrbelCvs::IsPathUnderAny(const CStrList& roots, const char* path) {
    const CStr target(path);
    for (const CStr& root : roots)
        if (IsSubPath(root, target))
            return true;
    return false;
}

bool COrbelCvs::GetProjectPath(CStr& path) {
    path = GetProjectLocalPath();
    return true;
}

bool COrbelCvs::GetParentWindow(HWND& window) {
    window = ParentWnd;
    return true;
}

bool COrbelCvs::SetParentWindow(HWND window) {
    ParentWnd = window;
    return true;
}

bool COrbelCvs::BeginUI() {
    Cancelled = false;
    HWND parent = nullptr;
    GetParentWindow(parent);
    // A session made with an output object of its own choosing may have none.
    if (Output)
        Output->ShowProgress(true, parent);
    EnableParentWindow(parent, false);
    UiActive = true;
    return true;
}

bool COrbelCvs::EndUI() {
    UiActive = false;
    HWND parent = nullptr;
    GetParentWindow(parent);
    if (Output)
        Output->ShowProgress(false, parent);
    EnableParentWindow(parent, true);
    return true;
}

bool COrbelCvs::PollCancel(bool* cancelled) {
    // Work that a modal dialog's own button started (the removed files' question's OK, on the
    // watcher's thread) pumps as a call's work does, so that the dialog's window follows it.
    if (UiActive || ui::ModalTurnNow() != 0)
        PumpThreadMessages();
    // A Cancel of work that a dialog's button started ends that work, not what the person starts
    // afresh with another button of a dialog.
    const unsigned turn = ui::ModalTurnNow();
    if (turn != 0 && CancelTurn.exchange(turn) != turn)
        Cancelled = false;
    if (cancelled != nullptr)
        *cancelled = Cancelled;
    return true;
}

bool COrbelCvs::Cancel() {
    Cancelled = true;
    return true;
}

bool COrbelCvs::HasIdeCancelMode() {
    return IdeCancelMode;
}

bool COrbelCvs::SetIdeCancelMode() {
    IdeCancelMode = true;
    return true;
}

bool COrbelCvs::MessageBox(const char* text, const char* caption, UINT style, int* pressed) {
    HWND owner = nullptr;
    GetParentWindow(owner);
    int answer = ShowMessageBox(owner, text, caption, style);
    if (pressed != nullptr)
        *pressed = answer;
    return true;
}

bool COrbelCvs::GetUserName(CStr& name) {
    if (!UserName.IsEmpty()) {
        name = UserName;
        return true;
    }
    CLockHolder hold(ProviderLock);
    name = ProcessUserName;
    return true;
}

bool COrbelCvs::GetOutput(IKwSccOut** output) {
    if (output == nullptr)
        return false;
    *output = Output.get();
    if (*output != nullptr)
        (*output)->AddRef();
    return true;
}

bool COrbelCvs::RememberOpenOptions(const CAdvancedGetOptions& options) {
    CLockHolder hold(ProviderLock);
    RememberedOptionsTick = win::GetTickCount();
    RememberedOpenOptions = options;
    RememberedOptionsPresent = true;
    return true;
}

bool COrbelCvs::GetRememberedOpenOptions(bool* present, bool* expired, CAdvancedGetOptions& options) {
    CLockHolder hold(ProviderLock);
    bool isPresent = RememberedOptionsPresent;
    bool isExpired = false;
    if (isPresent) {
        isExpired =
            static_cast<DWORD>(win::GetTickCount() - RememberedOptionsTick) > kRememberedOptionsLifetimeMs;
        options = RememberedOpenOptions;
    }
    if (present != nullptr)
        *present = isPresent;
    if (expired != nullptr)
        *expired = isExpired;
    return true;
}

bool COrbelCvs::TouchRememberedOpenOptions() {
    CLockHolder hold(ProviderLock);
    if (RememberedOptionsPresent)
        RememberedOptionsTick = win::GetTickCount();
    return true;
}

bool COrbelCvs::ForgetRememberedOpenOptions() {
    CLockHolder hold(ProviderLock);
    RememberedOptionsPresent = false;
    return true;
}

bool COrbelCvs::SetRevision(const CStr& revision) {
    SessionRevision = revision;
    return true;
}

bool COrbelCvs::GetRevision(CStr& revision) {
    revision = SessionRevision;
    return true;
}
