// The message-map macros and the small functions each entry carries (see platform/ui/msgmap.h).
// Included by platform/ui/wnd.h after CWnd is complete.
#pragma once

#include <type_traits>

namespace ui {

template <class T, auto F> bool CommandThunk(CCmdTarget* target, UINT, WPARAM wParam, LPARAM, LRESULT*) {
    // The cast is unchecked: the target must be a T, so an entry may only run for an object whose
    // map chain contains T's table.
    T* self = static_cast<T*>(target);
    // The member's signature picks the call at compile time. One that accepts a UINT gets the id
    // from the low word of wParam, which lets a single handler serve a range of ids; otherwise it
    // is called without arguments.
    if constexpr (std::is_invocable_v<decltype(F), T*, UINT>)
        (self->*F)(LOWORD(wParam));
    else
        (self->*F)();
    // Whatever the member returns is dropped: having run it counts as having handled the command.
    return true;
}

// Nothing is stored in *result here. It belongs to the handler, and one that does not write it
// leaves the caller's value in place.
template <class T, auto F>
bool NotifyThunk(CCmdTarget* target, UINT, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    T* self = static_cast<T*>(target);
    // lParam must point to an NMHDR that lives for the whole call. It is often the head of a
    // larger structure of the control, which the handler may cast back to.
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // A handler that takes a leading UINT gets the sender's id, which tells the controls of an
    // ON_NOTIFY_RANGE apart. idFrom is pointer-sized and is cut to UINT here.
    if constexpr (std::is_invocable_v<decltype(F), T*, UINT, NMHDR*, LRESULT*>)
        (self->*F)(static_cast<UINT>(header->idFrom), header, result);
    else
        (self->*F)(header, result);
    return true;
}

// The control is handling its own notification, so there is no id worth passing and the member
// takes no arguments.
template <class T, auto F> bool ReflectCommandThunk(CCmdTarget* target, UINT, WPARAM, LPARAM, LRESULT*) {
    (static_cast<T*>(target)->*F)();
    return true;
}

// The member gets both parameters raw and must return something that converts to LRESULT, since
// its value becomes the answer to the message.
template <class T, auto F>
bool MessageHandlerThunk(CCmdTarget* target, UINT, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = (static_cast<T*>(target)->*F)(wParam, lParam);
    return true;
}

// M repeats the entry's message as a template argument, so the unpacking is chosen at compile
// time. Branches not taken are discarded, and a handler has to fit its own message only: with
// WM_SIZE just the call with the type, width and height is compiled. A new message with arguments
// needs a branch here, or it falls to the last one and is called with none.
template <class T, auto F, UINT M>
bool WmThunk(CCmdTarget* target, UINT, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    T* self = static_cast<T*>(target);
    if constexpr (M == WM_TIMER) {
        (self->*F)(static_cast<UINT_PTR>(wParam));
    } else if constexpr (M == WM_SETCURSOR) {
        *result =
            (self->*F)(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), HIWORD(lParam));
    } else if constexpr (M == WM_HSCROLL || M == WM_VSCROLL) {
        (self->*F)(LOWORD(wParam), HIWORD(wParam),
                   static_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))));
    } else if constexpr (M == WM_MOVE) {
        (self->*F)(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    } else if constexpr (M == WM_SIZE) {
        (self->*F)(static_cast<UINT>(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    } else if constexpr (M == WM_SHOWWINDOW) {
        (self->*F)(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
    } else if constexpr (M == WM_SYSCOMMAND) {
        (self->*F)(static_cast<UINT>(wParam), lParam);
    } else if constexpr (M == WM_CREATE) {
        *result = (self->*F)(reinterpret_cast<LPCREATESTRUCTA>(lParam));
    } else if constexpr (M == WM_ACTIVATE) {
        (self->*F)(LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam) != 0);
    } else if constexpr (M == WM_SETFOCUS || M == WM_KILLFOCUS) {
        (self->*F)(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
    } else if constexpr (M == WM_ENABLE) {
        (self->*F)(static_cast<BOOL>(wParam));
    } else {
        // WM_CLOSE, WM_DESTROY, WM_NCDESTROY, WM_PAINT: no arguments.
        (self->*F)();
    }
    // Only WM_SETCURSOR and WM_CREATE store the handler's value; for the others *result stays as
    // the caller set it.
    return true;
}

// Both ids are inclusive, so an entry for a single control passes the same id twice.
inline MessageMapEntry MakeEntry(UINT message, UINT code, UINT idFirst, UINT idLast, MessageThunk thunk) {
    return MessageMapEntry{message, code, idFirst, idLast, thunk};
}

} // namespace ui

// Leaves the access at protected, so members declared after it need a label of their own. The
// override requires a base class with a virtual GetMessageMap.
#define DECLARE_MESSAGE_MAP()                                                                                \
protected:                                                                                                   \
    static const ui::MessageMap* GetThisMessageMap();                                                        \
    const ui::MessageMap* GetMessageMap() const override;

// The virtual function gives the map of the object's real class, while the static one lets a
// derived class's map refer to this one without an object. ThisClass is the name the entry macros
// rely on, so they work only between BEGIN_MESSAGE_MAP and END_MESSAGE_MAP. The table is a local
// static, set up by the first call.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const ui::MessageMap* theClass::GetMessageMap() const {                                                  \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    const ui::MessageMap* theClass::GetThisMessageMap() {                                                    \
        using ThisClass [[maybe_unused]] = theClass;                                                         \
        using TheBaseClass = baseClass;                                                                      \
        static const ui::MessageMapEntry entries[] = {

// The entry with message 0 stops the loop in FindMessageEntry; without it the search would run
// past the table. The map keeps the address of the base's function and not its table, so the
// base's map is fetched only when a search gets that far.
#define END_MESSAGE_MAP()                                                                                    \
    ui::MessageMapEntry {                                                                                    \
        0, 0, 0, 0, nullptr                                                                                  \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    static const ui::MessageMap map = {&TheBaseClass::GetThisMessageMap, &entries[0]};                       \
    return &map;                                                                                             \
    }

// The trailing comma belongs to the macro, so entries are written one after another without
// separators.
#define ON_COMMAND(id, memberFxn)                                                                            \
    ui::MakeEntry(WM_COMMAND, 0, id, id, &ui::CommandThunk<ThisClass, memberFxn>),
// One entry covers both ends: 100 to 103 matches four ids.
#define ON_COMMAND_RANGE(idFirst, idLast, memberFxn)                                                         \
    ui::MakeEntry(WM_COMMAND, 0, idFirst, idLast, &ui::CommandThunk<ThisClass, memberFxn>),
#define ON_CONTROL(code, id, memberFxn)                                                                      \
    ui::MakeEntry(WM_COMMAND, static_cast<UINT>(code), id, id, &ui::CommandThunk<ThisClass, memberFxn>),
#define ON_CONTROL_RANGE(code, idFirst, idLast, memberFxn)                                                   \
    ui::MakeEntry(WM_COMMAND, static_cast<UINT>(code), idFirst, idLast,                                      \
                  &ui::CommandThunk<ThisClass, memberFxn>),

// BN_CLICKED is 0, so this makes the same entry as ON_COMMAND. The shorthands that follow fix the
// notification code, and their handlers are called by the rules of CommandThunk.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_CLBN_CHKCHANGE(id, memberFxn) ON_CONTROL(CLBN_CHKCHANGE, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)

// Common-control codes count down from zero and so lie at the top of the unsigned range: NM_CLICK,
// -2, is 0xFFFFFFFE. The cast gives the form FindMessageEntry compares.
#define ON_NOTIFY(code, id, memberFxn)                                                                       \
    ui::MakeEntry(WM_NOTIFY, static_cast<UINT>(code), id, id, &ui::NotifyThunk<ThisClass, memberFxn>),
#define ON_NOTIFY_RANGE(code, idFirst, idLast, memberFxn)                                                    \
    ui::MakeEntry(WM_NOTIFY, static_cast<UINT>(code), idFirst, idLast,                                       \
                  &ui::NotifyThunk<ThisClass, memberFxn>),
// The id range spans every UINT, because the control wants its own notifications whatever id it
// was given. The base keeps them apart from those its children send: WM_NOTIFY, 0x004E, becomes
// 0xBC4E.
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                                   \
    ui::MakeEntry(WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, 0xFFFFFFFFu,                      \
                  &ui::NotifyThunk<ThisClass, memberFxn>),
// WM_COMMAND, 0x0111, becomes 0xBD11 here, again for any id.
#define ON_CONTROL_REFLECT(code, memberFxn)                                                                  \
    ui::MakeEntry(WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code), 0, 0xFFFFFFFFu,                     \
                  &ui::ReflectCommandThunk<ThisClass, memberFxn>),

// Code and ids stay 0 because the lookup ignores them for such messages. The message itself must
// not be 0, which would end the table early.
#define ON_MESSAGE(message, memberFxn)                                                                       \
    ui::MakeEntry(message, 0, 0, 0, &ui::MessageHandlerThunk<ThisClass, memberFxn>),

// The message is used twice, as the key of the entry and as the argument that selects WmThunk's
// unpacking. The handler's name is fixed, so the class must declare or inherit a member of that
// name with matching parameters.
#define ON_WM_(message, handler)                                                                             \
    ui::MakeEntry(message, 0, 0, 0, &ui::WmThunk<ThisClass, &ThisClass::handler, message>),
#define ON_WM_TIMER() ON_WM_(WM_TIMER, OnTimer)
#define ON_WM_CLOSE() ON_WM_(WM_CLOSE, OnClose)
#define ON_WM_DESTROY() ON_WM_(WM_DESTROY, OnDestroy)
#define ON_WM_NCDESTROY() ON_WM_(WM_NCDESTROY, OnNcDestroy)
#define ON_WM_SETCURSOR() ON_WM_(WM_SETCURSOR, OnSetCursor)
// The position handed over is the high word of wParam, 16 bits wide; larger positions have to be
// read from the scroll bar.
#define ON_WM_HSCROLL() ON_WM_(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() ON_WM_(WM_VSCROLL, OnVScroll)
// The coordinates are read as signed halves, so a window left of the origin gets a negative x: a
// low word of 0xFFF6 is -10.
#define ON_WM_MOVE() ON_WM_(WM_MOVE, OnMove)
#define ON_WM_SIZE() ON_WM_(WM_SIZE, OnSize)
#define ON_WM_SHOWWINDOW() ON_WM_(WM_SHOWWINDOW, OnShowWindow)
#define ON_WM_SYSCOMMAND() ON_WM_(WM_SYSCOMMAND, OnSysCommand)
#define ON_WM_CREATE() ON_WM_(WM_CREATE, OnCreate)
#define ON_WM_ACTIVATE() ON_WM_(WM_ACTIVATE, OnActivate)
#define ON_WM_SETFOCUS() ON_WM_(WM_SETFOCUS, OnSetFocus)
#define ON_WM_KILLFOCUS() ON_WM_(WM_KILLFOCUS, OnKillFocus)
#define ON_WM_ENABLE() ON_WM_(WM_ENABLE, OnEnable)
#define ON_WM_PAINT() ON_WM_(WM_PAINT, OnPaint)
