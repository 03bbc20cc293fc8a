/*
 * Describes the progress, settings and about dialogs as data and hands each to the UI layer under
 * its id. Each template is filled in completely, then registered. Positions and sizes are in
 * dialog units, which scale with the dialog's font, so a change of font resizes the whole layout.
 * The ids given to controls here are the ones the dialog classes look up and receive in messages,
 * so a control can be moved freely but not renumbered on one side alone.
 */
#include "monitor/resource.h"

#include "platform/ui/mfc.h"

namespace tillet {

void RegisterTemplates() {
    using namespace ui::rc;

    // No font is named for this dialog, so the template's default face and size apply.
    ui::DialogTemplate progress;
    progress.id = IDD_PROGRESS;
    progress.caption = "Attention";
    // WS_VISIBLE is left out: creating the window does not show it, and
    // CProgressDlg::ShowScanProgress decides when it appears.
    progress.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    progress.cx = 150;
    progress.cy = 66;
    // The text ends at 7 + 35 = 42 and the animation runs from 44 to 44 + 15 = 59, which leaves a
    // margin of 7 in the height of 66. The text has room for the three lines that ShowCount
    // writes; a longer message needs a taller control and dialog.
    progress.controls = {
        CText("Static", IDC_PROGRESS_TEXT, 7, 7, 136, 35),
        Control("", IDC_PROGRESS_ANIMATION, ANIMATE_CLASSA, WS_TABSTOP, 7, 44, 136, 15),
    };
    ui::RegisterTemplate(progress);

    ui::DialogTemplate main;
    main.id = IDD_MAINDLG;
    main.caption = "Zarnik read-only flag file monitor";
    main.fontFace = "MS Sans Serif";
    main.fontSize = 8;
    // There is no sizing frame, so the window keeps its size and the fixed positions below need no
    // layout code.
    main.style = DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    main.cx = 312;
    main.cy = 359;
    // The order of the list is the order in which Tab visits the controls, so moving an entry
    // changes keyboard use as well. "Apply" carries IDOK, while the default button "Ok" carries
    // IDC_OK_APPLY_HIDE; a handler has to go by the id, not the caption. The bottom row keeps gaps
    // of 6: "Ok" spans 8 to 56, "Apply" 62 to 110, "Cleanup and Restart" 116 to 196, "Stop and
    // Exit" 202 to 250, "About" 256 to 304. Texts and group boxes share the id -1, so code cannot
    // address one of them; a text that must change at run time needs its own id.
    main.controls = {
        PushButton("Apply", IDOK, 62, 338, 48, 14),
        PushButton("&About...", ID_APP_ABOUT, 256, 338, 48, 14),
        AutoCheckBox("Monitor files controlled by Subversion.", IDC_CHECK_SVN, 17, 86, 135, 10, WS_TABSTOP),
        AutoCheckBox("Monitor files controlled by CVS.", IDC_CHECK_CVS, 17, 99, 113, 10, WS_TABSTOP),
        Control("", IDC_TREE_LOCATIONS, WC_TREEVIEWA, TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 25, 162,
                210, 75),
        PushButton("Stop and Exit", IDC_STOP_AND_EXIT, 202, 338, 48, 14),
        LText(
            "    The specific folders which need monitoring or not can be configured using a helper file or "
            "attribute (see below).",
            -1, 17, 140, 282, 19),
        AutoCheckBox("Start service when windows starts.", IDC_START_WITH_SESSION, 17, 113, 145, 8,
                     WS_TABSTOP),
        PushButton("Cleanup and Restart", IDC_CLEANUP_RESTART, 116, 338, 80, 14),
        DefPushButton("Ok", IDC_OK_APPLY_HIDE, 8, 338, 48, 14),
        AutoRadioButton("monitored. The R/O attribute CAN BE changed according to file status.",
                        IDC_RADIO_MONITORED, 24, 314, 246, 10),
        AutoRadioButton("not monitored. The R/O attribute WILL NOT be changed.", IDC_RADIO_NOT_MONITORED, 24,
                        302, 197, 10),
        LText("    Unspecified folders (without the .zarnikprops file or the zarnik:tillet property) are "
              "treated as:",
              -1, 15, 283, 281, 18),
        LText(
            "    You can explicitly instruct the monitor to either process or skip a folder by creating a "
            "file "
            "called .zarnikprops inside that folder or else assign the zarnik:tillet property to the folder "
            "(Subversion only).",
            -1, 17, 241, 277, 24),
        LText(
            "    The .zarnikprops file should contain one line: zarnik::tillet=value. The value of property "
            "can be: \"skip-folder\", \"skip-tree\", \"check-folder\", \"check-tree\".",
            -1, 17, 265, 274, 18),
        LText("    The ZarnikTillet service utility is used to monitor changes to files on local disks and "
              "adjust the R/O file attribute according to the checked-out state of a file. The R/O attribute "
              "is removed for \"checked out\" files and assigned otherwise.",
              -1, 7, 7, 298, 24),
        LText(
            "    The correct state of the R/O file attribute is very important for the correct behaviour of "
            "IDE systems managing source controlled projects.",
            -1, 7, 31, 298, 18),
        LText(
            "    IDE systems expect that a file will have its R/O attribute cleared (off) when it is "
            "\"checked "
            "out\" and set (on) when it is not \"checked out\". We recommend the use of this service for all "
            "files which are managed by the Zarnik SCC plug-ins.",
            -1, 7, 48, 298, 24),
        GroupBox("Generic options", -1, 7, 75, 298, 51),
        GroupBox("Selection of monitoring locations", -1, 7, 128, 298, 202),
        PushButton("Add", IDC_ADD_LOCATION, 243, 162, 50, 14),
        PushButton("Delete", IDC_DELETE_LOCATION, 243, 182, 50, 14),
    };
    ui::RegisterTemplate(main);

    // No style is set, so the template's default style applies.
    ui::DialogTemplate about;
    about.id = IDD_ABOUTBOX;
    about.caption = "About monitoring service";
    about.fontFace = "MS Sans Serif";
    about.fontSize = 8;
    about.cx = 233;
    about.cy = 169;
    // The icon entry names the resource to draw first, IDR_MAINFRAME, and its control id, -1,
    // second. The lowest text ends at 143 + 19 = 162, leaving a margin of 7 in the height of 169.
    about.controls = {
        DefPushButton("OK", IDOK, 176, 11, 50, 14, WS_GROUP),
        CText("Zarnik Tillet, read-only flag monitor, version 1.0\n\nCopyright (C) Zarnik Software", -1, 7,
              43, 162, 28),
        Icon(IDR_MAINFRAME, -1, 79, 17),
        GroupBox("", -1, 7, 7, 163, 72),
        LText(
            "    Most IDE systems expect the read-only attribute to be set on files that are not checked "
            "out. "
            "However both CVS and SVN do not modify this attribute when changing the checked-out state of a "
            "file.",
            -1, 7, 82, 219, 27),
        LText("    This monitoring service helps maintain the correct state for the read-only attribute. The "
              "service sets it on or off according to the checked-out state of the file. This behaviour does "
              "not depend on the client used for modifying the working copy.",
              -1, 7, 108, 219, 34),
        LText(
            "    Note that this service is particularly useful when used in conjunction with the Zarnik SCC "
            "plug-ins.",
            -1, 7, 143, 219, 19),
    };
    ui::RegisterTemplate(about);
}

} // namespace tillet
