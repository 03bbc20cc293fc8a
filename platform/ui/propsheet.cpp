/*
 * Runs a set of pages in one modal window, as tabs or as a wizard. DoModal builds a dialog
 * template large enough for the pages, and WM_INITDIALOG then fills the tabs and shows the start
 * page. From there buttons arrive in OnCommand and tab clicks in the two notification handlers. A
 * change of page first asks LeavePage, where the current page can refuse, and then ShowPage, which
 * makes the new page's window if need be. active_ is the index of the page shown, or -1, and a
 * null m_hWnd marks a page not made yet.
 */
#include "platform/ui/propsheet.h"

#include "platform/ui/controls/ctrldefs.h"
#include "platform/ui/dialogcore.h"
#include "platform/ui/msgbox.h"
#include "platform/win/geometry.h"

#include <algorithm>

#include <strings.h>

// ---- pages ----

CPropertyPage::CPropertyPage(UINT templateId, LPCSTR title) : CDialog(templateId) {
    if (title != nullptr) {
        // m_psp points into the page's own copy, so the caller's string need not outlive the
        // constructor.
        title_ = title;
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = title_.c_str();
    }
}

CPropertyPage::~CPropertyPage() = default;

std::string CPropertyPage::Title() {
    // m_psp is public, so a title put there later counts too; the flag without a pointer falls
    // back to the caption.
    if ((m_psp.dwFlags & PSP_USETITLE) != 0 && m_psp.pszTitle != nullptr)
        return m_psp.pszTitle;
    return Template().caption;
}

BOOL CPropertyPage::OnSetActive() {
    // The first time, OnInitDialog moved the members into the controls already.
    if (activatedOnce_)
        UpdateData(FALSE);
    // MakePage clears this for each new window, whose controls OnInitDialog fills.
    activatedOnce_ = true;
    return TRUE;
}

// A failed validation comes back as FALSE, which LeavePage passes on as a refusal to leave.
BOOL CPropertyPage::OnKillActive() {
    return UpdateData(TRUE);
}

// OnOK returns nothing, so a page that wants to refuse must override this method.
BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() {
    OnCancel();
}

BOOL CPropertyPage::OnQueryCancel() {
    return TRUE;
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

LRESULT CPropertyPage::OnWizardNext() {
    return 0;
}

LRESULT CPropertyPage::OnWizardBack() {
    return 0;
}

BOOL CPropertyPage::OnWizardFinish() {
    return TRUE;
}

void CPropertyPage::SetModified(BOOL changed) {
    modified_ = changed != FALSE;
    // sheet_ is not cleared when the sheet goes, so the window test is what keeps a page from
    // calling a sheet that no longer exists.
    if (sheet_ != nullptr && m_hWnd != nullptr)
        sheet_->PageModified(this);
}

// ---- sheets ----

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

// clang-format off
BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
    ON_MESSAGE(WM_INITDIALOG, &CPropertySheet::HandleInitDialog)
    ON_NOTIFY(TCN_SELCHANGING, AFX_IDC_TAB_CONTROL, &CPropertySheet::OnTabChanging)
    ON_NOTIFY(TCN_SELCHANGE, AFX_IDC_TAB_CONTROL, &CPropertySheet::OnTabChanged)
END_MESSAGE_MAP()
// clang-format on

CPropertySheet::CPropertySheet() = default;

CPropertySheet::CPropertySheet(LPCSTR caption, CWnd* parent, UINT selectPage)
    : m_pParentWnd(parent), caption_(caption != nullptr ? caption : "") {
    // The range is checked only when the window opens; a bad index then means the first page.
    m_psh.nStartPage = selectPage;
}

// Pages may be members of a derived sheet, gone by now: they are not touched here. A page
// reaches its sheet only while its window exists, which is inside the sheet's window.
CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(CPropertyPage* page) {
    if (page == nullptr)
        return;
    // The sheet keeps only the pointer, so the page must stay alive while the sheet is in use.
    page->sheet_ = this;
    pages_.push_back(page);
    // Pages added earlier get their tabs in OnInitDialog. The page area is not measured again for
    // one added to an open sheet.
    if (m_hWnd != nullptr && !IsWizard())
        tab_.InsertItem(GetPageCount() - 1, page->Title().c_str());
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* page) const {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    return it != pages_.end() ? static_cast<int>(it - pages_.begin()) : -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    return GetPage(active_);
}

void CPropertySheet::SetWizardMode() {
    m_psh.dwFlags |= PSH_WIZARD;
}

void CPropertySheet::SetWizardButtons(DWORD flags) {
    // Kept even without a window, since OnInitDialog applies the stored flags.
    wizardButtons_ = flags;
    if (m_hWnd == nullptr || !IsWizard())
        return;
    // Either flag puts Finish in the place of Next. With PSWIZB_BACK | PSWIZB_DISABLEDFINISH, 0x9,
    // Back is enabled, Next is hidden and Finish shows greyed.
    bool finish = (flags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    if (HWND back = win::GetDlgItem(m_hWnd, ID_WIZBACK))
        win::EnableWindow(back, (flags & PSWIZB_BACK) != 0);
    if (HWND next = win::GetDlgItem(m_hWnd, ID_WIZNEXT)) {
        win::ShowWindow(next, finish ? SW_HIDE : SW_SHOWNA);
        win::EnableWindow(next, (flags & PSWIZB_NEXT) != 0);
    }
    if (HWND done = win::GetDlgItem(m_hWnd, ID_WIZFINISH)) {
        win::ShowWindow(done, finish ? SW_SHOWNA : SW_HIDE);
        win::EnableWindow(done, (flags & PSWIZB_FINISH) != 0);
    }
    // The default button has to follow the visible one, or Enter would go to a hidden button.
    int def = finish ? ID_WIZFINISH : ID_WIZNEXT;
    win::SendMessageA(m_hWnd, DM_SETDEFID, static_cast<WPARAM>(def), 0);
}

namespace {

// How far down a page's template its controls reach, with the margin below them, at most the
// template's height: room the page leaves empty at its bottom is not kept for it. A drop-down
// combo box counts at its closed height, since its list opens over what lies below.
int UsedHeight(const ui::DialogTemplate& page, int margin) {
    constexpr int kClosedComboHeight = 14;
    int bottom = 0;
    for (const ui::ControlTemplate& c : page.controls) {
        int height = c.cy;
        // The combo type sits in the two low style bits, for which CBS_DROPDOWNLIST, 3, serves as
        // the mask. A simple combo shows its list all the time and keeps its full height.
        if (strcasecmp(c.className.c_str(), WC_COMBOBOXA) == 0 && (c.style & CBS_DROPDOWNLIST) != CBS_SIMPLE)
            height = std::min(height, kClosedComboHeight);
        bottom = std::max(bottom, c.y + height);
    }
    // With a height of 200, a lowest control ending at 120 and a margin of 4, the answer is 124. A
    // page without controls keeps its whole height.
    return page.controls.empty() ? page.cy : std::min(page.cy, bottom + margin);
}

} // namespace

// Lays out the sheet in dialog units around the largest width and used height of its pages. It
// also sets pageArea_, which stays in dialog units until OnInitDialog converts it.
ui::DialogTemplate CPropertySheet::BuildTemplate() {
    const int margin = 4;
    int cx = 0, cy = 0;
    std::string face = "MS Shell Dlg";
    int size = 8;
    for (size_t i = 0; i < pages_.size(); ++i) {
        ui::DialogTemplate& t = pages_[i]->Template();
        cx = std::max(cx, t.cx);
        cy = std::max(cy, UsedHeight(t, margin));
        // Dialog units scale with the font, so the sheet takes the first page's for the measured
        // sizes to hold.
        if (i == 0) {
            face = t.fontFace;
            size = t.fontSize;
        }
    }
    ui::DialogTemplate t;
    t.id = m_nSheetId;
    t.caption = caption_;
    t.fontFace = face;
    t.fontSize = size;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    t.exStyle = WS_EX_CONTROLPARENT;
    const int buttonW = 50, buttonH = 14;
    int top = margin;
    if (IsWizard()) {
        pageArea_ = RECT{margin, top, margin + cx, top + cy};
    } else {
        t.controls.push_back(ui::rc::Control("", AFX_IDC_TAB_CONTROL, WC_TABCONTROLA,
                                             WS_TABSTOP | WS_CLIPSIBLINGS, margin, top, cx + 8, cy + 20));
        // The tab control leaves 16 units above the page for its labels and 4 on the other sides.
        // For pages of 200 by 100 it is 208 by 120 at (4, 4), and the page area runs from (8, 20)
        // to (208, 120).
        pageArea_ = RECT{margin + 4, top + 16, margin + 4 + cx, top + 16 + cy};
        cx += 8;
        cy += 20;
    }
    t.cx = cx + margin * 2;
    int y = top + cy + 6;
    t.cy = y + buttonH + margin;
    std::vector<std::pair<int, std::string>> buttons;
    if (IsWizard())
        buttons = {
            {ID_WIZBACK, "< &Back"}, {ID_WIZNEXT, "&Next >"}, {ID_WIZFINISH, "Finish"}, {IDCANCEL, "Cancel"}};
    else if ((m_psh.dwFlags & PSH_NOAPPLYNOW) != 0)
        buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    else
        buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}, {ID_APPLY_NOW, "&Apply"}};
    // The last + 4 takes back the gap after the final button. With a width of 216 and three
    // buttons x starts at 54, the buttons stand at 54, 108 and 162, and the last ends at 212, one
    // margin from the edge.
    int x = t.cx - margin - static_cast<int>(buttons.size()) * (buttonW + 4) + 4;
    for (const auto& [id, label] : buttons) {
        // Next and Finish share their place.
        if (id == ID_WIZFINISH)
            x -= buttonW + 4;
        ui::ControlTemplate b = id == IDOK || id == ID_WIZNEXT
                                    ? ui::rc::DefPushButton(label, id, x, y, buttonW, buttonH)
                                    : ui::rc::PushButton(label, id, x, y, buttonW, buttonH);
        if (id == ID_APPLY_NOW)
            b.Style(WS_DISABLED);
        // SetWizardButtons shows it when the flags ask for it.
        if (id == ID_WIZFINISH)
            b.NotStyle(WS_VISIBLE);
        t.controls.push_back(b);
        x += buttonW + 4;
    }
    return t;
}

INT_PTR CPropertySheet::DoModal() {
    // A sheet without pages does not open and answers -1, which is none of its button ids.
    if (pages_.empty()) {
        ui::ReportFault("property sheet \"" + caption_ + "\" has no pages");
        return -1;
    }
    ui::DialogTemplate t = BuildTemplate();
    INT_PTR result = ui::RunModalDialog(t, ui::SafeHwnd(m_pParentWnd), this);
    // Without this a second run would take the last page of the previous one for the page being
    // left.
    active_ = -1;
    return result;
}

void CPropertySheet::EndDialog(int result) {
    ui::EndDialog(m_hWnd, result);
}

LRESULT CPropertySheet::HandleInitDialog(WPARAM, LPARAM) {
    return OnInitDialog();
}

BOOL CPropertySheet::OnInitDialog() {
    if (!IsWizard()) {
        // The tabs must exist before ShowPage, which selects one of them.
        tab_.SubclassDlgItem(AFX_IDC_TAB_CONTROL, this);
        for (int i = 0; i < GetPageCount(); ++i)
            tab_.InsertItem(i, pages_[static_cast<size_t>(i)]->Title().c_str());
    }
    // Converts the area to pixels in place. It must run before ShowPage, since MakePage positions
    // the page with it, and only once per window; BuildTemplate sets the units afresh for the next
    // run.
    win::MapDialogRect(m_hWnd, &pageArea_);
    int start = static_cast<int>(m_psh.nStartPage);
    if (start < 0 || start >= GetPageCount())
        start = 0;
    ShowPage(start);
    // Applies flags that were set before the window existed. Flags the start page set in
    // OnSetActive are the stored ones by now, so they survive.
    if (IsWizard())
        SetWizardButtons(wizardButtons_);
    // The page's first control has the focus already.
    return FALSE;
}

bool CPropertySheet::MakePage(int index) {
    CPropertyPage* page = pages_[static_cast<size_t>(index)];
    if (page->m_hWnd != nullptr)
        return true;
    // A copy is changed, so the page's own template stays as it was for the next BuildTemplate.
    ui::DialogTemplate t = page->Template();
    // The page turns into a frameless child. WS_VISIBLE goes as well, so that nothing shows until
    // OnSetActive has agreed.
    t.style &=
        ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE | DS_CENTER);
    t.style |= WS_CHILD | DS_CONTROL;
    // Together with DS_CONTROL this lets the Tab key move between the page's controls and the
    // sheet's buttons.
    t.exStyle |= WS_EX_CONTROLPARENT;
    t.x = 0;
    t.y = 0;
    page->activatedOnce_ = false;
    if (!page->CreateIndirect(t, this)) {
        ui::ReportFault("property page " + std::to_string(t.id) + " could not be made");
        return false;
    }
    page->MoveWindow(pageArea_.left, pageArea_.top, pageArea_.right - pageArea_.left,
                     pageArea_.bottom - pageArea_.top);
    return true;
}

// Having no current page, or one without a window, counts as consent.
bool CPropertySheet::LeavePage() {
    CPropertyPage* current = GetActivePage();
    return current == nullptr || current->m_hWnd == nullptr || current->OnKillActive();
}

bool CPropertySheet::ShowPage(int index) {
    // If the window cannot be made, the page shown now stays untouched.
    if (index < 0 || index >= GetPageCount() || !MakePage(index))
        return false;
    CPropertyPage* page = pages_[static_cast<size_t>(index)];
    CPropertyPage* old = GetActivePage();
    if (old != nullptr && old != page && old->m_hWnd != nullptr)
        old->ShowWindow(SW_HIDE);
    int previous = active_;
    // Set before OnSetActive, so a page that asks the sheet for the active page there finds
    // itself; a refusal puts the old index and page back.
    active_ = index;
    if (!page->OnSetActive()) {
        active_ = previous;
        if (old != nullptr && old->m_hWnd != nullptr)
            old->ShowWindow(SW_SHOWNA);
        return false;
    }
    page->ShowWindow(SW_SHOWNA);
    // A wizard without a caption of its own shows its page's.
    if (IsWizard() && caption_.empty())
        SetWindowText(page->Title().c_str());
    // Needed when the change came from code and not from a click on the tab.
    if (tab_.m_hWnd != nullptr)
        tab_.SetCurSel(index);
    if (HWND first = ui::FirstTabItem(page->m_hWnd)) {
        // A sheet not shown yet gets the focus there when it shows.
        if (IsWindowVisible())
            win::SetFocus(first);
        else if (ui::DialogInfo* info = ui::DialogInfoOf(m_hWnd))
            info->savedFocus = first;
    }
    return true;
}

BOOL CPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= GetPageCount())
        return FALSE;
    // Before the window exists this only chooses the start page.
    if (m_hWnd == nullptr) {
        m_psh.nStartPage = static_cast<UINT>(index);
        return TRUE;
    }
    // The page already shown is not validated again.
    if (index == active_)
        return TRUE;
    if (!LeavePage())
        return FALSE;
    return ShowPage(index) ? TRUE : FALSE;
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* page) {
    // A page that is not in the sheet gives index -1, and so FALSE.
    return SetActivePage(GetPageIndex(page));
}

// A nonzero result forbids the change of tab, hence the reversed answer.
void CPropertySheet::OnTabChanging(NMHDR*, LRESULT* result) {
    *result = LeavePage() ? FALSE : TRUE;
}

void CPropertySheet::OnTabChanged(NMHDR*, LRESULT* result) {
    // OnTabChanging has asked the old page already; going through SetActivePage would validate it
    // twice.
    ShowPage(tab_.GetCurSel());
    *result = 0;
}

void CPropertySheet::PageModified(CPropertyPage*) {
    UpdateApply();
}

void CPropertySheet::UpdateApply() {
    if (m_hWnd == nullptr)
        return;
    // Wizards and sheets with PSH_NOAPPLYNOW have no Apply button.
    HWND apply = win::GetDlgItem(m_hWnd, ID_APPLY_NOW);
    if (apply == nullptr)
        return;
    bool any = std::any_of(pages_.begin(), pages_.end(), [](CPropertyPage* p) { return p->IsModified(); });
    win::EnableWindow(apply, any);
}

bool CPropertySheet::ApplyPages() {
    // Only the active page needs validating here: moving to another page ran this check on the one
    // left.
    if (!LeavePage())
        return false;
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = pages_[static_cast<size_t>(i)];
        if (page->m_hWnd == nullptr)
            continue;
        if (!page->OnApply()) {
            // The refusing page is brought up for the user. Pages before it have been applied and
            // stay so: if page 2 refuses, pages 0 and 1 are not undone.
            if (i != active_)
                ShowPage(i);
            return false;
        }
        page->modified_ = false;
    }
    UpdateApply();
    return true;
}

void CPropertySheet::Cancel() {
    CPropertyPage* current = GetActivePage();
    // Only the active page can veto, and it is asked before any page is reset.
    if (current != nullptr && current->m_hWnd != nullptr && !current->OnQueryCancel())
        return;
    for (CPropertyPage* page : pages_) {
        if (page->m_hWnd != nullptr)
            page->OnReset();
    }
    EndDialog(IDCANCEL);
}

void CPropertySheet::Step(bool forward) {
    CPropertyPage* current = GetActivePage();
    if (current == nullptr)
        return;
    // The page's answer comes first; SetActivePage further down still validates the page, so it
    // can refuse even after naming a target.
    LRESULT target = forward ? current->OnWizardNext() : current->OnWizardBack();
    if (target == -1)
        return;
    int index = active_ + (forward ? 1 : -1);
    if (target != 0) {
        // An unknown template id leaves -1, and the wizard stays where it is. If several pages
        // share the id, the last one wins.
        index = -1;
        for (int i = 0; i < GetPageCount(); ++i) {
            if (pages_[static_cast<size_t>(i)]->GetTemplateId() == static_cast<UINT>(target))
                index = i;
        }
    }
    // Next on the last page and Back on the first fall outside the range and do nothing.
    if (index >= 0 && index < GetPageCount())
        SetActivePage(index);
}

void CPropertySheet::Finish() {
    CPropertyPage* current = GetActivePage();
    // This is the only question asked on Finish: neither OnKillActive nor OnApply runs, so a page
    // that has values to store must do it in OnWizardFinish.
    if (current != nullptr && !current->OnWizardFinish())
        return;
    EndDialog(ID_WIZFINISH);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The sheet's own message map first: a derived sheet may take over a button.
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    if (HIWORD(wParam) != BN_CLICKED)
        return FALSE;
    switch (LOWORD(wParam)) {
    case IDOK:
        if (ApplyPages())
            EndDialog(IDOK);
        return TRUE;
    case ID_APPLY_NOW:
        // The result can be ignored, because a refusal has already brought its page up.
        ApplyPages();
        return TRUE;
    case IDCANCEL:
        Cancel();
        return TRUE;
    case ID_WIZNEXT:
        Step(true);
        return TRUE;
    case ID_WIZBACK:
        Step(false);
        return TRUE;
    case ID_WIZFINISH:
        Finish();
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg) {
    // Only keys matter for dialog navigation such as Tab, Enter and Escape; other messages go on
    // untouched.
    if (msg->message != WM_KEYDOWN && msg->message != WM_CHAR && msg->message != WM_KEYUP)
        return FALSE;
    return ui::IsDialogMessage(m_hWnd, msg);
}
