// CDialogImpl: a dialog class of the window library. The class T names its template by an
// enumerator IDD, writes its message map with BEGIN_MSG_MAP, and runs modal (DoModal) or
// modeless (Create). What its map leaves goes to the default dialog procedure.
#pragma once

#include "platform/ui/driver.h"
#include "platform/ui/msgbox.h"
#include "platform/ui/wnd.h"
#include "platform/ui/wtl/window.h"

namespace ui {

// The dialog half shared by every CDialogImpl: a framework object routes the window's messages
// to the class's ProcessWindowMessage.
class WtlDialogBase : public CWindow, public CMessageMap {
public:
    WtlDialogBase() : router_(this) {}
    ~WtlDialogBase() override = default;

    BOOL EndDialog(int result) { return ui::EndDialog(m_hWnd, result); }
    // The last message the window got; the object may be deleted here (modeless dialogs).
    virtual void OnFinalMessage(HWND) {}

protected:
    INT_PTR RunModal(UINT templateId, HWND parent, LPARAM init) {
        DialogTemplate t;
        if (!FindTemplate(templateId, t)) {
            ReportFault("dialog " + std::to_string(templateId) + " has no template");
            return -1;
        }
        return RunModalDialog(t, parent, &router_, init);
    }
    HWND MakeModeless(UINT templateId, HWND parent, LPARAM init) {
        DialogTemplate t;
        if (!FindTemplate(templateId, t)) {
            ReportFault("dialog " + std::to_string(templateId) + " has no template");
            return nullptr;
        }
        HWND dialog = CreateDialogWindow(t, parent, &router_, init);
        if (dialog != nullptr && (t.style & WS_CHILD) == 0)
            CurrentDriver()->DialogCreated(dialog, t.id, false);
        return dialog;
    }

private:
    class Router : public CWnd {
    public:
        explicit Router(WtlDialogBase* owner) : owner_(owner) {}
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            owner_->m_hWnd = m_hWnd;
            LRESULT result = 0;
            if (owner_->ProcessWindowMessage(m_hWnd, message, wParam, lParam, result, 0))
                return result;
            return DefWindowProc(message, wParam, lParam);
        }
        void PostNcDestroy() override {
            HWND gone = owner_->m_hWnd;
            owner_->m_hWnd = nullptr;
            owner_->OnFinalMessage(gone);
        }

    private:
        WtlDialogBase* owner_;
    };
    Router router_;
};

} // namespace ui

template <class T> class CDialogImpl : public ui::WtlDialogBase {
public:
    INT_PTR DoModal(HWND parent = win::GetActiveWindow(), LPARAM init = 0) {
        return RunModal(static_cast<UINT>(T::IDD), parent, init);
    }
    HWND Create(HWND parent, LPARAM init = 0) {
        return MakeModeless(static_cast<UINT>(T::IDD), parent, init);
    }
};
