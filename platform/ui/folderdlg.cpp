/*
 * Asks the current driver for a folder while the owner's top-level window is disabled, then gives
 * the path back with forward slashes and no trailing one.
 */
#include "platform/ui/folderdlg.h"

#include "platform/ui/driver.h"
#include "platform/ui/modal_wait.h"
#include "platform/ui/shown_window.h"

namespace ui {

std::optional<std::string> ChooseFolder(HWND owner, const std::string& title, const std::string& initialPath,
                                        UINT flags) {
    FolderRequest request;
    request.owner = owner != nullptr ? owner : win::GetActiveWindow();
    request.title = title;
    request.initialPath = initialPath;
    request.flags = flags;
    HWND top = request.owner != nullptr ? win::GetAncestor(request.owner, GA_ROOT) : nullptr;
    // Remembered so that a window that was disabled before the call is not enabled by it
    // afterwards.
    bool disabled = top != nullptr && win::IsWindowEnabled(top);
    if (disabled)
        win::EnableWindow(top, FALSE);
    std::optional<std::string> folder;
    {
        ShownWindow shown(top);
        request.window = shown.Window();
        ModalWait waiting;
        folder = CurrentDriver()->ChooseFolder(request);
        if (shown.Closed())
            folder.reset();
    }
    // The owner may have been destroyed while the chooser waited.
    if (disabled && win::IsWindow(top))
        win::EnableWindow(top, TRUE);
    if (folder) {
        for (char& c : *folder) {
            if (c == '\\')
                c = '/';
        }
        // "/home/data/" becomes "/home/data"; the size test keeps the root "/" from becoming
        // empty.
        while (folder->size() > 1 && folder->back() == '/')
            folder->pop_back();
    }
    return folder;
}

} // namespace ui
