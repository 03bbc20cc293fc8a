// The shell's folder chooser.
#pragma once

#include "platform/ui/defs.h"

#include <optional>
#include <string>

#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_NEWDIALOGSTYLE 0x00000040

namespace ui {

// The chosen folder, or nothing when cancelled.
std::optional<std::string> ChooseFolder(HWND owner, const std::string& title, const std::string& initialPath,
                                        UINT flags = BIF_RETURNONLYFSDIRS);

} // namespace ui
