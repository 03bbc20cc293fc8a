// COrbelApp: the library's start-up. When the library is loaded it keeps its module handle, binds
// the message catalogue to the "locale" folder beside the library and chooses the name of the
// working copies' administrative folder, and shows the provider's message boxes through the dialog
// layer from then on. Loading starts no thread, makes no window and no COM object.
#pragma once

#include "platform/win/types.h"

#include <string>

class COrbelApp {
public:
    // Runs once, while the library is being loaded.
    bool InitInstance(HMODULE module);
};

// The steps of the start-up, each on its own.
// LANG under the current user's "Software\Zarnik Software\Halvyn", "en_US" when missing or empty.
std::string ReadLanguageChoice();
// "_svn" when NET_NET under "...\Halvyn\SVN" is exactly "1", else ".svn".
const char* ChooseAdminDirName();
// The "locale" folder beside the module's file.
std::string CatalogueFolderOf(HMODULE module);

// Version flags of the library's product version.
constexpr DWORD kVersionPrerelease = 0x2;
constexpr DWORD kVersionPrivateBuild = 0x8;
constexpr DWORD kVersionSpecialBuild = 0x20;

// "%d.%d.%d.%s%d%s%s": major, minor, build, "RC" for a pre-release, revision, " CUS" for a special
// build, " PVT" for a private build.
std::string FormatVersionText(int major, int minor, int build, int revision, DWORD flags);
// The library's own version text.
const char* GetModuleVersionText();
