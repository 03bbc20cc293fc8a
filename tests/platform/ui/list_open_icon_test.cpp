// A combo box's list, once open, is picked from without being opened again; an icon static takes
// the size of its icon unless it centres the icon in its own place.
#include "tests/support/ui/test_driver.h"
#include "tests/platform/ui/ui_fixture.h"

namespace {

using uitest::UiTest;

// Checks two control behaviours in one small dialog: which notifications a combo box sends when
// the driver picks from it, and how large an icon static becomes. CChoiceDlg notes each combo
// notification in Heard as its message map delivers it, so the order can be compared after
// DoModal. The icon sizes come from the record made when the dialog closed.
constexpr UINT kChoice = 5502;
constexpr int kVersions = 1301, kIcon = 1302, kCentred = 1303;

void RegisterChoiceTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = kChoice;
    t.caption = "Choice";
    t.cx = 200;
    t.cy = 100;
    // The order counts: the centred icon is resized below by its index 2, so a control put in
    // before it would shift that size to another one.
    t.controls = {
        ComboBox(kVersions, 7, 7, 120, 60, CBS_DROPDOWNLIST).Items({"LOCAL", "HEAD"}),
        Icon(128, kIcon, 7, 30),
        Icon(128, kCentred, 60, 30, SS_CENTERIMAGE),
        DefPushButton("OK", IDOK, 143, 80, 50, 14),
    };
    // The centred icon keeps the place the template gives it.
    t.controls[2].cx = 40;
    t.controls[2].cy = 40;
    ui::RegisterTemplate(t);
}

class CChoiceDlg : public CDialog {
public:
    CChoiceDlg() : CDialog(kChoice) {}

    std::vector<std::string> Heard;

protected:
    void OnDropDown() { Heard.push_back("drop-down"); }
    void OnSelChange() { Heard.push_back("pick"); }
    void OnCloseUp() { Heard.push_back("close-up"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CChoiceDlg, CDialog)
ON_CBN_DROPDOWN(kVersions, &CChoiceDlg::OnDropDown)
ON_CBN_SELCHANGE(kVersions, &CChoiceDlg::OnSelChange)
ON_CBN_CLOSEUP(kVersions, &CChoiceDlg::OnCloseUp)
END_MESSAGE_MAP()

class ListOpenIconTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RegisterChoiceTemplate();
    }
};

TEST_F(ListOpenIconTest, APickFromAListTheProgramOpenedSendsNoSecondDropDown) {
    auto open = [](HWND dialog) {
        win::SendMessageA(win::GetDlgItem(dialog, kVersions), CB_SHOWDROPDOWN, TRUE, 0);
    };
    Driver().OnDialog(kChoice,
                      testui::Script().Do(open).Select(kVersions, 1).Select(kVersions, 0).Click(IDOK));
    CChoiceDlg dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    // Opening the list by message adds nothing. The first pick finds it open and adds "pick" and
    // "close-up"; the second finds it closed and adds "drop-down" first.
    EXPECT_EQ(dialog.Heard, (std::vector<std::string>{"pick", "close-up", "drop-down", "pick", "close-up"}))
        << "the open list is picked from; the closed one opens first";
}

TEST_F(ListOpenIconTest, AnIconStaticTakesTheIconsSizeUnlessItCentresIt) {
    Driver().OnDialog(kChoice, testui::Script().Click(IDOK));
    CChoiceDlg dialog;
    ASSERT_EQ(dialog.DoModal(), IDOK);
    ui::DialogRecord record = Driver().LastDialog(kChoice);
    const ui::ControlState* icon = record.closed.Find(kIcon);
    const ui::ControlState* centred = record.closed.Find(kCentred);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(centred, nullptr);
    EXPECT_EQ(icon->rect.right - icon->rect.left, 32);
    EXPECT_EQ(icon->rect.bottom - icon->rect.top, 32);
    // Dialog units become pixels by way of the dialog's font, so this asks only for more than the
    // icon's own 32.
    EXPECT_GT(centred->rect.right - centred->rect.left, 32) << "40 dialog units wide";
    EXPECT_GT(centred->rect.bottom - centred->rect.top, 32) << "40 dialog units high";
}

} // namespace
