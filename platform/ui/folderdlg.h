// The shell's folder chooser, shaped like SHBrowseForFolderA: the callback gets
// BFFM_INITIALIZED with the chooser's window, to which BFFM_SETSELECTIONA may be sent; the
// choice comes back as an item list whose path SHGetPathFromIDListA gives, freed with ILFree.
#pragma once

#include "platform/ui/defs.h"

#include <optional>
#include <string>

struct _ITEMIDLIST;
typedef _ITEMIDLIST ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;

typedef int (*BFFCALLBACK)(HWND hwnd, UINT message, LPARAM lParam, LPARAM data);

typedef struct _browseinfoA {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot;
    LPSTR pszDisplayName; // MAX_PATH characters: the chosen folder's name
    LPCSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
} BROWSEINFOA, *LPBROWSEINFOA;

#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_EDITBOX 0x00000010
#define BIF_VALIDATE 0x00000020
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)

#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_SETSELECTIONA (WM_USER + 102)

namespace win {

// Null when the user cancelled.
LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA info);
// The folder of an item list (MAX_PATH characters); FALSE for none.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path);
void ILFree(LPITEMIDLIST list);

} // namespace win

namespace ui {

// The chooser without the shell's shapes: the chosen folder, or nothing when cancelled.
std::optional<std::string> ChooseFolder(HWND owner, const std::string& title, const std::string& initialPath,
                                        UINT flags = BIF_RETURNONLYFSDIRS);

} // namespace ui
