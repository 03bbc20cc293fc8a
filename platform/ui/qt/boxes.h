// Message boxes and the file and folder choosers as Qt's own dialogs, shown on the GUI thread
// while the asking thread waits (handling what other threads send it).
#pragma once

#include "platform/ui/driver.h"

namespace ui::qt {

BoxResponse ShowMessageBox(const BoxRequest& request);
std::vector<std::string> ShowFileChooser(const FileRequest& request);
std::optional<std::string> ShowFolderChooser(const FolderRequest& request);
// From any thread: the box or chooser that shows for the layer's window ends unanswered.
void CloseShownDialog(HWND window);

// The name filters of a chooser for a filter string "Text files (*.txt)|*.txt|All files|*.*||".
std::vector<std::string> NameFilters(const std::string& filter);

} // namespace ui::qt
