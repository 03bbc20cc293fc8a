/*
 * Drives the window layer through its public calls and compares state queries and message order
 * with what Win32 callers expect. Window tests give their windows a Handler that writes the
 * messages it meets into a Recorder; the messages looked at are sent, not posted, so the log can
 * be read as soon as the call returns. Windows hold a raw pointer to their Handler, so handlers
 * and the data they capture have to outlive them, which decides the order of the local
 * declarations. Where a worker thread owns a window, it runs a message loop so that sends from the
 * main thread get answered. The monitor tests change the display set-up of the whole process and
 * set a single screen again afterwards.
 */
#include "tests/platform/win/window_fixture.h"

#include "platform/win/geometry.h"

#include <atomic>
#include <map>

namespace {

using namespace wtest;

// The focus of the main thread is reset after each test (its windows, and so its activation, go
// with the test), its queue emptied.
class WindowTest : public ::testing::Test {
protected:
    // Runs after the locals of the test body are gone, so a Windows list there has already
    // destroyed its windows when the queue is emptied.
    void TearDown() override {
        win::SetFocus(nullptr);
        DrainQueue();
    }

    // A handler that records the named messages as "<name> <message>".
    Handler Logging(const std::string& name, Recorder& log, std::map<UINT, std::string> names) {
        // The returned handler copies `name` and `names` but refers to `log`, so the recorder must
        // be declared before the windows that use it. It returns nullopt even for recorded
        // messages, so DefWindowProcA still does its work and the test sees ordinary behaviour.
        // The entry is written before that default handling, so messages sent from within it come
        // later in the log.
        return [name, &log, names](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            auto it = names.find(message);
            if (it != names.end())
                log.Add(name + " " + it->second);
            return std::nullopt;
        };
    }
};

// Works as a filter as well as a name table: messages missing here are not logged. An entry added
// here can lengthen the exact lists expected by the creation and refusal tests.
const std::map<UINT, std::string> kLifeMessages{
    {WM_NCCREATE, "NCCREATE"},   {WM_CREATE, "CREATE"},     {WM_SIZE, "SIZE"},
    {WM_MOVE, "MOVE"},           {WM_DESTROY, "DESTROY"},   {WM_NCDESTROY, "NCDESTROY"},
    {WM_SHOWWINDOW, "SHOW"},     {WM_ACTIVATE, "ACTIVATE"}, {WM_SETFOCUS, "SETFOCUS"},
    {WM_KILLFOCUS, "KILLFOCUS"}, {WM_ENABLE, "ENABLE"},     {WM_SETTEXT, "SETTEXT"}};

TEST_F(WindowTest, CreationPassesItsParametersAndSendsTheCreationMessages) {
    Recorder log;
    CREATESTRUCTA seen{};
    std::string seenName;
    std::string seenClass;
    Handler handler = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        auto it = kLifeMessages.find(message);
        if (it != kLifeMessages.end())
            log.Add(it->second);
        if (message == WM_CREATE) {
            // The struct copy still holds the sender's pointers, which need only be good while
            // WM_CREATE is handled, so the two strings are copied here and compared later.
            seen = *reinterpret_cast<CREATESTRUCTA*>(lParam);
            seenName = seen.lpszName;
            seenClass = seen.lpszClass;
        }
        return std::nullopt;
    };
    Windows windows;
    HWND w = windows.Make(&handler, WS_POPUP | WS_CAPTION, nullptr, 0, RECT{10, 20, 310, 220}, "Progress...",
                          WS_EX_TOOLWINDOW);
    // The style has no WS_VISIBLE, so neither SHOW nor ACTIVATE may appear. SIZE and MOVE come
    // only after WM_CREATE has been accepted.
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"NCCREATE", "CREATE", "SIZE", "MOVE"}));
    EXPECT_EQ(seen.x, 10);
    EXPECT_EQ(seen.y, 20);
    // The fixture turns the rectangle into a position and a size: 310 - 10 = 300 wide and 220 - 20
    // = 200 high.
    EXPECT_EQ(seen.cx, 300);
    EXPECT_EQ(seen.cy, 200);
    EXPECT_EQ(seen.lpCreateParams, &handler);
    EXPECT_EQ(static_cast<DWORD>(seen.style), WS_POPUP | WS_CAPTION);
    EXPECT_EQ(seen.dwExStyle, static_cast<DWORD>(WS_EX_TOOLWINDOW));
    EXPECT_EQ(seenName, "Progress...");
    EXPECT_EQ(seenClass, kClass);
    EXPECT_EQ(win::GetWindowTextString(w), "Progress...");
    char cls[64];
    // The result counts the characters without the closing null, which is why it equals the length
    // of the class name and not one more.
    EXPECT_EQ(win::GetClassNameA(w, cls, sizeof cls), static_cast<int>(std::string(kClass).size()));
    EXPECT_STREQ(cls, kClass);
    EXPECT_EQ(win::GetWindowThreadProcessId(w, nullptr), win::GetCurrentThreadId());
    EXPECT_FALSE(win::IsWindowVisible(w));
    EXPECT_EQ(static_cast<DWORD>(win::GetWindowLongPtrA(w, GWL_EXSTYLE)),
              static_cast<DWORD>(WS_EX_TOOLWINDOW));
}

TEST_F(WindowTest, CreationFailuresLeaveNoWindow) {
    Handler none;
    Windows windows;
    HWND parent = windows.Make(&none);
    struct Case {
        const char* what;
        const char* cls;
        DWORD style;
        HWND parent;
        DWORD error;
    } cases[] = {
        {"unknown class", "NoSuchClass", WS_OVERLAPPED, nullptr, ERROR_CANNOT_FIND_WND_CLASS},
        {"child without parent", kClass, WS_CHILD, nullptr, ERROR_TLW_WITH_WSCHILD},
        {"invalid parent", kClass, WS_CHILD, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4242)),
         ERROR_INVALID_WINDOW_HANDLE},
        {"invalid owner", kClass, WS_POPUP, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4242)),
         ERROR_INVALID_WINDOW_HANDLE},
    };
    // The cases call CreateWindowExA directly, without MakeWindow, which would register the class.
    // Registering goes through call_once, so asking again costs nothing.
    RegisterTestClass();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so an error code left by the case before cannot pass for this
        // one's.
        win::SetLastError(0);
        EXPECT_EQ(
            win::CreateWindowExA(0, c.cls, "", c.style, 0, 0, 10, 10, c.parent, nullptr, nullptr, &none),
            nullptr);
        EXPECT_EQ(win::GetLastError(), c.error);
    }
    EXPECT_EQ(win::GetWindow(parent, GW_CHILD), nullptr);

    // A procedure refusing WM_NCCREATE or WM_CREATE: the window is gone, the last messages sent.
    for (UINT refused : {static_cast<UINT>(WM_NCCREATE), static_cast<UINT>(WM_CREATE)}) {
        Recorder log;
        HWND made = nullptr;
        // Creation returns null on refusal, so the handler itself notes the handle. That is the
        // only way to ask afterwards whether the window is really gone.
        Handler refuse = [&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
            made = hwnd;
            auto it = kLifeMessages.find(message);
            if (it != kLifeMessages.end())
                log.Add(it->second);
            // The two messages refuse in different ways: WM_NCCREATE with 0 (FALSE), WM_CREATE
            // with -1. A 0 from WM_CREATE would mean success.
            if (message == refused)
                return refused == WM_CREATE ? -1 : 0;
            return std::nullopt;
        };
        EXPECT_EQ(MakeWindow(&refuse, WS_CHILD, parent), nullptr);
        EXPECT_FALSE(win::IsWindow(made));
        EXPECT_EQ(win::GetWindow(parent, GW_CHILD), nullptr);
        // A window refused at WM_NCCREATE was never fully created, so it gets WM_NCDESTROY alone.
        // One refused at WM_CREATE goes through both destruction messages.
        std::vector<std::string> expected =
            refused == WM_CREATE ? std::vector<std::string>{"NCCREATE", "CREATE", "DESTROY", "NCDESTROY"}
                                 : std::vector<std::string>{"NCCREATE", "NCDESTROY"};
        EXPECT_EQ(log.Entries(), expected);
    }
}

TEST_F(WindowTest, DestructionGoesOwnedFirstThenParentsBeforeChildrenAndChildrenFreedFirst) {
    Recorder log;
    std::map<std::string, HWND> byName;
    std::vector<std::unique_ptr<Handler>> handlers;
    auto named = [&](const std::string& name, DWORD style, HWND parent) {
        // Each handler lives on the heap because the windows keep its address: a growing vector of
        // plain Handlers would move them. `name` is captured by copy, since the parameter ends
        // with this call, while the log and the map are shared by reference.
        handlers.push_back(std::make_unique<Handler>(
            [&, name](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
                // Looks at A from whichever window is being told. Had A been freed before the
                // WM_DESTROY round was over, "(A gone)" would turn up in an entry and the
                // comparison below would fail.
                if (message == WM_DESTROY) {
                    // Everything below is still there while WM_DESTROY goes round.
                    bool childrenAlive = !byName.count("A") || win::IsWindow(byName["A"]);
                    log.Add(name + " DESTROY" + (childrenAlive ? "" : " (A gone)"));
                }
                if (message == WM_NCDESTROY)
                    log.Add(name + " NCDESTROY");
                return std::nullopt;
            }));
        HWND hwnd = MakeWindow(handlers.back().get(), style, parent);
        byName[name] = hwnd;
        return hwnd;
    };
    HWND p = named("P", WS_OVERLAPPED, nullptr);
    HWND a = named("A", WS_CHILD, p);
    named("A1", WS_CHILD, a);
    named("B", WS_CHILD, p);
    HWND o = named("O", WS_POPUP, p);
    EXPECT_EQ(win::GetWindow(o, GW_OWNER), p);

    ASSERT_TRUE(win::DestroyWindow(p));
    // O is owned by P, not its child, so it is finished completely before P hears anything. In the
    // tree, WM_DESTROY goes down as P, A, A1, B, and WM_NCDESTROY comes back in exactly the
    // reverse order, B, A1, A, P, so a parent still exists while its children are freed.
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"O DESTROY", "O NCDESTROY", "P DESTROY", "A DESTROY",
                                                       "A1 DESTROY", "B DESTROY", "B NCDESTROY",
                                                       "A1 NCDESTROY", "A NCDESTROY", "P NCDESTROY"}));
    for (auto& [name, hwnd] : byName)
        EXPECT_FALSE(win::IsWindow(hwnd)) << name;
    EXPECT_FALSE(win::DestroyWindow(p));
}

TEST_F(WindowTest, OnlyTheOwnerThreadDestroysAndAParentTakesOtherThreadsChildrenAlong) {
    Handler none;
    HWND parent = MakeWindow(&none);
    Handles handles;
    std::atomic<HWND> child{nullptr};
    std::atomic<DWORD> destroyedOn{0};
    // Starts as TRUE so that the wait for FALSE below can end only once the worker's attempt has
    // been refused.
    std::atomic<BOOL> foreignDestroy{TRUE};
    std::atomic<DWORD> foreignError{0};
    Handler childHandler = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_DESTROY)
            destroyedOn = win::GetCurrentThreadId();
        return std::nullopt;
    };
    std::atomic<DWORD> workerId{0};
    HANDLE worker = Start(handles, [&] {
        workerId = win::GetCurrentThreadId();
        child = MakeWindow(&childHandler, WS_CHILD, parent);
        foreignDestroy = win::DestroyWindow(parent);
        foreignError = win::GetLastError();
        // Keeps the worker answering messages. The main thread's DestroyWindow(parent) needs this
        // thread to destroy the child, and without a loop here it would wait for a thread that
        // handles nothing.
        RunLoop();
        return DWORD{0};
    });
    ASSERT_TRUE(Eventually([&] { return child.load() != nullptr; }));
    ASSERT_TRUE(Eventually([&] { return foreignDestroy.load() == FALSE; }));
    EXPECT_EQ(foreignError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(win::IsWindow(parent));
    EXPECT_EQ(win::GetParent(child), parent);
    EXPECT_EQ(win::GetWindow(parent, GW_CHILD), child.load());

    // The child belongs to the worker: its own thread destroys it, while this one waits.
    ASSERT_TRUE(win::DestroyWindow(parent));
    EXPECT_FALSE(win::IsWindow(child));
    EXPECT_EQ(destroyedOn, workerId);
    // The child is gone but the worker is still in its loop; WM_QUIT ends it. The thread must
    // finish before the handler and the atomics it refers to go out of scope.
    win::PostThreadMessageA(workerId, WM_QUIT, 0, 0);
    ASSERT_TRUE(Finished(worker));
}

TEST_F(WindowTest, TreeQueriesAndReparenting) {
    Handler none;
    Windows windows;
    HWND dlg = windows.Make(&none, WS_POPUP);
    HWND first = windows.Make(&none, WS_CHILD, dlg, 1001);
    HWND inner = windows.Make(&none, WS_CHILD, first, 1003);
    HWND second = windows.Make(&none, WS_CHILD, dlg, 1002);
    HWND popup = windows.Make(&none, WS_POPUP, first); // owned by first's top-level window, dlg

    EXPECT_EQ(win::GetParent(first), dlg);
    // GetParent answers with the owner for a popup, whereas GA_PARENT follows only real parents
    // and finds none. IsChild further down makes the same distinction: an owned popup is not a
    // child.
    EXPECT_EQ(win::GetParent(popup), dlg);
    EXPECT_EQ(win::GetAncestor(popup, GA_PARENT), nullptr);
    EXPECT_EQ(win::GetWindow(popup, GW_OWNER), dlg);
    EXPECT_EQ(win::GetAncestor(inner, GA_ROOT), dlg);
    EXPECT_EQ(win::GetWindow(dlg, GW_CHILD), first);
    EXPECT_EQ(win::GetWindow(first, GW_HWNDNEXT), second);
    EXPECT_EQ(win::GetWindow(second, GW_HWNDPREV), first);
    EXPECT_EQ(win::GetWindow(second, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(win::GetDlgItem(dlg, 1002), second);
    EXPECT_EQ(win::GetDlgItem(dlg, 1003), nullptr); // not a direct child
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND));
    EXPECT_EQ(win::GetDlgCtrlID(inner), 1003);
    EXPECT_TRUE(win::IsChild(dlg, inner));
    EXPECT_FALSE(win::IsChild(dlg, popup));

    // A window cannot go below itself.
    EXPECT_EQ(win::SetParent(first, inner), nullptr);
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(win::SetParent(inner, second), first);
    EXPECT_EQ(win::GetParent(inner), second);
    EXPECT_FALSE(win::IsChild(first, inner));
    // A null parent takes `inner` out of the dialog's tree. The call reports the parent it had,
    // `second`, and from then on `inner` is its own root.
    EXPECT_EQ(win::SetParent(inner, nullptr), second);
    EXPECT_EQ(win::GetAncestor(inner, GA_ROOT), inner);
    EXPECT_EQ(win::GetDlgItem(dlg, 1001), first);
}

TEST_F(WindowTest, OwnersNeverFormALoop) {
    Handler none;
    Windows windows;
    HWND a = windows.Make(&none, WS_POPUP);
    HWND b = windows.Make(&none, WS_POPUP, a);
    HWND c = windows.Make(&none, WS_POPUP, b);
    EXPECT_EQ(win::GetAncestor(c, GA_ROOTOWNER), a);
    // Neither the window itself nor one it owns, directly or further down, can become its owner
    // (the walk up the owners would never end).
    for (HWND owner : {a, b, c}) {
        win::SetLastError(0);
        // The call returns the previous owner, which is also 0 for a window that has none, so the
        // result cannot tell failure from success. The last error, cleared just before, and the
        // unchanged owner do.
        EXPECT_EQ(win::SetWindowLongPtrA(a, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner)), 0);
        EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        ASSERT_EQ(win::GetWindow(a, GW_OWNER), nullptr);
    }
    HWND d = windows.Make(&none, WS_POPUP);
    // Again 0, this time because `a` had no owner before; the query that follows shows that the
    // change was made. The chain is now c, b, a, d, so the root owner of `c` moves from `a` to
    // `d`.
    EXPECT_EQ(win::SetWindowLongPtrA(a, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(d)), 0);
    EXPECT_EQ(win::GetWindow(a, GW_OWNER), d);
    EXPECT_EQ(win::GetAncestor(c, GA_ROOTOWNER), d);

    // A window that owns others, made a child below one of them, closes a loop all the same:
    // the walk up still ends.
    HWND inside = windows.Make(&none, WS_CHILD, b);
    win::SetParent(a, inside);
    ASSERT_EQ(win::GetParent(a), inside);
    // The way up from `c` goes to its owner `b`, to b's owner `a`, to a's new parent `inside`, and
    // from there to its parent `b` again. The walk has to notice the ring, and the answer expected
    // is `b`.
    EXPECT_EQ(win::GetAncestor(c, GA_ROOTOWNER), b);
}

TEST_F(WindowTest, TextGoesThroughTheWindowProcedure) {
    Recorder log;
    Handler plain = Logging("w", log, {{WM_SETTEXT, "SETTEXT"}, {WM_GETTEXT, "GETTEXT"}});
    Windows windows;
    HWND w = windows.Make(&plain);
    ASSERT_TRUE(win::SetWindowTextA(w, "Hello"));
    EXPECT_EQ(win::GetWindowTextLengthA(w), 5);
    char small[4];
    // Four bytes hold three characters and the closing null, and the result counts only the
    // characters: "Hello" becomes "Hel" and 3.
    EXPECT_EQ(win::GetWindowTextA(w, small, sizeof small), 3);
    EXPECT_STREQ(small, "Hel");
    EXPECT_EQ(win::GetWindowTextString(w), "Hello");
    // The two GETTEXT entries come from GetWindowTextA and the first GetWindowTextString. A
    // WM_GETTEXTLENGTH would leave no trace, because it is not among the names given to Logging.
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"w SETTEXT", "w GETTEXT", "w GETTEXT"}));
    ASSERT_TRUE(win::SetWindowTextA(w, nullptr));
    EXPECT_EQ(win::GetWindowTextString(w), "");

    // A control that keeps its text itself.
    std::string own = "kept by the control";
    Handler keeper = [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        switch (message) {
        case WM_SETTEXT:
            own = reinterpret_cast<const char*>(lParam);
            return TRUE;
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(own.size());
        case WM_GETTEXT: {
            // wParam is the size of the buffer with the closing null included, so one place is
            // kept free for it. With a buffer of 4, at most 3 characters are copied and the null
            // goes to index 3.
            size_t n = std::min(own.size(), static_cast<size_t>(wParam) - 1);
            own.copy(reinterpret_cast<char*>(lParam), n);
            reinterpret_cast<char*>(lParam)[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        default:
            return std::nullopt;
        }
    };
    // A second list on purpose: it is declared after `own` and `keeper`, so the control is
    // destroyed before them. In `windows`, declared earlier, the control would still be alive when
    // its handler was gone.
    Windows controls;
    HWND control = controls.Make(&keeper, WS_CHILD, w, 7);
    EXPECT_EQ(win::GetWindowTextString(control), "kept by the control");
    EXPECT_TRUE(win::SetDlgItemTextA(w, 7, "new"));
    EXPECT_EQ(own, "new");
}

TEST_F(WindowTest, TextOfAnotherThreadsWindowIsAskedOfThatThread) {
    Handles handles;
    std::atomic<DWORD> askedOn{0};
    Handler handler = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_GETTEXT)
            askedOn = win::GetCurrentThreadId();
        return std::nullopt;
    };
    std::atomic<HWND> hwnd{nullptr};
    std::atomic<DWORD> id{0};
    HANDLE thread = Start(handles, [&] {
        // Stored before the window handle, so once the main thread sees the handle, the id is
        // valid too, both for the comparison and for the WM_QUIT at the end.
        id = win::GetCurrentThreadId();
        hwnd = MakeWindow(&handler, WS_OVERLAPPED, nullptr, 0, RECT{0, 0, 10, 10}, "Attention");
        // Text requests from the main thread are answered inside this loop, on the thread that
        // owns the window. That is what askedOn records.
        RunLoop();
        return DWORD{0};
    });
    ASSERT_TRUE(Eventually([&] { return hwnd.load() != nullptr; }));
    EXPECT_EQ(win::GetWindowTextString(hwnd), "Attention");
    EXPECT_EQ(askedOn, id);
    ASSERT_TRUE(win::SetWindowTextA(hwnd, "Scanning"));
    EXPECT_EQ(win::GetWindowTextString(hwnd), "Scanning");
    win::PostThreadMessageA(id, WM_QUIT, 0, 0);
    ASSERT_TRUE(Finished(thread));
}

TEST_F(WindowTest, EnableSendsWmEnableOnChangeAndTakesTheFocusAway) {
    Recorder log;
    Handler parentHandler = Logging("p", log, {{WM_ENABLE, "ENABLE"}});
    Handler childHandler = Logging("c", log, {{WM_KILLFOCUS, "KILLFOCUS"}});
    Windows windows;
    HWND p = windows.Make(&parentHandler, WS_OVERLAPPED | WS_VISIBLE);
    HWND c = windows.Make(&childHandler, WS_CHILD | WS_VISIBLE, p, 5);
    win::SetFocus(c);
    ASSERT_EQ(win::GetFocus(), c);
    log.Clear();

    // EnableWindow returns whether the window was disabled before the call, not whether the call
    // worked, hence FALSE for the first call and TRUE for the next two.
    EXPECT_FALSE(win::EnableWindow(p, FALSE)); // was enabled
    EXPECT_FALSE(win::IsWindowEnabled(p));
    EXPECT_EQ(win::GetFocus(), nullptr);
    EXPECT_TRUE(win::EnableWindow(p, FALSE)); // was disabled already: nothing sent
    EXPECT_TRUE(win::EnableWindow(p, TRUE));
    EXPECT_TRUE(win::IsWindowEnabled(p));
    // The focus was in a child of the disabled window and goes as well, before WM_ENABLE is sent.
    // Of the three calls, only the first and the last change the state, which gives two ENABLE
    // entries.
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"c KILLFOCUS", "p ENABLE", "p ENABLE"}));
}

TEST_F(WindowTest, ShowAndActivation) {
    Recorder log;
    Handler ownerHandler = Logging("owner", log, {{WM_ACTIVATE, "ACTIVATE"}, {WM_SHOWWINDOW, "SHOW"}});
    Handler toolHandler = Logging("tool", log, {{WM_ACTIVATE, "ACTIVATE"}, {WM_SHOWWINDOW, "SHOW"}});
    Windows windows;
    HWND owner = windows.Make(&ownerHandler, WS_OVERLAPPED);
    HWND tool = windows.Make(&toolHandler, WS_POPUP, owner);
    // Shares the tool's handler, so a message sent to the child would also be logged as "tool".
    // The single "tool SHOW" below therefore also shows that the child gets no WM_SHOWWINDOW when
    // its parent is shown.
    HWND child = windows.Make(&toolHandler, WS_CHILD | WS_VISIBLE, tool, 3);

    // ShowWindow returns whether the window was visible before, so FALSE is the right answer for a
    // first showing.
    EXPECT_FALSE(win::ShowWindow(owner, SW_SHOW));
    EXPECT_EQ(win::GetActiveWindow(), owner);

    // Shown without activation: visible, the active window stays.
    log.Clear();
    EXPECT_FALSE(win::ShowWindow(tool, SW_SHOWNOACTIVATE));
    EXPECT_TRUE(win::IsWindowVisible(tool));
    EXPECT_TRUE(win::IsWindowVisible(child));
    EXPECT_EQ(win::GetActiveWindow(), owner);
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"tool SHOW"}));
    EXPECT_TRUE(win::ShowWindow(tool, SW_SHOWNOACTIVATE)); // already visible: nothing sent
    EXPECT_EQ(log.Size(), 1u);

    // Activated: the owner hears WA_INACTIVE first.
    log.Clear();
    EXPECT_TRUE(win::SetForegroundWindow(child)); // a child activates its top-level window
    EXPECT_EQ(win::GetActiveWindow(), tool);
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"owner ACTIVATE", "tool ACTIVATE"}));

    // Hiding the active window gives activation back to its owner.
    log.Clear();
    EXPECT_TRUE(win::ShowWindow(tool, SW_HIDE));
    EXPECT_FALSE(win::IsWindowVisible(tool));
    EXPECT_FALSE(win::IsWindowVisible(child)); // its own flag is still set
    // Visibility is worked out along the parents: the child keeps its own WS_VISIBLE bit but does
    // not count as visible while the tool is hidden. Showing the tool again brings it back without
    // touching the child.
    EXPECT_NE(win::GetWindowLongPtrA(child, GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_EQ(win::GetActiveWindow(), owner);
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"tool SHOW", "tool ACTIVATE", "owner ACTIVATE"}));

    // A disabled owner (a modal dialog runs) does not take activation.
    win::ShowWindow(tool, SW_SHOW);
    // The tool has just been activated by SW_SHOW, so hiding it has an activation to pass on. With
    // the owner disabled nobody qualifies, and the thread is left without an active window.
    win::EnableWindow(owner, FALSE);
    win::ShowWindow(tool, SW_HIDE);
    EXPECT_EQ(win::GetActiveWindow(), nullptr);
    win::EnableWindow(owner, TRUE);
}

TEST_F(WindowTest, FocusAndActivationArePerThread) {
    Recorder log;
    Handler topHandler = Logging("top", log, {{WM_SETFOCUS, "SETFOCUS"}, {WM_KILLFOCUS, "KILLFOCUS"}});
    Handler aHandler = Logging("a", log, {{WM_SETFOCUS, "SETFOCUS"}, {WM_KILLFOCUS, "KILLFOCUS"}});
    Handler bHandler = Logging("b", log, {{WM_SETFOCUS, "SETFOCUS"}, {WM_KILLFOCUS, "KILLFOCUS"}});
    Windows windows;
    HWND top = windows.Make(&topHandler, WS_OVERLAPPED | WS_VISIBLE);
    HWND a = windows.Make(&aHandler, WS_CHILD | WS_VISIBLE, top, 1);
    HWND b = windows.Make(&bHandler, WS_CHILD | WS_VISIBLE, top, 2);
    ASSERT_EQ(win::GetActiveWindow(), top);
    ASSERT_EQ(win::GetFocus(), top); // activation gave it the focus
    log.Clear();

    // SetFocus returns the window that had the focus before, and the window losing it hears
    // WM_KILLFOCUS before the new one hears WM_SETFOCUS.
    EXPECT_EQ(win::SetFocus(a), top);
    EXPECT_EQ(win::SetFocus(b), a);
    EXPECT_EQ(win::GetFocus(), b);
    EXPECT_EQ(log.Entries(),
              (std::vector<std::string>{"top KILLFOCUS", "a SETFOCUS", "a KILLFOCUS", "b SETFOCUS"}));

    // Another thread has focus and active window of its own, and cannot take ours.
    Handles handles;
    // The value 1 is only a marker that no window has. It makes sure that a null read afterwards
    // was really stored by the thread and is not the starting value.
    std::atomic<HWND> otherFocus{reinterpret_cast<HWND>(1)};
    std::atomic<HWND> otherActive{reinterpret_cast<HWND>(1)};
    std::atomic<HWND> stolen{reinterpret_cast<HWND>(1)};
    std::atomic<HWND> ownFocus{nullptr};
    HANDLE thread = Start(handles, [&] {
        otherFocus = win::GetFocus();
        otherActive = win::GetActiveWindow();
        stolen = win::SetFocus(a);
        Handler none;
        HWND mine = MakeWindow(&none, WS_OVERLAPPED | WS_VISIBLE);
        // The comparison has to happen on the worker, because GetFocus answers for the calling
        // thread. The handle is kept only as a non-null sign of success; its window is destroyed
        // on the next line.
        ownFocus = win::GetFocus() == mine ? mine : nullptr;
        win::DestroyWindow(mine);
        return DWORD{0};
    });
    ASSERT_TRUE(Finished(thread));
    EXPECT_EQ(otherFocus, nullptr);
    EXPECT_EQ(otherActive, nullptr);
    EXPECT_EQ(stolen, nullptr);
    EXPECT_NE(ownFocus, nullptr);
    EXPECT_EQ(win::GetFocus(), b);
    EXPECT_EQ(win::GetActiveWindow(), top);

    // Destroying the focused window leaves no focus behind.
    win::DestroyWindow(b);
    EXPECT_EQ(win::GetFocus(), nullptr);
}

TEST_F(WindowTest, GeometryInPixels) {
    Recorder log;
    Handler handler = Logging("w", log, {{WM_MOVE, "MOVE"}, {WM_SIZE, "SIZE"}});
    Windows windows;
    HWND top = windows.Make(&handler, WS_POPUP | WS_VISIBLE, nullptr, 0, RECT{100, 50, 400, 250});
    HWND child = windows.Make(&handler, WS_CHILD | WS_VISIBLE, top, 9, RECT{10, 20, 60, 50});
    RECT r;
    // The child's place is relative to its parent: 100 + 10 = 110 and 50 + 20 = 70 on the screen.
    // Its size is 50 by 30, so the far corner is at 160, 100.
    ASSERT_TRUE(win::GetWindowRect(child, &r));
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 70);
    EXPECT_EQ(r.right, 160);
    EXPECT_EQ(r.bottom, 100);
    ASSERT_TRUE(win::GetClientRect(child, &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 50);
    EXPECT_EQ(r.bottom, 30);
    POINT p{5, 5};
    // The child's client area starts at 110, 70, so 5, 5 becomes 115, 75. Going back through
    // `top`, which starts at 100, 50, leaves 15, 25 and not the first values.
    win::ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 115);
    EXPECT_EQ(p.y, 75);
    win::ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 15);
    EXPECT_EQ(p.y, 25);
    POINT q{0, 0};
    win::MapWindowPoints(child, top, &q, 1);
    EXPECT_EQ(q.x, 10);
    EXPECT_EQ(q.y, 20);

    log.Clear();
    // The size stays 300 by 200, so only WM_MOVE may follow. The child shares this handler and
    // moves along on the screen, yet logs nothing, because its place in the parent is the same.
    win::MoveWindow(top, 200, 50, 300, 200, TRUE);                              // moved only
    win::SetWindowPos(top, nullptr, 0, 0, 320, 200, SWP_NOMOVE | SWP_NOZORDER); // sized only
    win::SetWindowPos(top, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"w MOVE", "w SIZE"}));
    ASSERT_TRUE(win::GetWindowRect(top, &r));
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.right, 520);

    // Topmost, and what lies under a point.
    win::SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_NE(win::GetWindowLongPtrA(top, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // After the move the child covers 210, 70 to 260, 100, so 215, 75 hits it and 300, 200 hits
    // only its parent. A disabled child is passed over, and the same point then finds the parent.
    EXPECT_EQ(win::WindowFromPoint(POINT{215, 75}), child);
    EXPECT_EQ(win::WindowFromPoint(POINT{300, 200}), top);
    win::EnableWindow(child, FALSE);
    EXPECT_EQ(win::WindowFromPoint(POINT{215, 75}), top);
    win::ShowWindow(top, SW_HIDE);
    EXPECT_NE(win::WindowFromPoint(POINT{215, 75}), top);
    win::SetWindowPos(top, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(win::GetWindowLongPtrA(top, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
}

// A window procedure is a plain function pointer and cannot capture anything, so the procedure to
// pass on to sits in a global. The test leaves the subclass installed, so this must stay valid
// until the window is destroyed.
WNDPROC g_previous = nullptr;
// Adds 1000 to the answer of the old procedure for WM_USER, so one number shows that both ran: 5
// comes back as 1005. Everything else is passed on unchanged.
LRESULT Subclass(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER)
        return 1000 + win::CallWindowProcA(g_previous, hwnd, message, wParam, lParam);
    return win::CallWindowProcA(g_previous, hwnd, message, wParam, lParam);
}

TEST_F(WindowTest, LongValuesExtraBytesAndSubclassing) {
    Handler handler = [](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER)
            return static_cast<LRESULT>(wParam);
        return std::nullopt;
    };
    Windows windows;
    // The inner Make runs first, as its result is the parent argument, so the parent comes first
    // in the list. The list is destroyed from its end, so the child goes before its parent.
    HWND w = windows.Make(&handler, WS_CHILD, windows.Make(&handler), 12);
    EXPECT_EQ(win::GetWindowLongPtrA(w, GWLP_ID), 12);
    EXPECT_EQ(win::SetWindowLongPtrA(w, GWLP_ID, 13), 12);
    EXPECT_EQ(win::GetDlgCtrlID(w), 13);
    EXPECT_EQ(static_cast<DWORD>(win::GetWindowLongPtrA(w, GWL_STYLE)), WS_CHILD);

    // The test class has 16 extra bytes.
    EXPECT_EQ(win::SetWindowLongPtrA(w, 8, 0x1234), 0);
    EXPECT_EQ(win::GetWindowLongPtrA(w, 8), 0x1234);
    // Four bytes at offset 12 are the upper half of the eight written at 8. The value 0x1234 fits
    // in the lower half, so the previous value here is 0.
    EXPECT_EQ(win::SetWindowLongA(w, 12, 77), 0);
    EXPECT_EQ(win::GetWindowLongA(w, 12), 77);
    // 0 is also a valid stored value, so the error code has to show that the read failed. Eight
    // bytes at 12 would end at 20, beyond the 16 there are.
    win::SetLastError(0);
    EXPECT_EQ(win::GetWindowLongPtrA(w, 12), 0); // 8 bytes at 12 go past the end
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    EXPECT_EQ(win::GetWindowLongPtrA(w, -100), 0);
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));

    g_previous = reinterpret_cast<WNDPROC>(
        win::SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass)));
    EXPECT_EQ(g_previous, &TestProc);
    EXPECT_EQ(win::SendMessageA(w, WM_USER, 5, 0), 1005);
    // The handler is still reached through the old procedure, user data intact.
    EXPECT_EQ(win::GetWindowLongPtrA(w, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&handler));
}

TEST_F(WindowTest, ClassesRegisterOnceWhateverTheLetterCase) {
    // Only the name gets filled in; value-initialisation leaves the procedure null, which the
    // creation further down depends on.
    WNDCLASSA wc{};
    wc.lpszClassName = "ZarnikPlainClass";
    ATOM atom = win::RegisterClassA(&wc);
    ASSERT_NE(atom, 0);
    wc.lpszClassName = "zarnikplainCLASS";
    EXPECT_EQ(win::RegisterClassA(&wc), 0);
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    // A null procedure is DefWindowProcA; the class is found by atom too.
    HWND w = win::CreateWindowExA(0, MAKEINTATOM(atom), "plain", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(win::GetWindowTextString(w), "plain");
    // WM_CLOSE through the default procedure destroys it.
    win::SendMessageA(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(win::IsWindow(w));
}

TEST_F(WindowTest, SetCursorAsksTheParentFirst) {
    Recorder log;
    // Captured by reference and switched between the two sends, so the same windows show both
    // answers.
    bool parentClaims = true;
    Handler parentHandler = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_SETCURSOR)
            return std::nullopt;
        log.Add("parent");
        return parentClaims ? TRUE : FALSE;
    };
    Handler childHandler = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_SETCURSOR)
            log.Add("child");
        return std::nullopt;
    };
    Windows windows;
    HWND p = windows.Make(&parentHandler);
    HWND c = windows.Make(&childHandler, WS_CHILD, p, 1);
    EXPECT_EQ(
        win::SendMessageA(c, WM_SETCURSOR, reinterpret_cast<WPARAM>(c), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
        TRUE);
    parentClaims = false;
    EXPECT_EQ(
        win::SendMessageA(c, WM_SETCURSOR, reinterpret_cast<WPARAM>(c), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
        FALSE);
    // The child's handler sees the message first and leaves it to DefWindowProcA, which asks the
    // parent. The parent's TRUE becomes the result of the send; after its FALSE the default
    // handling ends in FALSE as well.
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"child", "parent", "child", "parent"}));
}

TEST_F(WindowTest, LayeredAttributesNeedTheLayeredStyle) {
    Handler none;
    Windows windows;
    HWND plain = windows.Make(&none, WS_POPUP);
    EXPECT_FALSE(win::SetLayeredWindowAttributes(plain, 0, 191, LWA_ALPHA));
    HWND layered = windows.Make(&none, WS_POPUP, nullptr, 0, RECT{0, 0, 10, 10}, "", WS_EX_LAYERED);
    BYTE alpha = 0;
    // The layered style alone is not enough: there is nothing to read until attributes have been
    // set once.
    EXPECT_FALSE(win::GetLayeredWindowAttributes(layered, nullptr, &alpha, nullptr));
    EXPECT_TRUE(win::SetLayeredWindowAttributes(layered, 0, 191, LWA_ALPHA));
    DWORD flags = 0;
    EXPECT_TRUE(win::GetLayeredWindowAttributes(layered, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 191);
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
}

// The base units come from a fixed expectation per point size, and a size of 0 gives the same
// result as 8 points.
TEST(DialogUnits, BaseUnitsFollowThePointSize) {
    struct Case {
        int points;
        LONG cx;
        LONG cy;
    } cases[] = {{8, 6, 13}, {9, 7, 15}, {10, 8, 16}, {12, 9, 20}, {0, 6, 13}};
    for (const Case& c : cases) {
        SIZE base = win::DialogBaseUnitsForFont("MS Shell Dlg", c.points);
        EXPECT_EQ(base.cx, c.cx) << c.points;
        EXPECT_EQ(base.cy, c.cy) << c.points;
    }
}

// Horizontal values are multiplied by the base width and divided by 4, vertical ones by the base
// height and divided by 8. Edges are mapped one by one, not as position and size: 240 * 6 / 4 =
// 360, whereas the width 237 would give 355.5, rounded to 356, and with the left edge at 5 end at
// 361.
TEST(DialogUnits, RectanglesMapWithRounding) {
    struct Case {
        RECT dlu;
        SIZE base;
        RECT px;
    } cases[] = {
        {{0, 0, 298, 84}, {6, 13}, {0, 0, 447, 137}},       // 84 * 13 / 8 = 136.5 rounds up
        {{3, 3, 240, 63}, {6, 13}, {5, 5, 360, 102}},       // 4.5 and 4.875 round up
        {{7, 44, 143, 59}, {6, 13}, {11, 72, 215, 96}},     // 10.5, 71.5, 214.5, 95.875
        {{245, 49, 295, 63}, {7, 15}, {429, 92, 516, 118}}, // 428.75, 91.875, 516.25, 118.125
        {{-1, -3, 0, 0}, {6, 13}, {-2, -5, 0, 0}},          // -1.5 and -4.875: away from zero
    };
    for (const Case& c : cases) {
        RECT r = c.dlu;
        win::MapDialogUnits(&r, c.base);
        EXPECT_TRUE(r.left == c.px.left && r.top == c.px.top && r.right == c.px.right &&
                    r.bottom == c.px.bottom)
            << c.dlu.left << "," << c.dlu.top << "," << c.dlu.right << "," << c.dlu.bottom << " -> " << r.left
            << "," << r.top << "," << r.right << "," << r.bottom;
    }
    // -1 reports both a zero divisor and a result that does not fit in 32 bits, as 0x7FFFFFFF * 4
    // does not.
    EXPECT_EQ(win::MulDiv(7, 3, 0), -1);
    EXPECT_EQ(win::MulDiv(0x7FFFFFFF, 4, 1), -1);
}

TEST_F(WindowTest, MapDialogRectUsesTheDialogsOwnBaseUnits) {
    Handler none;
    Windows windows;
    HWND plain = windows.Make(&none);
    // 4 by 8 dialog units are exactly one base unit each way, so the result equals the base units,
    // 6 and 13. The rectangle is used again after the refused call, which therefore must not have
    // changed it.
    RECT r{0, 0, 4, 8};
    EXPECT_FALSE(win::MapDialogRect(plain, &r));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_WINDOW_NOT_DIALOG));
    ASSERT_TRUE(win::SetDialogBaseUnits(plain, win::DialogBaseUnitsForFont("MS Sans Serif", 8)));
    ASSERT_TRUE(win::MapDialogRect(plain, &r));
    EXPECT_EQ(r.right, 6);
    EXPECT_EQ(r.bottom, 13);
}

TEST(Screen, OneMonitorWithAWorkArea) {
    RECT work;
    ASSERT_TRUE(win::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    MONITORINFO info{};
    // GetMonitorInfoA requires the caller to fill in the size first; it tells the function which
    // form of the structure it was given.
    info.cbSize = sizeof info;
    HMONITOR monitor = win::MonitorFromWindow(nullptr, MONITOR_DEFAULTTONEAREST);
    ASSERT_TRUE(win::GetMonitorInfoA(monitor, &info));
    // The work area is as wide as the monitor but ends higher, leaving room for a bar at the
    // bottom.
    EXPECT_EQ(work.right, info.rcMonitor.right);
    EXPECT_LT(work.bottom, info.rcMonitor.bottom);
    EXPECT_TRUE(work.left == info.rcWork.left && work.top == info.rcWork.top &&
                work.right == info.rcWork.right && work.bottom == info.rcWork.bottom);
    EXPECT_EQ(win::MonitorFromWindow(nullptr, MONITOR_DEFAULTTONULL), nullptr);
}

// Two monitors side by side, the left one primary, each with a task bar at its bottom.
struct MonitorCase {
    // Also becomes part of the test's name, so it has to be unique among the cases and consist of
    // letters and digits.
    const char* name;
    RECT rect;
    DWORD flags;
    int monitor; // 0 left, 1 right, -1 none
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const MonitorCase& c, std::ostream* os) {
    *os << c.name;
}

class TwoMonitorScreen : public ::testing::Test {
protected:
    // Each entry is a monitor's full rectangle followed by its work area, 40 pixels shorter. The
    // setting outlives the test, so TearDown puts a single 1920 by 1080 screen in its place for
    // whatever runs next.
    void SetUp() override {
        win::SetMonitors(
            {{{0, 0, 1280, 800}, {0, 0, 1280, 760}}, {{1280, 0, 3200, 1080}, {1280, 0, 3200, 1040}}});
    }
    void TearDown() override { win::SetDisplayMetrics({0, 0, 1920, 1080}, {0, 0, 1920, 1040}); }
};

// The set-up sits in a base without parameters, so that the plain TEST_F on the virtual screen can
// share it.
class TwoMonitors : public TwoMonitorScreen, public ::testing::WithParamInterface<MonitorCase> {};

TEST_P(TwoMonitors, ARectangleBelongsToTheMonitorItOverlapsMostElseAsTheFlagsSay) {
    const MonitorCase& c = GetParam();
    HMONITOR monitor = win::MonitorFromRect(&c.rect, c.flags);
    if (c.monitor < 0) {
        EXPECT_EQ(monitor, nullptr);
        return;
    }
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(win::GetMonitorInfoA(monitor, &info));
    // Handle values are not known beforehand, so the monitor is recognised by its left edge and
    // its work area.
    EXPECT_EQ(info.rcMonitor.left, c.monitor == 0 ? 0 : 1280);
    EXPECT_EQ(info.rcWork.bottom, c.monitor == 0 ? 760 : 1040);
    EXPECT_EQ(info.dwFlags, c.monitor == 0 ? MONITORINFOF_PRIMARY : 0u);
}

// "MostlyOnTheSecond" spans 1180 to 1580, with 100 pixels on the left monitor and 300 on the
// right, so the right one wins. "BelowTheFirstNearest" touches neither: it is 100 pixels below the
// left monitor but 780 to the left of the right one.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, TwoMonitors,
    ::testing::Values(
        MonitorCase{"AtTheTopLeftCornerOfTheFirst", {0, 0, 400, 200}, MONITOR_DEFAULTTONULL, 0},
        MonitorCase{"OnTheSecond", {1500, 300, 1900, 500}, MONITOR_DEFAULTTONULL, 1},
        MonitorCase{"MostlyOnTheSecond", {1180, 300, 1580, 500}, MONITOR_DEFAULTTONULL, 1},
        MonitorCase{"RightOfEveryMonitorNearest", {4000, 300, 4400, 500}, MONITOR_DEFAULTTONEAREST, 1},
        MonitorCase{"BelowTheFirstNearest", {100, 900, 500, 1100}, MONITOR_DEFAULTTONEAREST, 0},
        MonitorCase{"RightOfEveryMonitorPrimary", {4000, 300, 4400, 500}, MONITOR_DEFAULTTOPRIMARY, 0},
        MonitorCase{"RightOfEveryMonitorNone", {4000, 300, 4400, 500}, MONITOR_DEFAULTTONULL, -1}),
    [](const ::testing::TestParamInfo<MonitorCase>& info) { return info.param.name; });

TEST_F(TwoMonitorScreen, TheVirtualScreenHoldsBothMonitorsAndTheWorkAreaIsThePrimarys) {
    EXPECT_EQ(win::GetSystemMetrics(SM_CMONITORS), 2);
    // The virtual screen is the box around both monitors: 1280 + 1920 = 3200 wide and as high as
    // the taller one, 1080. SM_CXSCREEN covers the primary alone.
    EXPECT_EQ(win::GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
    EXPECT_EQ(win::GetSystemMetrics(SM_CYVIRTUALSCREEN), 1080);
    EXPECT_EQ(win::GetSystemMetrics(SM_CXSCREEN), 1280);
    RECT work{};
    ASSERT_TRUE(win::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.bottom, 760);
}

TEST_F(WindowTest, APlaceSetWhereTheWindowStoodAlreadyCountsAsSet) {
    Handler none;
    Windows windows;
    HWND made = windows.Make(&none);
    EXPECT_FALSE(win::WindowPlaceWasSet(made));
    win::SetWindowPos(made, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_FALSE(win::WindowPlaceWasSet(made)) << "no place was given";
    RECT r{};
    win::GetWindowRect(made, &r);
    // Gives the coordinates the window already has, so nothing moves. What counts is that the call
    // named a place, that is, came without SWP_NOMOVE; the rectangle passed at creation did not
    // count.
    win::SetWindowPos(made, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(win::WindowPlaceWasSet(made));
}

} // namespace
