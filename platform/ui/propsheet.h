// Property sheets and their pages.
//
// A sheet holds pages in the order added and shows one at a time behind a tab control (or, in
// wizard mode, without tabs and with Back, Next and Finish). A page's window is made the first
// time the page is shown (its OnInitDialog runs then); leaving a page runs OnKillActive, which
// validates it (a failure keeps it shown), showing one runs OnSetActive. OK and Apply run
// OnApply of every page whose window was made, and only of those: a page never shown writes
// nothing. Apply starts disabled and is enabled while a page is marked modified (SetModified).
// Cancel (the button, Escape or the close box) asks the active page (OnQueryCancel) and then
// runs OnReset of the made pages. Commands the sheet's own message map handles (ID_WIZNEXT in a
// derived sheet, say) replace the framework's handling of those buttons.
//
// A wizard made without a caption shows the caption (title) of the page shown.
//
// A sheet has no resource id of its own; m_nSheetId (0 unless set) is the id its window is
// made with, and drivers may also find a sheet by its caption.
#pragma once

#include "platform/ui/controls/tab.h"
#include "platform/ui/dialog.h"

#include <vector>

#define PSP_DEFAULT 0x0000
#define PSP_USETITLE 0x0008

#define PSWIZB_BACK 0x00000001
#define PSWIZB_NEXT 0x00000002
#define PSWIZB_FINISH 0x00000004
#define PSWIZB_DISABLEDFINISH 0x00000008

#define PSH_DEFAULT 0x00000000
#define PSH_WIZARD 0x00000020
#define PSH_NOAPPLYNOW 0x00000080

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(UINT templateId, LPCSTR title = nullptr);
    ~CPropertyPage() override;

    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    // The changes take effect: by default OnOK. FALSE keeps the sheet open on this page.
    virtual BOOL OnApply();
    // The sheet was cancelled: by default OnCancel.
    virtual void OnReset();
    virtual BOOL OnQueryCancel();
    // What a page does on OK and Cancel (nothing by default; the sheet ends itself).
    void OnOK() override;
    void OnCancel() override;
    // Wizard pages: 0 goes to the neighbouring page, -1 stays, another value is the template id
    // of the page to go to.
    virtual LRESULT OnWizardNext();
    virtual LRESULT OnWizardBack();
    virtual BOOL OnWizardFinish();

    // Marks the page changed (the sheet's Apply follows) or unchanged.
    void SetModified(BOOL changed = TRUE);
    bool IsModified() const { return modified_; }
    // The tab label: the title set at construction (m_psp with PSP_USETITLE), else the template's caption.
    std::string Title();

    struct {
        DWORD dwFlags = PSP_DEFAULT;
        LPCSTR pszTitle = nullptr;
    } m_psp;

    CPropertySheet* Sheet() const { return sheet_; }

private:
    friend class CPropertySheet;
    CPropertySheet* sheet_ = nullptr;
    bool modified_ = false;
    bool activatedOnce_ = false;
    std::string title_;
};

class CPropertySheet : public CWnd {
public:
    CPropertySheet();
    explicit CPropertySheet(LPCSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(pages_.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const;
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);

    void SetWizardMode();
    bool IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }
    void SetWizardButtons(DWORD flags);

    // IDOK, IDCANCEL, or in wizard mode ID_WIZFINISH.
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    struct {
        DWORD dwFlags = PSH_DEFAULT;
        UINT nStartPage = 0;
    } m_psh;
    CWnd* m_pParentWnd = nullptr;
    UINT m_nSheetId = 0;

    // Called by pages.
    void PageModified(CPropertyPage* page);

    static const CRuntimeClass* GetThisClass();
    const CRuntimeClass* GetRuntimeClass() const override;

protected:
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    void OnTabChanging(NMHDR* header, LRESULT* result);
    void OnTabChanged(NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()

private:
    ui::DialogTemplate BuildTemplate();
    bool MakePage(int index);
    bool LeavePage();
    bool ShowPage(int index);
    bool ApplyPages();
    void Cancel();
    void Finish();
    void Step(bool forward);
    void UpdateApply();

    std::string caption_;
    std::vector<CPropertyPage*> pages_;
    int active_ = -1;
    CTabCtrl tab_;
    RECT pageArea_{};
    DWORD wizardButtons_ = PSWIZB_NEXT;
};
