// Message boxes of the provider. They are shown through a handler that the library installs at
// start-up (the dialog layer's boxes, see ui_boxes.h); where none is installed (the provider's code
// linked into a test program), a box is written to stderr and answered with its default button. In
// test mode no box is shown at all and the default button is the answer, so that unattended runs
// never wait for a person.
#pragma once

#include "platform/win/types.h"

// Styles and answers, with the Windows values.
#ifndef MB_OK
#define MB_OK 0x00000000
#define MB_OKCANCEL 0x00000001
#define MB_ABORTRETRYIGNORE 0x00000002
#define MB_YESNOCANCEL 0x00000003
#define MB_YESNO 0x00000004
#define MB_RETRYCANCEL 0x00000005
#define MB_ICONERROR 0x00000010
#define MB_ICONQUESTION 0x00000020
#define MB_ICONWARNING 0x00000030
#define MB_ICONINFORMATION 0x00000040
#define MB_DEFBUTTON1 0x00000000
#define MB_DEFBUTTON2 0x00000100
#define MB_DEFBUTTON3 0x00000200
#endif
#ifndef IDOK
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#endif

// The session's boxes go through the message-box kit, whose style may ask for its extra buttons;
// a few boxes are the plain system box.
enum class MessageBoxKind { Kit, Plain };

// Shows a box and gives the pressed button's identifier. owner may be null.
using MessageBoxHandler = int (*)(MessageBoxKind kind, HWND owner, const char* text, const char* caption,
                                  UINT style);

// Installed by the dialog layer when the library is loaded; null puts back the fallback.
void SetMessageBoxHandler(MessageBoxHandler handler);

// The identifier of the style's default button.
int DefaultMessageBoxAnswer(UINT style);

// A box of the message-box kit (the session's message-box operation).
int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT style);
// A plain box.
int ShowPlainMessageBox(HWND owner, const char* text, const char* caption, UINT style);
