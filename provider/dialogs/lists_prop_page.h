// The "Known lists" page of the options sheet: edits the known repository roots and the known
// modules that the connect dialog offers and that split repository addresses.
#pragma once

#include "platform/ui/mfc.h"
#include "provider/core/ikwscc.h"
#include "provider/core/iroot.h"

#include <array>

inline constexpr UINT IDD_KNOWN_LISTS_PAGE = 1038;
inline constexpr int IDC_LISTS_ADD = 1147;
inline constexpr int IDC_LISTS_TYPE = 1157;
inline constexpr int IDC_LISTS_REPLACE = 1158;
inline constexpr int IDC_LISTS_DELETE = 1160;
inline constexpr int IDC_LISTS_UP = 1161;
inline constexpr int IDC_LISTS_DOWN = 1162;
inline constexpr int IDC_LISTS_TEXT = 1165;
inline constexpr int IDC_LISTS_ENTRIES = 1166;
inline constexpr int IDI_LISTS_UP = 1038;
inline constexpr int IDI_LISTS_DOWN = 1039;

class CListsPropPage : public CPropertyPage {
    DECLARE_DYNCREATE(CListsPropPage)

public:
    CListsPropPage();
    ~CListsPropPage() override;

    static void RegisterTemplate();
    // Takes a reference on the context and releases the one held before.
    void SetContext(IKwScc* context);

    // Index 0 the known roots, 1 the known modules.
    std::array<CStrList, 2> KnownLists;

    void FillList();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;

    void OnTypeChanged();
    void OnEntryChanged();
    void OnReplace();
    void OnAdd();
    void OnDelete();
    void OnUp();
    void OnDown();

    DECLARE_MESSAGE_MAP()

private:
    // The list of the selected type, null when no type is selected.
    CStrList* SelectedList();
    void Swap(int row, int other);

    CButton ReplaceCtrl;
    CListBox EntriesCtrl;
    CButton UpCtrl;
    CComboBox TypeCtrl;
    CEdit TextCtrl;
    CButton DownCtrl;
    CButton DeleteCtrl;
    CButton AddCtrl;
    RootPtr<IKwScc> Context;
};
