// Constants of the dialog layer that are not window-manager facts: message-box styles and
// answers (with the XMessageBox kit's own), dialog styles and messages, system commands,
// virtual keys and the standard cursors.
#pragma once

#include "platform/win/window.h"

// Message-box button sets, icons, default buttons and modality (the Windows values).
#define MB_OK 0x00000000
#define MB_OKCANCEL 0x00000001
#define MB_ABORTRETRYIGNORE 0x00000002
#define MB_YESNOCANCEL 0x00000003
#define MB_YESNO 0x00000004
#define MB_RETRYCANCEL 0x00000005
#define MB_CANCELTRYCONTINUE 0x00000006
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONHAND 0x00000010
#define MB_ICONERROR 0x00000010
#define MB_ICONSTOP 0x00000010
#define MB_ICONQUESTION 0x00000020
#define MB_ICONEXCLAMATION 0x00000030
#define MB_ICONWARNING 0x00000030
#define MB_ICONASTERISK 0x00000040
#define MB_ICONINFORMATION 0x00000040
#define MB_ICONMASK 0x000000F0u
#define MB_DEFBUTTON1 0x00000000
#define MB_DEFBUTTON2 0x00000100
#define MB_DEFBUTTON3 0x00000200
#define MB_DEFBUTTON4 0x00000300
#define MB_DEFMASK 0x00000F00u
#define MB_APPLMODAL 0x00000000
#define MB_SYSTEMMODAL 0x00001000
#define MB_TASKMODAL 0x00002000
#define MB_HELP 0x00004000
#define MB_SETFOREGROUND 0x00010000
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000
#define MB_TOPMOST 0x00040000
#define MB_RIGHT 0x00080000

// The XMessageBox kit's extra button sets (in the button-set field), flags and answers.
#define MB_CONTINUEABORT 0x00000008
#define MB_SKIPSKIPALLCANCEL 0x00000009
#define MB_IGNOREIGNOREALLCANCEL 0x0000000A
#define MB_DEFBUTTON5 0x00000400
#define MB_DEFBUTTON6 0x00000500
#define MB_DONOTASKAGAIN 0x01000000
#define MB_DONOTTELLAGAIN 0x02000000
#define MB_DONOTSHOWAGAIN 0x04000000
#define MB_YESTOALL 0x08000000
#define MB_NOTOALL 0x10000000
#define MB_NORESOURCE 0x20000000
#define MB_NOSOUND 0x40000000
#define MB_TIMEOUT 0x80000000u
#define MB_DONOTASKMASK (MB_DONOTASKAGAIN | MB_DONOTTELLAGAIN | MB_DONOTSHOWAGAIN)

#define IDSKIP 14
#define IDSKIPALL 15
#define IDIGNOREALL 16
#define IDYESTOALL 19
#define IDNOTOALL 20
#define IDCUSTOM1 23
#define IDCUSTOM2 24
#define IDCUSTOM3 25
#define IDCUSTOM4 26

// Dialog styles.
#define DS_ABSALIGN 0x01
#define DS_SYSMODAL 0x02
#define DS_LOCALEDIT 0x20
#define DS_SETFONT 0x40
#define DS_MODALFRAME 0x80
#define DS_NOIDLEMSG 0x100
#define DS_SETFOREGROUND 0x200
#define DS_3DLOOK 0x0004
#define DS_FIXEDSYS 0x0008
#define DS_NOFAILCREATE 0x0010
#define DS_CONTROL 0x0400
#define DS_CENTER 0x0800
#define DS_CENTERMOUSE 0x1000
#define DS_CONTEXTHELP 0x2000
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// Dialog messages.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534B

// WM_GETDLGCODE answers.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// System commands (WM_SYSCOMMAND's wParam).
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

// Virtual keys.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_F1 0x70

// Standard cursors (LoadCursor with no instance).
#define IDC_ARROW (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32512)))
#define IDC_IBEAM (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32513)))
#define IDC_WAIT (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32514)))
#define IDC_CROSS (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32515)))
#define IDC_SIZEALL (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32646)))
#define IDC_NO (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32648)))
#define IDC_HAND (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32649)))
#define IDC_APPSTARTING (reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(32650)))

#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)

// WM_SETICON's wParam.
#define ICON_SMALL 0
#define ICON_BIG 1

// The ids MFC gives the framework's own commands and sheet controls.
#define ID_APPLY_NOW 0x3021
#define ID_WIZBACK 0x3023
#define ID_WIZNEXT 0x3024
#define ID_WIZFINISH 0x3025
#define AFX_IDC_TAB_CONTROL 0x3020
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141

// A message the layer's own window procedures answer on their thread: it runs a function that
// another thread handed over (ui::RunOnWindowThread). Far above the registered-message range
// anyone counts up from, so no program's private message can meet it.
#define WM_UI_INVOKE 0xFFF0
