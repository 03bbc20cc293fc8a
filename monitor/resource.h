// Resource ids of the program's windows.
#pragma once

// Ties the dialog templates, their controls and the code that handles their messages together by
// number; a control's id has to be unique within its dialog for code to find it.
#define IDD_ABOUTBOX 100
#define IDR_MAINFRAME 128
#define IDD_MAINDLG 129
#define IDD_PROGRESS 201
#define IDR_SCANNING_AVI 208

#define IDC_OK_APPLY_HIDE 3
#define IDC_CHECK_SVN 1000
#define IDC_CHECK_CVS 1001
#define IDC_TREE_LOCATIONS 1004
#define IDC_STOP_AND_EXIT 1005
#define IDC_START_WITH_SESSION 1006
#define IDC_CLEANUP_RESTART 1007
#define IDC_RADIO_MONITORED 1009
#define IDC_RADIO_NOT_MONITORED 1010
#define IDC_PROGRESS_TEXT 1013
#define IDC_PROGRESS_ANIMATION 1015
#define IDC_ADD_LOCATION 1016
#define IDC_DELETE_LOCATION 1017

// The program's windows as dialog templates.
namespace tillet {
void RegisterTemplates();
}
