// CObject, CCmdTarget and the core of CWnd: attaching objects to windows and the message route.
#include "platform/ui/wnd.h"

#include "platform/ui/invoke.h"
#include "platform/ui/uithread.h"
#include "platform/win/error.h"
#include "platform/win/thread.h"

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <strings.h>

// ---- run-time classes ----

const CRuntimeClass* CObject::GetThisClass() {
    static const CRuntimeClass info = {"CObject", nullptr, nullptr};
    return &info;
}

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return GetThisClass();
}

IMPLEMENT_DYNAMIC(CWnd, CObject)

// ---- command targets ----

const ui::MessageMap* CCmdTarget::GetThisMessageMap() {
    static const ui::MessageMapEntry entries[] = {{0, 0, 0, 0, nullptr}};
    static const ui::MessageMap map = {nullptr, &entries[0]};
    return &map;
}

const ui::MessageMap* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code) {
    // Notification codes travel in 16 bits beside the id, so a code of -1 is looked up and passed
    // on as 0xFFFF.
    UINT codeWord = static_cast<UINT>(code) & 0xFFFFu;
    const ui::MessageMapEntry* e = ui::FindMessageEntry(GetMessageMap(), WM_COMMAND, codeWord, id);
    if (e == nullptr)
        return FALSE;
    LRESULT ignored = 0;
    return e->thunk(this, WM_COMMAND, MAKEWPARAM(id, codeWord), 0, &ignored) ? TRUE : FALSE;
}

// ---- fonts ----

namespace {

struct FontRecord {
    std::string face;
    int pointSize;
};

// Guards both the font records and their CFont wrappers.
std::mutex& FontLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::pair<std::string, int>, std::unique_ptr<FontRecord>>& Fonts() {
    static std::map<std::pair<std::string, int>, std::unique_ptr<FontRecord>> fonts;
    return fonts;
}

std::map<HFONT, std::unique_ptr<CFont>>& FontWrappers() {
    static std::map<HFONT, std::unique_ptr<CFont>> wrappers;
    return wrappers;
}

} // namespace

namespace ui {

// The handle is the address of the record for this face and size, so equal requests give equal
// handles. The records sit behind unique_ptr and are not erased, which keeps each handle valid
// while the map grows.
HFONT FontFor(const std::string& face, int pointSize) {
    std::lock_guard<std::mutex> hold(FontLock());
    auto& slot = Fonts()[{face, pointSize}];
    if (!slot)
        slot = std::make_unique<FontRecord>(FontRecord{face, pointSize});
    return reinterpret_cast<HFONT>(slot.get());
}

// Compares addresses and does not follow the handle, so a font made elsewhere just gives false and
// leaves face and pointSize as they were.
bool DescribeFont(HFONT font, std::string& face, int& pointSize) {
    std::lock_guard<std::mutex> hold(FontLock());
    for (const auto& entry : Fonts()) {
        if (reinterpret_cast<HFONT>(entry.second.get()) == font) {
            face = entry.second->face;
            pointSize = entry.second->pointSize;
            return true;
        }
    }
    return false;
}

} // namespace ui

// The map owns the wrapper and returns the same one for the same handle, so callers must not
// delete it.
CFont* CFont::FromHandle(HFONT font) {
    if (font == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> hold(FontLock());
    auto& slot = FontWrappers()[font];
    if (!slot) {
        slot = std::make_unique<CFont>();
        slot->m_hObject = font;
    }
    return slot.get();
}

// ---- the maps from handles to objects ----

struct CWndAccess {
    static void MarkTemporary(CWnd* w) { w->temporary_ = true; }
    static WNDPROC& Super(CWnd* w) { return w->m_pfnSuper; }
};

namespace {

// Guards the permanent map, the saved procedures and the wrapper factories. It is not recursive:
// release it before calling a window procedure, a factory or anything else that may look up a
// window.
std::mutex& MapLock() {
    static std::mutex lock;
    return lock;
}

std::unordered_map<HWND, CWnd*>& Permanent() {
    static std::unordered_map<HWND, CWnd*> map;
    return map;
}

// The procedure each routed window had before; kept apart from the objects so a window whose
// object went away still reaches its own procedure.
std::unordered_map<HWND, WNDPROC>& SuperProcs() {
    static std::unordered_map<HWND, WNDPROC> map;
    return map;
}

// One thread's wrappers for windows that have no permanent object. The handles are cleared before
// the wrappers are destroyed, so ~CWnd returns at once and leaves the windows alone.
struct TemporaryWindows {
    std::unordered_map<HWND, std::unique_ptr<CWnd>> map;
    ~TemporaryWindows() {
        for (auto& entry : map)
            entry.second->m_hWnd = nullptr;
    }
};

thread_local TemporaryWindows Temporaries;
// Whether Temporaries was ever reached. The first reach registers its destructor, which takes the
// program loader's lock: a thread that ends while a library is being unloaded (and the unloading
// waits for it) must not, so a purge on a thread that never made a wrapper leaves it alone.
thread_local bool TemporariesMade = false;

TemporaryWindows& MadeTemporaries() {
    TemporariesMade = true;
    return Temporaries;
}

// Window class names ignore case, so "Button" and "BUTTON" must find the same factory.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

std::map<std::string, ui::WrapperFactory, NoCaseLess>& Wrappers() {
    static std::map<std::string, ui::WrapperFactory, NoCaseLess> wrappers;
    return wrappers;
}

// Picks the wrapper type by window class, with a plain CWnd for a class nobody registered. The
// lock is held for the lookup only and is free again when the factory runs.
CWnd* MakeWrapper(HWND hwnd) {
    char name[128] = {};
    win::GetClassNameA(hwnd, name, sizeof name);
    ui::WrapperFactory factory = nullptr;
    {
        std::lock_guard<std::mutex> hold(MapLock());
        auto it = Wrappers().find(name);
        if (it != Wrappers().end())
            factory = it->second;
    }
    return factory != nullptr ? factory() : new CWnd();
}
// The object whose CreateEx is in progress on this thread, waiting for HookWindowCreate to bind it
// to its new window.
thread_local CWnd* PendingCreate = nullptr;

// One message being handled, linked to the one it interrupted. A handler that sends another
// message nests a second frame, and the outer message is current again once the inner one returns.
struct MessageFrame {
    MSG msg;
    MessageFrame* previous;
};

thread_local MessageFrame* CurrentFrame = nullptr;

void RouteThroughObject(CWnd* w, HWND hwnd) {
    auto old = reinterpret_cast<WNDPROC>(win::GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    // A window already routed here must not record AfxWndProc as its own earlier procedure, or
    // default handling would call itself without end. In that case the procedure saved at the
    // first routing is used again.
    if (old != &ui::AfxWndProc) {
        CWndAccess::Super(w) = old;
        std::lock_guard<std::mutex> hold(MapLock());
        SuperProcs()[hwnd] = old;
    } else {
        std::lock_guard<std::mutex> hold(MapLock());
        auto it = SuperProcs().find(hwnd);
        CWndAccess::Super(w) = it != SuperProcs().end() ? it->second : nullptr;
    }
    win::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ui::AfxWndProc));
}

} // namespace

namespace ui {

void RegisterWrapperClass(const char* className, WrapperFactory factory) {
    std::lock_guard<std::mutex> hold(MapLock());
    Wrappers()[className] = factory;
}

// Binds the object waiting in CreateEx while its window is still being created, so its handlers
// see messages sent before CreateWindowExA returns. PendingCreate is cleared before
// PreSubclassWindow runs, so a window created in there is not taken for this one; CreateEx also
// reads the cleared pointer as the sign that binding was done here.
void HookWindowCreate(HWND hwnd) {
    CWnd* w = PendingCreate;
    if (w == nullptr || CWnd::FromHandlePermanent(hwnd) != nullptr)
        return;
    PendingCreate = nullptr;
    w->Attach(hwnd);
    w->PreSubclassWindow();
    RouteThroughObject(w, hwnd);
}

// Frees this thread's wrappers whose windows are gone, or every one when all is set. A live window
// is not destroyed: its wrapper loses the handle first. Pointers from FromHandle to a freed
// wrapper are dead afterwards.
void PurgeTemporaryWindows(bool all) {
    if (!TemporariesMade)
        return;
    auto& map = Temporaries.map;
    for (auto it = map.begin(); it != map.end();) {
        if (all || !win::IsWindow(it->first)) {
            it->second->m_hWnd = nullptr;
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

// The message points into a stack frame of AfxWndProc, so it is valid only while that message is
// being handled. Its time and point are always zero.
const MSG* CurrentMessage() {
    return CurrentFrame != nullptr ? &CurrentFrame->msg : nullptr;
}

// The procedure of every routed window. A message that HandleInvoke does not take goes to the
// permanent object's WindowProc, or, when no object is attached, to the procedure the window had
// before. WM_NCDESTROY is the last message of a window, so it also removes the saved procedure and
// releases the object.
LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (HandleInvoke(message, lParam))
        return 0;
    CWnd* w = CWnd::FromHandlePermanent(hwnd);
    if (w == nullptr) {
        WNDPROC super = nullptr;
        {
            // The procedure is copied out under the lock and called after it is released, because
            // it may send messages that come back here and lock again.
            std::lock_guard<std::mutex> hold(MapLock());
            auto it = SuperProcs().find(hwnd);
            if (it != SuperProcs().end())
                super = it->second;
            if (message == WM_NCDESTROY)
                SuperProcs().erase(hwnd);
        }
        return super != nullptr ? win::CallWindowProcA(super, hwnd, message, wParam, lParam)
                                : win::DefWindowProcA(hwnd, message, wParam, lParam);
    }
    MessageFrame frame{MSG{hwnd, message, wParam, lParam, 0, POINT{0, 0}}, CurrentFrame};
    CurrentFrame = &frame;
    LRESULT result = 0;
    try {
        result = w->WindowProc(message, wParam, lParam);
    } catch (...) {
        // The frame lives on this stack, so it must be unlinked before the exception leaves, or
        // CurrentFrame would point at dead memory.
        CurrentFrame = frame.previous;
        throw;
    }
    CurrentFrame = frame.previous;
    if (message == WM_NCDESTROY) {
        {
            std::lock_guard<std::mutex> hold(MapLock());
            SuperProcs().erase(hwnd);
        }
        // The handlers may have detached or deleted the object: look again.
        if (CWnd* still = CWnd::FromHandlePermanent(hwnd)) {
            // The order matters: Detach first, so the handle no longer finds the object; then the
            // thread compares the pointer with its main window; PostNcDestroy last, since an
            // override may delete the object and nothing here touches it afterwards.
            still->Detach();
            NoteWindowDestroyed(still);
            still->PostNcDestroy();
        }
    }
    return result;
}

} // namespace ui

// ---- attaching ----

CWnd::CWnd() = default;

CWnd::~CWnd() {
    if (m_hWnd == nullptr || temporary_)
        return;
    // Windows lets only the creating thread destroy a window. On any other thread the object is
    // just detached, and the window carries on through its saved procedure.
    if (FromHandlePermanent(m_hWnd) == this &&
        win::GetWindowThreadProcessId(m_hWnd, nullptr) == win::GetCurrentThreadId()) {
        // The object goes first: the window must not call into it any more.
        HWND hwnd = m_hWnd;
        WNDPROC super = m_pfnSuper;
        // With the object detached and the old procedure restored, the messages of DestroyWindow
        // bypass this object. Handlers of a derived class, already destroyed by now, are not
        // called, and neither is PostNcDestroy.
        Detach();
        if (super != nullptr)
            win::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(super));
        win::DestroyWindow(hwnd);
    } else {
        Detach();
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    if (hwnd == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> hold(MapLock());
    auto it = Permanent().find(hwnd);
    return it != Permanent().end() ? it->second : nullptr;
}

// Prefers the permanent object; otherwise returns this thread's own wrapper, made on the first
// request and reused. Do not keep the pointer: an idle purge frees the wrapper once its window is
// gone, and the end of the thread frees the rest.
CWnd* CWnd::FromHandle(HWND hwnd) {
    if (hwnd == nullptr)
        return nullptr;
    if (CWnd* w = FromHandlePermanent(hwnd))
        return w;
    auto& temporaries = MadeTemporaries().map;
    auto& slot = temporaries[hwnd];
    if (!slot) {
        if (temporaries.size() > 256)
            ui::PurgeTemporaryWindows();
        slot.reset(MakeWrapper(hwnd));
        CWndAccess::MarkTemporary(slot.get());
        slot->m_hWnd = hwnd;
    }
    return slot.get();
}

// Keeps the pairing one to one: it refuses an object that already has a window and a handle that
// already has an object. It does not change the window procedure; SubclassWindow does that too.
BOOL CWnd::Attach(HWND hwnd) {
    if (hwnd == nullptr || m_hWnd != nullptr)
        return FALSE;
    std::lock_guard<std::mutex> hold(MapLock());
    if (Permanent().count(hwnd) != 0)
        return FALSE;
    Permanent()[hwnd] = this;
    m_hWnd = hwnd;
    return TRUE;
}

// Only the map entry that names this object is removed. The window procedure stays as it is, so a
// routed window keeps reaching AfxWndProc, which then falls back to the saved procedure.
HWND CWnd::Detach() {
    HWND hwnd = m_hWnd;
    if (hwnd != nullptr && !temporary_) {
        std::lock_guard<std::mutex> hold(MapLock());
        auto it = Permanent().find(hwnd);
        if (it != Permanent().end() && it->second == this)
            Permanent().erase(it);
    }
    m_hWnd = nullptr;
    return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    if (!win::IsWindow(hwnd))
        return FALSE;
    if (!Attach(hwnd))
        return FALSE;
    // PreSubclassWindow runs with m_hWnd set but before messages are routed to the object, the
    // same order as in HookWindowCreate.
    PreSubclassWindow();
    RouteThroughObject(this, hwnd);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    if (parent == nullptr)
        return FALSE;
    HWND control = win::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
    return control != nullptr ? SubclassWindow(control) : FALSE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param) {
    ui::EnsureWindowClasses();
    if (m_hWnd != nullptr)
        return FALSE;
    // The earlier pending object is put back afterwards, so one CreateEx may run inside another on
    // the same thread.
    CWnd* saved = PendingCreate;
    PendingCreate = this;
    HWND hwnd = win::CreateWindowExA(exStyle, className != nullptr ? className : "AfxWnd",
                                     windowName != nullptr ? windowName : "", style, x, y, width, height,
                                     parent, idOrMenu, nullptr, param);
    bool hooked = PendingCreate != this;
    PendingCreate = saved;
    if (hwnd == nullptr)
        return FALSE;
    // A window that was not bound during creation is subclassed now; its object has then missed
    // the messages sent while it was being made.
    if (!hooked && !SubclassWindow(hwnd))
        return FALSE;
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
    // For a child window the menu parameter of CreateWindowExA carries the control id, so an id
    // given without WS_CHILD is ignored. The rectangle becomes a size: left 10 and right 110 give
    // a width of 100.
    HMENU menu = (style & WS_CHILD) != 0 ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, ui::SafeHwnd(parent), menu, param);
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, className, windowName, style, rect, parent, id);
}

// The object stays attached during the call; AfxWndProc detaches it when WM_NCDESTROY arrives.
BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr)
        return FALSE;
    return win::DestroyWindow(m_hWnd);
}

// ---- the message route ----

const ui::MessageMap* CWnd::GetThisMessageMap() {
    static const ui::MessageMapEntry entries[] = {{0, 0, 0, 0, nullptr}};
    static const ui::MessageMap map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
    return &map;
}

const ui::MessageMap* CWnd::GetMessageMap() const {
    return GetThisMessageMap();
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

// Offers the message to the handlers and answers FALSE when none took it, which makes WindowProc
// run the default. Commands and notifications go through their own virtual functions, where the
// child control is asked first. A handled WM_COMMAND always gives 1, since its handlers return no
// result.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    LRESULT r = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        if (!OnNotify(wParam, lParam, &r))
            return FALSE;
        *result = r;
        return TRUE;
    }
    const ui::MessageMapEntry* e = ui::FindMessageEntry(GetMessageMap(), message, 0, 0);
    if (e == nullptr || !e->thunk(this, message, wParam, lParam, &r))
        return FALSE;
    *result = r;
    return TRUE;
}

// Goes to the procedure the window had before routing, which for a subclassed control is where its
// built-in behaviour lives.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_pfnSuper != nullptr)
        return win::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return win::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Replays the message being handled on this thread with its original parameters, so arguments a
// handler changed have no effect. Outside any message it does nothing and returns 0.
LRESULT CWnd::Default() {
    const MSG* msg = ui::CurrentMessage();
    if (msg == nullptr)
        return 0;
    return DefWindowProc(msg->message, msg->wParam, msg->lParam);
}

// A nonzero lParam is the handle of the sending control. If that control has a permanent object,
// it may handle its own notification, and the parent then never sees it. Otherwise wParam is
// split: 0x00010005 means id 5 with code 1.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    auto control = reinterpret_cast<HWND>(lParam);
    if (control != nullptr) {
        CWnd* child = FromHandlePermanent(control);
        if (child != nullptr && child != this && child->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
            return TRUE;
    }
    return OnCmdMsg(LOWORD(wParam), HIWORD(wParam));
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header == nullptr)
        return FALSE;
    if (header->hwndFrom != nullptr) {
        CWnd* child = FromHandlePermanent(header->hwndFrom);
        if (child != nullptr && child != this && child->OnChildNotify(WM_NOTIFY, wParam, lParam, result))
            return TRUE;
    }
    const ui::MessageMapEntry* e =
        ui::FindMessageEntry(GetMessageMap(), WM_NOTIFY, header->code, static_cast<UINT>(header->idFrom));
    if (e == nullptr)
        return FALSE;
    LRESULT r = 0;
    if (!e->thunk(this, WM_NOTIFY, wParam, lParam, &r))
        return FALSE;
    if (result != nullptr)
        *result = r;
    return TRUE;
}

// Lets a control handle what it sent to its parent. The message is moved up by WM_REFLECT_BASE, so
// these entries cannot be confused with notifications the control receives from its own children.
// OnCommand passes a null result, hence the check before storing.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    UINT code = 0;
    UINT reflected = WM_REFLECT_BASE + message;
    if (message == WM_COMMAND)
        code = HIWORD(wParam);
    else if (message == WM_NOTIFY)
        code = reinterpret_cast<NMHDR*>(lParam)->code;
    else
        return FALSE;
    const ui::MessageMapEntry* e = ui::FindMessageEntry(GetMessageMap(), reflected, code, 0);
    if (e == nullptr)
        return FALSE;
    LRESULT r = 0;
    if (!e->thunk(this, reflected, wParam, lParam, &r))
        return FALSE;
    if (result != nullptr)
        *result = r;
    return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

// The last call an object gets for a destroyed window, with m_hWnd already null; an override may
// delete the object here.
void CWnd::PostNcDestroy() {}

void CWnd::PreSubclassWindow() {}

// ---- default handlers ----

void CWnd::OnTimer(UINT_PTR) {
    // The default handlers take no notice of their arguments: Default passes on the message
    // exactly as it came.
    Default();
}

BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {
    Default();
}
