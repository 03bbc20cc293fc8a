/*
 * Start-up and version text of the library. InitInstance turns stored settings and the module's
 * location into process-wide state, and hands message boxes to the dialog layer as its last step.
 * The version text does not depend on that and is built on first request.
 */
#include "provider/core/orbel_app.h"

#include "platform/win/module.h"
#include "platform/win/registry.h"
#include "provider/core/process_state.h"
#include "provider/core/settings.h"
#include "provider/core/translate.h"
#include "provider/core/ui_boxes.h"
#include "provider/core/version.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

std::string ReadLanguageChoice() {
    std::string language = ReadLegacySetting(LegacySettingsRoot, "LANG");
    return language.empty() ? std::string("en_US") : language;
}

const char* ChooseAdminDirName() {
    // The options page writes the store's value; the older key is the fallback.
    std::string choice =
        ReadStoredOrLegacy("/SVN/NET_NET", (std::string(LegacySettingsRoot) + "\\SVN").c_str(), "NET_NET");
    // Both results are string literals, so the pointer stays valid and nobody has to free it.
    return choice == "1" ? "_svn" : ".svn";
}

std::string CatalogueFolderOf(HMODULE module) {
    std::string folder = win::ModuleFolder(module);
    return folder + "/locale";
}

bool COrbelApp::InitInstance(HMODULE module) {
    ModuleHandle = module;
    std::string language = ReadLanguageChoice();
    // The zero fill must come first: strncpy copies at most five characters here and adds no
    // terminator to a name as long as "en_US".
    std::memset(LanguageCode, 0, sizeof LanguageCode);
    std::strncpy(LanguageCode, language.c_str(), 5);
    BindCatalogue(CatalogueFolderOf(module));
    AdminDirName = ChooseAdminDirName();
    InstallDialogLayerBoxes();
    return true;
}

std::string FormatVersionText(int major, int minor, int build, int revision, DWORD flags) {
    // Four 32-bit numbers of up to 11 characters, three dots, "RC" and both suffixes make 57, so
    // 64 is enough. For example 2, 1, 0, 5 with flags 0xA gives "2.1.0.RC5 PVT".
    char text[64];
    std::snprintf(text, sizeof text, "%d.%d.%d.%s%d%s%s", major, minor, build,
                  (flags & kVersionPrerelease) != 0 ? "RC" : "", revision,
                  (flags & kVersionSpecialBuild) != 0 ? " CUS" : "",
                  (flags & kVersionPrivateBuild) != 0 ? " PVT" : "");
    return text;
}

const char* GetModuleVersionText() {
    // Static, so the returned pointer outlives the call; call_once keeps simultaneous first
    // callers from writing the buffer together.
    static char VersionText[64];
    static std::once_flag once;
    std::call_once(once, [] {
        std::string text = FormatVersionText(ORBEL_VERSION_MAJOR, ORBEL_VERSION_MINOR, ORBEL_VERSION_BUILD,
                                             ORBEL_VERSION_REVISION, ORBEL_VERSION_FLAGS);
        std::snprintf(VersionText, sizeof VersionText, "%s", text.c_str());
    });
    return VersionText;
}
