// Window messages and the message queue of each thread.
//
// Every thread gets a queue the first time it touches one (makes a window, posts to itself,
// peeks, gets, waits, sends across threads). A queue holds three kinds of input, handed out in
// this order by GetMessageA / PeekMessageA:
//   1. messages sent by other threads (SendMessageA): delivered to their window procedure
//      inside the call, never returned to the caller;
//   2. posted messages (PostMessageA, PostThreadMessageA), first in, first out;
//   3. WM_QUIT once PostQuitMessage was called;
//   4. WM_TIMER of a due timer (platform/win/timer.h), made when it is taken out, so at most
//      one is pending per timer and a killed timer never delivers one.
//
// SendMessageA to a window of the calling thread calls its procedure directly. To a window of
// another thread the message is queued there and the sender blocks until the owner has handled
// it; while it blocks the sender still handles messages other threads send to ITS windows, so
// two threads sending to each other never deadlock. A send to a window that is destroyed, or
// whose thread ends, before the message is handled returns 0. Messages from one sender arrive
// in the order sent.
//
// When a thread ends its queue ends with it: its windows become invalid (their procedures are
// not called any more: the objects behind them may already be gone) and messages still waiting
// for it are answered with 0.
//
// A modal loop is a nested GetMessageA / DispatchMessageA loop that also stops on a flag of its
// own; when it takes WM_QUIT it ends and calls PostQuitMessage again, so the outer loop ends
// too. Waiting with plain WaitForSingleObject does not handle sent messages (as on Windows): a
// thread that owns windows and must wait uses MsgWaitForMultipleObjects and pumps.
#pragma once

#include "platform/win/handle.h"
#include "platform/win/types.h"

typedef LRESULT (*WNDPROC)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time; // tick count when the message was queued
    POINT pt;   // cursor position then
} MSG, *LPMSG;

#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELRESULT(l, h) (static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(l, h))))
#define GET_X_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(LOWORD(lp))))
#define GET_Y_LPARAM(lp) (static_cast<int>(static_cast<SHORT>(HIWORD(lp))))

// Message numbers (the Win32 values).
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_CANCELMODE 0x001F
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_NEXTDLGCTL 0x0028
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NOTIFY 0x004E
#define WM_HELP 0x0053
#define WM_CONTEXTMENU 0x007B
#define WM_STYLECHANGING 0x007C
#define WM_STYLECHANGED 0x007D
#define WM_GETICON 0x007F
#define WM_SETICON 0x0080
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENUPOPUP 0x0117
#define WM_ENTERIDLE 0x0121
#define WM_CTLCOLOREDIT 0x0133
#define WM_CTLCOLORLISTBOX 0x0134
#define WM_CTLCOLORBTN 0x0135
#define WM_CTLCOLORDLG 0x0136
#define WM_CTLCOLORSCROLLBAR 0x0137
#define WM_CTLCOLORSTATIC 0x0138
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MOUSEWHEEL 0x020A
#define WM_PARENTNOTIFY 0x0210
#define WM_DROPFILES 0x0233
#define WM_USER 0x0400
#define WM_APP 0x8000

// WM_ACTIVATE's low word of wParam.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

// WM_SIZE's wParam.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// Hit-test codes (WM_SETCURSOR's low word of lParam).
#define HTCLIENT 1

// PeekMessageA's removal flags.
#define PM_NOREMOVE 0x0000u
#define PM_REMOVE 0x0001u
#define PM_NOYIELD 0x0002u

// Queue status bits (MsgWaitForMultipleObjects' wake mask).
#define QS_KEY 0x0001u
#define QS_MOUSEMOVE 0x0002u
#define QS_MOUSEBUTTON 0x0004u
#define QS_POSTMESSAGE 0x0008u
#define QS_TIMER 0x0010u
#define QS_PAINT 0x0020u
#define QS_SENDMESSAGE 0x0040u
#define QS_HOTKEY 0x0080u
#define QS_ALLPOSTMESSAGE 0x0100u
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)

// MsgWaitForMultipleObjectsEx flags.
#define MWMO_WAITALL 0x0001u
#define MWMO_ALERTABLE 0x0002u
#define MWMO_INPUTAVAILABLE 0x0004u

namespace win {

// Same thread: the window procedure's result. Other thread: queued there; blocks (handling
// messages sent to this thread meanwhile) and returns the result. 0 with
// ERROR_INVALID_WINDOW_HANDLE for an invalid window; 0 when the window is destroyed or its
// thread ends before the message is handled.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Queues a message for the window's thread. hwnd NULL posts to the calling thread.
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Queues a message with no window. Fails (ERROR_INVALID_THREAD_ID) when the thread has no
// queue yet: a thread that is to receive them makes its queue first, e.g. with PeekMessageA.
BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);

// Makes the calling thread's GetMessageA return 0 (WM_QUIT with `exitCode` as wParam) once the
// posted messages before it are taken.
void PostQuitMessage(int exitCode);

// Waits for a message. Filter: hwnd NULL = any window of the thread and thread messages,
// (HWND)-1 = thread messages only, else that window's messages; min/max both 0 = any message.
// WM_QUIT is returned whatever the filter. 0 for WM_QUIT, -1 for an invalid window filter,
// else nonzero.
BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);

// As GetMessageA without waiting; PM_REMOVE takes the message out, PM_NOREMOVE leaves it.
// Sent messages are handled in both cases. FALSE when nothing matched.
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);

// Calls the message's window procedure (its result), only for a window of the calling thread.
// A WM_TIMER made by a timer with a callback calls that callback; a posted WM_TIMER with a
// callback pointer in lParam that no timer of the window has is not called.
LRESULT DispatchMessageA(const MSG* msg);

// Nothing to translate here: keyboard input arrives as messages already. Returns FALSE.
BOOL TranslateMessage(const MSG* msg);

// Waits for one of the handles or for queue input of the kinds in `wakeMask` (QS_POSTMESSAGE /
// QS_ALLPOSTMESSAGE: posted messages and WM_QUIT; QS_TIMER: due timers). Messages sent by
// other threads are handled inside the wait and do not end it. Returns WAIT_OBJECT_0 + i for
// handle i, WAIT_OBJECT_0 + count for queue input (input already waiting counts, as with
// MWMO_INPUTAVAILABLE), WAIT_TIMEOUT, or WAIT_FAILED. At most MAXIMUM_WAIT_OBJECTS - 1
// handles; waiting for all of them together is not supported (ERROR_INVALID_PARAMETER).
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                  DWORD flags);

// Calls `proc` (0 for a null one); the way a subclassing procedure passes a message on.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Ends the calling thread's queue now, as the thread's end does: its windows become invalid
// (without their procedures being called), messages waiting for it are answered with 0, and the
// thread gets no queue again. For a thread routine's way out, so that whoever waits for the
// thread's handle finds its windows gone.
void EndThreadMessageQueue();

// Whether a message another thread sent waits in the calling thread's queue; looks without
// handling it, so a test can hold a sent message unanswered.
bool SentMessageWaitingForTesting();

} // namespace win
