/*
 * Edits two lists of strings in memory and stores them on Apply. KnownLists holds the data, and
 * the list box shows the list picked in TypeCtrl, with row n standing for entry n. Every edit
 * therefore has to change the list and the box in the same way. OnInitDialog loads the lists from
 * the context, the button handlers change them and call SetModified, and OnApply writes both back;
 * edits that are not applied are not stored.
 */
#include "provider/dialogs/lists_prop_page.h"

#include "platform/ui/resources.h"
#include "provider/core/translate.h"

#include <algorithm>
#include <utility>

namespace {

// The index here must match KnownLists and the order in which OnInitDialog fills TypeCtrl: 0 for
// roots, 1 for modules.
constexpr const char* kListSettings[2] = {"/SVN/KNOWNROOTS", "/SVN/KNOWNMODULES"};

} // namespace

IMPLEMENT_DYNCREATE(CListsPropPage, CPropertyPage)

void CListsPropPage::RegisterTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = IDD_KNOWN_LISTS_PAGE;
    t.caption = "Known lists";
    t.fontFace = "MS Sans Serif";
    t.fontSize = 8;
    t.cx = 310;
    t.cy = 326;
    t.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    t.controls = {
        GroupBox("Select list type", 1164, 4, 2, 302, 30),
        ComboBox(IDC_LISTS_TYPE, 12, 14, 286, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        GroupBox("List", 1163, 4, 36, 302, 286),
        ListBox(IDC_LISTS_ENTRIES, 12, 48, 262, 220, LBS_NOTIFY | WS_VSCROLL),
        PushButton("^", IDC_LISTS_UP, 280, 48, 18, 18, BS_ICON),
        PushButton("v", IDC_LISTS_DOWN, 280, 70, 18, 18, BS_ICON),
        EditText(IDC_LISTS_TEXT, 12, 274, 286, 13, ES_AUTOHSCROLL),
        PushButton("Replace", IDC_LISTS_REPLACE, 12, 296, 60, 14),
        PushButton("Add", IDC_LISTS_ADD, 80, 296, 60, 14),
        PushButton("Delete", IDC_LISTS_DELETE, 148, 296, 60, 14),
    };
    ui::RegisterTemplate(t);
}

CListsPropPage::CListsPropPage() : CPropertyPage(IDD_KNOWN_LISTS_PAGE) {}

CListsPropPage::~CListsPropPage() = default;

void CListsPropPage::SetContext(IKwScc* context) {
    // To be set before the page opens, since OnInitDialog loads the lists from it.
    Context = RootPtr<IKwScc>(context);
}

void CListsPropPage::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_LISTS_REPLACE, ReplaceCtrl);
    DDX_Control(dx, IDC_LISTS_ENTRIES, EntriesCtrl);
    DDX_Control(dx, IDC_LISTS_UP, UpCtrl);
    DDX_Control(dx, IDC_LISTS_TYPE, TypeCtrl);
    DDX_Control(dx, IDC_LISTS_TEXT, TextCtrl);
    DDX_Control(dx, IDC_LISTS_DOWN, DownCtrl);
    DDX_Control(dx, IDC_LISTS_DELETE, DeleteCtrl);
    DDX_Control(dx, IDC_LISTS_ADD, AddCtrl);
}

// clang-format off
BEGIN_MESSAGE_MAP(CListsPropPage, CPropertyPage)
    ON_CBN_SELCHANGE(IDC_LISTS_TYPE, &CListsPropPage::OnTypeChanged)
    ON_LBN_SELCHANGE(IDC_LISTS_ENTRIES, &CListsPropPage::OnEntryChanged)
    ON_BN_CLICKED(IDC_LISTS_REPLACE, &CListsPropPage::OnReplace)
    ON_BN_CLICKED(IDC_LISTS_ADD, &CListsPropPage::OnAdd)
    ON_BN_CLICKED(IDC_LISTS_DELETE, &CListsPropPage::OnDelete)
    ON_BN_CLICKED(IDC_LISTS_UP, &CListsPropPage::OnUp)
    ON_BN_CLICKED(IDC_LISTS_DOWN, &CListsPropPage::OnDown)
END_MESSAGE_MAP()
// clang-format on

BOOL CListsPropPage::OnInitDialog() {
    // The base call attaches the control members through DoDataExchange, so it must precede their
    // use below.
    CPropertyPage::OnInitDialog();
    UpCtrl.SetIcon(ui::LoadIconResource(IDI_LISTS_UP));
    DownCtrl.SetIcon(ui::LoadIconResource(IDI_LISTS_DOWN));
    SetWindowText(Tr("Known lists"));
    SetDlgItemText(1164, Tr("Select list type"));
    SetDlgItemText(1163, Tr("List"));
    SetDlgItemText(IDC_LISTS_REPLACE, Tr("Replace"));
    SetDlgItemText(IDC_LISTS_ADD, Tr("Add"));
    SetDlgItemText(IDC_LISTS_DELETE, Tr("Delete"));

    // The combo box has no CBS_SORT, so these rows keep the order they are added in. Sorting would
    // put "Known Modules" first and swap the two lists.
    TypeCtrl.AddString(Tr("Known Roots"));
    TypeCtrl.AddString(Tr("Known Modules"));
    for (size_t i = 0; i < KnownLists.size(); ++i) {
        // Clearing first means that without a context the page starts with empty lists.
        KnownLists[i].clear();
        if (Context)
            Context->GetOptionList(kListSettings[i], KnownLists[i]);
    }
    // Setting the selection from code sends no CBN_SELCHANGE, so FillList has to be called
    // directly.
    TypeCtrl.SetCurSel(0);
    FillList();
    return TRUE;
}

// Returns a pointer into KnownLists, so changes made through it are what OnApply stores.
CStrList* CListsPropPage::SelectedList() {
    const int type = TypeCtrl.GetCurSel();
    if (type < 0 || type >= static_cast<int>(KnownLists.size()))
        return nullptr;
    return &KnownLists[static_cast<size_t>(type)];
}

void CListsPropPage::FillList() {
    // The row is read before ResetContent, which drops the selection. It is restored only if the
    // shown list is long enough: row 4 is given up when the list has 3 entries.
    const int row = EntriesCtrl.GetCurSel();
    EntriesCtrl.ResetContent();
    CStrList* list = SelectedList();
    if (list == nullptr)
        return;
    for (const CStr& entry : *list)
        EntriesCtrl.AddString(entry.c_str());
    if (row >= 0 && row < static_cast<int>(list->size()))
        EntriesCtrl.SetCurSel(row);
}

void CListsPropPage::OnTypeChanged() {
    FillList();
}

void CListsPropPage::OnEntryChanged() {
    const int row = EntriesCtrl.GetCurSel();
    if (row < 0)
        return;
    CString text;
    EntriesCtrl.GetText(row, text);
    // The selected entry becomes the starting text for Replace or Add.
    TextCtrl.SetWindowText(text.c_str());
}

void CListsPropPage::OnReplace() {
    const int row = EntriesCtrl.GetCurSel();
    CStrList* list = SelectedList();
    // Without a selection GetCurSel is negative, and nothing is replaced.
    if (row < 0 || list == nullptr || row >= static_cast<int>(list->size()))
        return;
    CString text;
    TextCtrl.GetWindowText(text);
    if (text.empty())
        return;
    (*list)[static_cast<size_t>(row)] = text;
    // A list box row cannot be given a new text in place, so it is deleted and inserted again at
    // the same position. That loses the selection, which is set anew.
    EntriesCtrl.DeleteString(static_cast<UINT>(row));
    EntriesCtrl.InsertString(row, text.c_str());
    EntriesCtrl.SetCurSel(row);
    SetModified(TRUE);
}

void CListsPropPage::OnAdd() {
    CStrList* list = SelectedList();
    if (list == nullptr)
        return;
    CString text;
    TextCtrl.GetWindowText(text);
    // Empty text and entries already in the list are ignored without a message.
    if (text.empty() || std::find(list->begin(), list->end(), CStr(text)) != list->end())
        return;
    // Both calls append at the end, because the box is unsorted, so rows and entries stay paired.
    list->push_back(text);
    EntriesCtrl.AddString(text.c_str());
    SetModified(TRUE);
}

void CListsPropPage::OnDelete() {
    const int row = EntriesCtrl.GetCurSel();
    CStrList* list = SelectedList();
    if (row < 0 || list == nullptr || row >= static_cast<int>(list->size()))
        return;
    list->erase(list->begin() + row);
    EntriesCtrl.DeleteString(static_cast<UINT>(row));
    // The next entry has moved up into this row: deleting row 1 of 3 selects the former row 2.
    // After deleting the last row nothing is selected.
    if (row < EntriesCtrl.GetCount())
        EntriesCtrl.SetCurSel(row);
    SetModified(TRUE);
}

// Exchanges two neighbouring rows and keeps the moved entry selected. The callers must have
// checked that a list is selected and that both rows exist and are adjacent.
void CListsPropPage::Swap(int row, int other) {
    CStrList& list = *SelectedList();
    std::swap(list[static_cast<size_t>(row)], list[static_cast<size_t>(other)]);
    const int low = std::min(row, other);
    // The same index is deleted twice because the second row moves up after the first deletion.
    // For Swap(2, 1) low is 1: row 1 goes twice, the new texts enter at 1 and 2, and row 1 is
    // selected.
    EntriesCtrl.DeleteString(static_cast<UINT>(low));
    EntriesCtrl.DeleteString(static_cast<UINT>(low));
    EntriesCtrl.InsertString(low, list[static_cast<size_t>(low)].c_str());
    EntriesCtrl.InsertString(low + 1, list[static_cast<size_t>(low) + 1].c_str());
    EntriesCtrl.SetCurSel(other);
    SetModified(TRUE);
}

void CListsPropPage::OnUp() {
    const int row = EntriesCtrl.GetCurSel();
    CStrList* list = SelectedList();
    // Rejects both a missing selection (negative) and the first row (0), which has nothing above
    // it.
    if (row <= 0 || list == nullptr || row >= static_cast<int>(list->size()))
        return;
    Swap(row, row - 1);
}

void CListsPropPage::OnDown() {
    const int row = EntriesCtrl.GetCurSel();
    CStrList* list = SelectedList();
    // The last row cannot move down: with 3 entries and row 2, 2 + 1 reaches the size and the call
    // ends.
    if (row < 0 || list == nullptr || row + 1 >= static_cast<int>(list->size()))
        return;
    Swap(row, row + 1);
}

BOOL CListsPropPage::OnApply() {
    // Both lists are written, not just the one shown, since edits may have been made under either
    // type.
    if (Context) {
        for (size_t i = 0; i < KnownLists.size(); ++i)
            Context->SetOptionList(kListSettings[i], KnownLists[i]);
    }
    return CPropertyPage::OnApply();
}
