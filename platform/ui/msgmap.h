// Message maps: static tables that bind a message, or a control's notification with the
// control's id, to a member function. Each entry carries a small function made for the member
// at compile time, so no member pointer is ever cast.
//
// Written as in MFC:
//     class CMyDlg : public CDialog { ... DECLARE_MESSAGE_MAP() };
//     BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//         ON_BN_CLICKED(1049, &CMyDlg::OnDisableMonitoring)
//         ON_NOTIFY(TVN_ITEMEXPANDED, 1051, &CMyDlg::OnItemExpanded)
//         ON_MESSAGE(WM_USER + 1, &CMyDlg::OnAttach)
//         ON_WM_TIMER()
//     END_MESSAGE_MAP()
// The macros are in platform/ui/msgmap_macros.h (included by platform/ui/wnd.h).
#pragma once

#include "platform/ui/controls/ctrldefs.h"

class CCmdTarget;

// Reflected notifications arrive at the control as this base plus the parent's message.
#define WM_REFLECT_BASE 0xBC00

namespace ui {

// Runs the member; false lets the message go on to the next entry and the default handling.
using MessageThunk = bool (*)(CCmdTarget* target, UINT message, WPARAM wParam, LPARAM lParam,
                              LRESULT* result);

struct MessageMapEntry {
    UINT message; // 0 ends a table
    UINT code;    // notification code of WM_COMMAND / WM_NOTIFY entries
    UINT idFirst;
    UINT idLast;
    MessageThunk thunk;
};

struct MessageMap {
    const MessageMap* (*base)();
    const MessageMapEntry* entries;
};

// The first entry of the map or its bases for the message (and for WM_COMMAND / WM_NOTIFY and
// their reflections, the code and the id); null when none.
const MessageMapEntry* FindMessageEntry(const MessageMap* map, UINT message, UINT code, UINT id);

} // namespace ui
