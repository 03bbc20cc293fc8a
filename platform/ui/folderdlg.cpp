#include "platform/ui/folderdlg.h"

#include "platform/ui/driver.h"
#include "platform/ui/shown_window.h"

#include <cstring>

struct _ITEMIDLIST {
    std::string path;
};

namespace {

// The stand-in window of the chooser while its callback runs: it keeps the selection the
// callback asks for.
LRESULT ChooserProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == BFFM_SETSELECTIONA) {
        auto* selection = reinterpret_cast<std::string*>(win::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (selection != nullptr && lParam != 0)
            *selection = wParam != 0 ? reinterpret_cast<const char*>(lParam)
                                     : reinterpret_cast<const _ITEMIDLIST*>(lParam)->path;
        return TRUE;
    }
    return win::DefWindowProcA(hwnd, message, wParam, lParam);
}

void EnsureChooserClass() {
    static bool registered = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &ChooserProc;
        wc.lpszClassName = "ZarnikFolderChooser";
        win::RegisterClassA(&wc);
        return true;
    }();
    (void)registered;
}

} // namespace

namespace win {

LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA info) {
    if (info == nullptr)
        return nullptr;
    std::string selection;
    if (info->lpfn != nullptr) {
        EnsureChooserClass();
        HWND chooser =
            win::CreateWindowExA(0, "ZarnikFolderChooser", info->lpszTitle != nullptr ? info->lpszTitle : "",
                                 WS_POPUP, 0, 0, 0, 0, info->hwndOwner, nullptr, nullptr, nullptr);
        if (chooser != nullptr) {
            win::SetWindowLongPtrA(chooser, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&selection));
            info->lpfn(chooser, BFFM_INITIALIZED, 0, info->lParam);
            win::DestroyWindow(chooser);
        }
    }
    std::optional<std::string> folder = ui::ChooseFolder(
        info->hwndOwner, info->lpszTitle != nullptr ? info->lpszTitle : "", selection, info->ulFlags);
    if (!folder)
        return nullptr;
    if (info->pszDisplayName != nullptr) {
        size_t slash = folder->rfind('/');
        std::string name =
            slash == std::string::npos || slash + 1 == folder->size() ? *folder : folder->substr(slash + 1);
        std::strncpy(info->pszDisplayName, name.c_str(), MAX_PATH - 1);
        info->pszDisplayName[MAX_PATH - 1] = '\0';
    }
    return new _ITEMIDLIST{*folder};
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path) {
    if (list == nullptr || path == nullptr || list->path.size() >= MAX_PATH)
        return FALSE;
    std::memcpy(path, list->path.c_str(), list->path.size() + 1);
    return TRUE;
}

void ILFree(LPITEMIDLIST list) {
    delete list;
}

} // namespace win

namespace ui {

std::optional<std::string> ChooseFolder(HWND owner, const std::string& title, const std::string& initialPath,
                                        UINT flags) {
    FolderRequest request;
    request.owner = owner != nullptr ? owner : win::GetActiveWindow();
    request.title = title;
    request.initialPath = initialPath;
    request.flags = flags;
    HWND top = request.owner != nullptr ? win::GetAncestor(request.owner, GA_ROOT) : nullptr;
    bool disabled = top != nullptr && win::IsWindowEnabled(top);
    if (disabled)
        win::EnableWindow(top, FALSE);
    std::optional<std::string> folder;
    {
        ShownWindow shown(top);
        request.window = shown.Window();
        folder = CurrentDriver()->ChooseFolder(request);
        if (shown.Closed())
            folder.reset();
    }
    if (disabled && win::IsWindow(top))
        win::EnableWindow(top, TRUE);
    if (folder) {
        for (char& c : *folder) {
            if (c == '\\')
                c = '/';
        }
        while (folder->size() > 1 && folder->back() == '/')
            folder->pop_back();
    }
    return folder;
}

} // namespace ui
