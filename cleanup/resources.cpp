/*
 * Describes the two pages' dialogs in code and registers them under the ids that the page
 * constructors pass to CPropertyPage. Each template is filled in completely before it is
 * registered.
 */
#include "cleanup/resource.h"

#include "platform/ui/mfc.h"

namespace brask {

void RegisterTemplates() {
    using namespace ui::rc;
    ui::DialogTemplate first;
    first.id = IDD_FIRST_PAGE;
    first.caption = "Brask";
    first.fontFace = "MS Sans Serif";
    first.fontSize = 8;
    first.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    first.cx = 281;
    first.cy = 118;
    // The labels share the id -1, since no code looks them up. CBS_SORT orders the operations by
    // text, so an item's index need not follow the order of adding.
    first.controls = {
        EditText(IDC_FOLDER, 33, 86, 178, 14, ES_AUTOHSCROLL),
        LText("Choose folder:", -1, 31, 72, 60, 8),
        PushButton("Browse", IDC_BROWSE, 217, 85, 50, 17),
        ComboBox(IDC_OPERATION, 29, 33, 173, 30, CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP),
        LText("Choose operation:", -1, 30, 15, 68, 8),
    };
    ui::RegisterTemplate(first);

    ui::DialogTemplate second;
    second.id = IDD_SECOND_PAGE;
    second.caption = "Brask";
    second.fontFace = "MS Sans Serif";
    second.fontSize = 8;
    second.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    second.cx = 280;
    second.cy = 126;
    // Multiline, so that the "\r\n" breaks in the run's log show as lines.
    second.controls = {
        EditText(IDC_LOG, 7, 27, 266, 92, ES_MULTILINE | ES_READONLY | WS_VSCROLL),
        LText("Clean unnecessary temporary files:", -1, 7, 14, 116, 8),
    };
    ui::RegisterTemplate(second);
}

} // namespace brask
