// The state object behind each control window.
//
// Every control window of the layer's classes ("Button", "Edit", "SysTreeView32", ...) owns one
// object of its kind, made at WM_NCCREATE and deleted at WM_NCDESTROY; the control keeps all its
// state there (text, items, check marks, selection) and answers the standard messages of its
// kind from it. The framework's wrappers (CEdit, CTreeCtrl, ...) call the objects directly, on
// the window's thread (WithControl marshals from other threads).
//
// Two sides: the program side (SetCheck, InsertItem, ...) changes state and sends only the
// notifications Windows sends for program changes; the User* operations are what a person does
// (click, type, select, expand) and send what a person's action sends. Drivers use the User*
// side only.
#pragma once

#include "platform/ui/controls/ctrldefs.h"
#include "platform/ui/invoke.h"
#include "platform/ui/snapshot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace ui {

class Control {
public:
    Control(HWND hwnd, const CREATESTRUCTA& create);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    HWND Hwnd() const { return hwnd_; }
    int Id() const;
    HWND Parent() const;
    // The window's style now (styles may change at run time).
    DWORD Style() const;

    // The object of a layer control; null for any other window. Use it on the window's thread.
    static Control* From(HWND hwnd);

    virtual const char* Kind() const = 0;
    virtual LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void Describe(ControlState& state) const;
    // Describe without the text: the window's part (place, style, focus, font), cheap to read.
    void DescribeFrame(ControlState& state) const;

    // Moves with every change of what Describe reports beyond the window's part, for the kinds
    // whose Counted() is true: a reader that saw the same revision need not describe them again.
    uint64_t Revision() const { return revision_; }
    virtual bool Counted() const { return false; }
    // Held for the length of a change: the revision moves as it starts and as it ends, so a read
    // made while it runs (a notification's handler may pump messages) is not taken for the last.
    class Changing {
    public:
        explicit Changing(Control& control) : control_(control) { ++control_.revision_; }
        ~Changing() { ++control_.revision_; }
        Changing(const Changing&) = delete;
        Changing& operator=(const Changing&) = delete;

    private:
        Control& control_;
    };

    // The text WM_GETTEXT gives; SetText is WM_SETTEXT (false when refused).
    virtual std::string Text() const { return text_; }
    virtual bool SetText(const std::string& text);

    // Whether a person could act on the control now; otherwise why not.
    bool Usable(std::string& why) const;
    // Gives the control the keyboard focus, as a click or tab would.
    void UserFocus();

protected:
    // WM_COMMAND with the code to the parent.
    void SendCommand(int code) const;
    // WM_NOTIFY to the parent; fills the header; the parent's answer.
    LRESULT SendNotify(NMHDR& header, UINT code) const;

    std::string text_;
    HFONT font_ = nullptr;

private:
    HWND hwnd_;
    uint64_t revision_ = 1;
};

template <class C> C* ControlOf(HWND hwnd) {
    return dynamic_cast<C*>(Control::From(hwnd));
}

// Runs f(control) on the control's thread and gives its result; `fallback` when the window is
// no control of that kind.
template <class C, class R, class F> R WithControlOr(HWND hwnd, R fallback, F&& f) {
    R result = fallback;
    RunOnWindowThread(hwnd, [&] {
        if (C* c = ControlOf<C>(hwnd))
            result = static_cast<R>(f(*c));
    });
    return result;
}

template <class C, class F> void WithControl(HWND hwnd, F&& f) {
    RunOnWindowThread(hwnd, [&] {
        if (C* c = ControlOf<C>(hwnd))
            f(*c);
    });
}

using ControlFactory = std::unique_ptr<Control> (*)(HWND hwnd, const CREATESTRUCTA& create);

// Registers a window class whose windows get an object from the factory.
void RegisterControlClass(const char* className, ControlFactory factory);

// Registration of each kind (called once by EnsureWindowClasses).
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterRichEditClasses();
void RegisterComboBoxClass();
void RegisterListBoxClass();
void RegisterListViewClass();
void RegisterTreeViewClass();
void RegisterTabClass();
void RegisterProgressClass();
void RegisterTrackBarClass();
void RegisterAnimateClass();

// Case-insensitive order and comparisons of item texts, as the controls sort and search.
int CompareNoCase(const std::string& a, const std::string& b);
bool StartsWithNoCase(const std::string& text, const std::string& prefix);

} // namespace ui
