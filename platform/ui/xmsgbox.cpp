/*
 * Turns a style word and optional parameters into a box request, shows it, and keeps the answer in
 * the registry when the user ticks the check box. XMessageBox fills the request with the style
 * helpers, looks for a remembered answer before showing anything, and may store one after the box
 * closes. Reading and writing share one key and value name, worked out once per call.
 */
#include "platform/ui/xmsgbox.h"

#include "platform/ui/msgbox.h"
#include "platform/win/registry.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace ui {

const char* const kXMessageBoxKey = "Software\\Zarnik Software\\XMessageBox";

namespace {

// Bitwise CRC-32; 0u - (crc & 1u) is all ones or zero, so the polynomial is applied without a
// branch. Default value names come from this result, so changing it would orphan answers already
// stored.
uint32_t Crc32(const std::string& text) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : text) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::vector<BoxButton> KitButtons(UINT style) {
    UINT set = style & MB_TYPEMASK;
    std::vector<BoxButton> buttons;
    switch (set) {
    case MB_CONTINUEABORT:
        return {{IDCONTINUE, "&Continue"}, {IDABORT, "&Abort"}};
    case MB_SKIPSKIPALLCANCEL:
        return {{IDSKIP, "&Skip"}, {IDSKIPALL, "S&kip All"}, {IDCANCEL, "Cancel"}};
    case MB_IGNOREIGNOREALLCANCEL:
        return {{IDIGNORE, "&Ignore"}, {IDIGNOREALL, "I&gnore All"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
    case MB_YESNOCANCEL:
        buttons.push_back({IDYES, "&Yes"});
        // Extra buttons shift the positions after them: with MB_YESNO and MB_YESTOALL, index 1 is
        // Yes to All and No moves to index 2. XMessageBox picks the default button by that index.
        if ((style & MB_YESTOALL) != 0)
            buttons.push_back({IDYESTOALL, "Y&es to All"});
        buttons.push_back({IDNO, "&No"});
        if ((style & MB_NOTOALL) != 0)
            buttons.push_back({IDNOTOALL, "N&o to All"});
        if (set == MB_YESNOCANCEL)
            buttons.push_back({IDCANCEL, "Cancel"});
        return buttons;
    default:
        return PlainButtons(style);
    }
}

std::vector<BoxButton> CustomButtons(const std::string& labels) {
    std::vector<BoxButton> buttons;
    size_t start = 0;
    while (start <= labels.size() && buttons.size() < 4) {
        size_t end = labels.find('\n', start);
        std::string label = labels.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty label is skipped without using up an id: "A\n\nB" gives A IDCUSTOM1 and B
        // IDCUSTOM1 + 1. Labels after the fourth button are ignored.
        if (!label.empty())
            buttons.push_back({IDCUSTOM1 + static_cast<int>(buttons.size()), label});
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return buttons;
}

const char* CheckBoxLabel(UINT style) {
    if ((style & MB_DONOTASKAGAIN) != 0)
        return "Don't ask me again";
    if ((style & MB_DONOTTELLAGAIN) != 0)
        return "Don't tell me again";
    if ((style & MB_DONOTSHOWAGAIN) != 0)
        return "Don't show again";
    return "";
}

// Tests the flags in the same order as CheckBoxLabel, so the label shown and the flag stored agree
// when a style sets several.
UINT CheckBoxFlag(UINT style) {
    if ((style & MB_DONOTASKAGAIN) != 0)
        return MB_DONOTASKAGAIN;
    if ((style & MB_DONOTTELLAGAIN) != 0)
        return MB_DONOTTELLAGAIN;
    return MB_DONOTSHOWAGAIN;
}

bool ReadRemembered(const std::string& key, const std::string& name, int& answer) {
    std::optional<std::string> text = win::RegistryReadString(HKEY_CURRENT_USER, key, name);
    if (!text || text->empty())
        return false;
    // strtol sets errno on overflow but does not clear it, so it is reset first. Text such as "6x"
    // is rejected because parsing must reach the end.
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text->c_str(), &end, 10);
    if (end == text->c_str() || *end != '\0' || errno != 0)
        return false;
    answer = static_cast<int>(value);
    return true;
}

} // namespace

std::string XMessageBoxValueName(const std::string& text) {
    char name[16];
    std::snprintf(name, sizeof name, "%08X", Crc32(text));
    return name;
}

} // namespace ui

int XMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style, const XMSGBOXPARAMS* params) {
    ui::BoxRequest request;
    request.owner = owner;
    request.text = text != nullptr ? text : "";
    request.caption = caption != nullptr && *caption != '\0' ? caption : ui::AppName();
    request.style = style;
    request.kit = true;
    request.checkBox = ui::CheckBoxLabel(style);
    std::string custom = params != nullptr ? params->customButtons : std::string();
    request.buttons = custom.empty() ? ui::KitButtons(style) : ui::CustomButtons(custom);
    // MB_DEFBUTTON2 is 0x100, so the shift gives index 1. An index past the last button falls back
    // to the first.
    size_t which = (style & MB_DEFMASK) >> 8;
    request.defaultButton =
        which < request.buttons.size() ? request.buttons[which].id : request.buttons.front().id;

    std::string key =
        params != nullptr && !params->registryKey.empty() ? params->registryKey : ui::kXMessageBoxKey;
    std::string name = params != nullptr && !params->valueName.empty()
                           ? params->valueName
                           : ui::XMessageBoxValueName(request.text);
    bool remembers = !request.checkBox.empty();
    int remembered = 0;
    if (remembers && ui::ReadRemembered(key, name, remembered)) {
        ui::CurrentDriver()->BoxRemembered(request, remembered);
        return remembered;
    }

    ui::BoxResponse response = ui::ShowBox(request);
    int answer = response.id;
    // A box closed or cancelled is asked again next time, ticked or not.
    if (remembers && response.checked && response.id != IDCANCEL) {
        // The flag is added before storing and returning, so this call and later remembered ones
        // return the same number.
        answer |= static_cast<int>(ui::CheckBoxFlag(style));
        win::RegistryWriteString(HKEY_CURRENT_USER, key, name, std::to_string(answer));
    }
    return answer;
}
