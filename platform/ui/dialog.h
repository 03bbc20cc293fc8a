// CDialog: a dialog class on a template, modal (DoModal) or modeless (Create), with
// OnInitDialog, OnOK and OnCancel, data exchange and the dialog keyboard.
//
// The template comes from the registry of templates by resource id (platform/ui/template.h), or
// is given whole to CreateIndirect; a dialog may change its copy (Template()) before it is shown.
// OnInitDialog moves the members into the controls (UpdateData(FALSE)); OnOK moves them back,
// validating, and ends the dialog with IDOK only when that succeeded; OnCancel ends it with
// IDCANCEL. The close box and the Escape key reach OnCancel. EndDialog may be called inside
// OnInitDialog: the dialog then ends before it is ever shown.
#pragma once

#include "platform/ui/template.h"
#include "platform/ui/wnd.h"

class CDialog : public CWnd {
public:
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // IDOK, IDCANCEL or what EndDialog gave; -1 when the dialog could not be made.
    virtual INT_PTR DoModal();
    // Modeless: the window exists (and shows when its template says WS_VISIBLE) on return.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL CreateIndirect(const ui::DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* msg) override;

    UINT GetTemplateId() const { return templateId_; }
    // The template this dialog is made from (loaded from the registry on first use); an empty
    // template with id 0 when there is none.
    ui::DialogTemplate& Template();

    CWnd* m_pParentWnd = nullptr;
    UINT m_nIDHelp = 0;

    static const CRuntimeClass* GetThisClass();
    const CRuntimeClass* GetRuntimeClass() const override;

protected:
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    bool LoadTemplate();

    DECLARE_MESSAGE_MAP()

private:
    UINT templateId_ = 0;
    bool haveTemplate_ = false;
    ui::DialogTemplate template_;
};
