// What a person types into an editable combo box with a list stays as typed, key by key, whatever
// the list holds; and a click on a list row (list box or list view) selects it and the dialog hears
// it, after the dialog cleared or moved its selection under the row Qt still had as its current one.
#include "tests/platform/ui/qt/qt_fixture.h"

#include "platform/ui/controls/listview.h"
#include "platform/ui/invoke.h"
#include "tests/support/case_name.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <mutex>
#include <ostream>
#include <thread>

namespace {

constexpr UINT kPicks = 5405;
constexpr int kName = 1401, kList = 1402, kView = 1403, kClear = 1404, kRemove = 1405, kMove = 1406;

void RegisterPicksTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = kPicks;
    t.caption = "Picks";
    t.cx = 260;
    t.cy = 150;
    t.controls = {
        ComboBox(kName, 7, 7, 246, 80, CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP)
            .Items({"svn:keywords", "svn:eol-style", "svn:ignore"}),
        ListBox(kList, 7, 25, 120, 60, LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
        Control("", kView, WC_LISTVIEWA, LVS_REPORT | LVS_SINGLESEL | WS_BORDER | WS_TABSTOP, 133, 25, 120,
                60),
        PushButton("Clear", kClear, 7, 92, 50, 14),
        PushButton("Remove", kRemove, 61, 92, 50, 14),
        PushButton("Move", kMove, 115, 92, 50, 14),
        DefPushButton("OK", IDOK, 203, 129, 50, 14),
    };
    ui::RegisterTemplate(t);
}

// Both lists hold the rows alpha, beta and color; the buttons clear the selection, remove the
// selected row (the selection goes with it) or move the selection one row down, as the dialogs'
// own code does. Every pick a list tells is written down.
class CPicksDlg : public CDialog {
public:
    CPicksDlg() : CDialog(kPicks, nullptr) {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        auto* view = static_cast<CListCtrl*>(GetDlgItem(kView));
        view->InsertColumn(0, "Name", LVCFMT_LEFT, 100);
        int row = 0;
        for (const char* text : {"alpha", "beta", "color"}) {
            SendDlgItemMessage(kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            view->InsertItem(row++, text);
        }
        return TRUE;
    }

    std::vector<std::string> Heard() {
        std::lock_guard<std::mutex> hold(lock_);
        return heard_;
    }

private:
    int ViewSelected() {
        return static_cast<int>(SendDlgItemMessage(kView, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
    }
    void SelectViewRow(int row, bool selected) {
        LVITEMA item{};
        item.stateMask = LVIS_SELECTED;
        item.state = selected ? LVIS_SELECTED : 0;
        SendDlgItemMessage(kView, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                           reinterpret_cast<LPARAM>(&item));
    }

    void OnListPick() {
        Note("list picks " + std::to_string(static_cast<int>(SendDlgItemMessage(kList, LB_GETCURSEL, 0, 0))));
    }
    void OnViewClick(NMHDR*, LRESULT* result) {
        Note("view picks " + std::to_string(ViewSelected()));
        *result = 0;
    }
    void OnClear() {
        SendDlgItemMessage(kList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        for (int row = 0; row < 3; ++row)
            SelectViewRow(row, false);
    }
    void OnRemove() {
        const int listRow = static_cast<int>(SendDlgItemMessage(kList, LB_GETCURSEL, 0, 0));
        if (listRow >= 0)
            SendDlgItemMessage(kList, LB_DELETESTRING, static_cast<WPARAM>(listRow), 0);
        const int viewRow = ViewSelected();
        if (viewRow >= 0)
            SendDlgItemMessage(kView, LVM_DELETEITEM, static_cast<WPARAM>(viewRow), 0);
    }
    void OnMove() {
        const int listRow = static_cast<int>(SendDlgItemMessage(kList, LB_GETCURSEL, 0, 0));
        SendDlgItemMessage(kList, LB_SETCURSEL, static_cast<WPARAM>(listRow + 1), 0);
        const int viewRow = ViewSelected();
        SelectViewRow(viewRow, false);
        SelectViewRow(viewRow + 1, true);
    }

    void Note(std::string what) {
        std::lock_guard<std::mutex> hold(lock_);
        heard_.push_back(std::move(what));
    }
    std::mutex lock_;
    std::vector<std::string> heard_;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPicksDlg, CDialog)
ON_LBN_SELCHANGE(kList, &CPicksDlg::OnListPick)
ON_NOTIFY(NM_CLICK, kView, &CPicksDlg::OnViewClick)
ON_BN_CLICKED(kClear, &CPicksDlg::OnClear)
ON_BN_CLICKED(kRemove, &CPicksDlg::OnRemove)
ON_BN_CLICKED(kMove, &CPicksDlg::OnMove)
END_MESSAGE_MAP()

using qttest::Widget;

class PicksTest : public qttest::ShownDialogTest<CPicksDlg, kPicks, RegisterPicksTemplate> {
protected:
    // A person's left click on the row of the list or the list view; the window then shows what
    // the dialog made of it.
    void ClickRow(int id, int row) {
        OnWindow(shown_, [&](ui::qt::DialogWindow& window) {
            QRect place;
            QWidget* viewport = nullptr;
            if (id == kList) {
                auto* list = Widget<QListWidget>(window, kList);
                ASSERT_LT(row, list->count());
                place = list->visualItemRect(list->item(row));
                viewport = list->viewport();
            } else {
                auto* view = Widget<QTreeWidget>(window, kView);
                ASSERT_LT(row, view->topLevelItemCount());
                place = view->visualItemRect(view->topLevelItem(row));
                viewport = view->viewport();
            }
            QTest::mouseClick(viewport, Qt::LeftButton, {}, place.center());
        });
        Driver().Settle(shown_);
    }
    void ClickButton(int id) {
        OnWindow(shown_, [&](ui::qt::DialogWindow& window) {
            QTest::mouseClick(Widget<QPushButton>(window, id), Qt::LeftButton);
        });
        Driver().Settle(shown_);
    }

    // The rows the dialog has selected, by their text.
    std::vector<std::string> DialogSelection(int id) {
        const ui::ControlState s = ui::SnapshotControl(win::GetDlgItem(shown_, id));
        std::vector<std::string> out;
        for (int i : s.selection)
            out.push_back(id == kList ? s.items[static_cast<size_t>(i)] : s.rows[static_cast<size_t>(i)][0]);
        return out;
    }
    // The rows the window shows selected, by their text.
    std::vector<std::string> ShownSelection(int id) {
        std::vector<std::string> out;
        OnWindow(shown_, [&](ui::qt::DialogWindow& window) {
            if (id == kList) {
                auto* list = Widget<QListWidget>(window, kList);
                for (int i = 0; i < list->count(); ++i)
                    if (list->item(i)->isSelected())
                        out.push_back(list->item(i)->text().toStdString());
            } else {
                auto* view = Widget<QTreeWidget>(window, kView);
                for (int i = 0; i < view->topLevelItemCount(); ++i)
                    if (view->topLevelItem(i)->isSelected())
                        out.push_back(view->topLevelItem(i)->text(0).toStdString());
            }
        });
        return out;
    }
};

// A text typed key by key, each key's text told to the dialog and shown back before the next key.
struct Typed {
    std::string name;
    std::string text;
};

void PrintTo(const Typed& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class TypedTextTest : public PicksTest, public ::testing::WithParamInterface<Typed> {};

TEST_P(TypedTextTest, TextTypedIntoAnEditableComboBoxWithAListStaysAsTyped) {
    const std::string typed = GetParam().text;
    OnWindow(shown_, [](ui::qt::DialogWindow& window) { Widget<QComboBox>(window, kName)->setFocus(); });
    for (char key : typed) {
        OnWindow(shown_, [&](ui::qt::DialogWindow& window) {
            QTest::keyClick(Widget<QComboBox>(window, kName)->lineEdit(), key);
        });
        Driver().Settle(shown_);
    }
    std::string shown;
    OnWindow(shown_, [&](ui::qt::DialogWindow& window) {
        shown = Widget<QComboBox>(window, kName)->lineEdit()->text().toStdString();
    });
    EXPECT_EQ(shown, typed) << "what the window shows";
    EXPECT_EQ(win::GetWindowTextString(win::GetDlgItem(shown_, kName)), typed) << "what the dialog has";
}

INSTANTIATE_TEST_SUITE_P(, TypedTextTest,
                         ::testing::Values(Typed{"ItsFirstLetterStartsAnItem", "size"},
                                           Typed{"ItStartsNoItem", "color"},
                                           Typed{"ItIsThePrefixOfAnItem", "sv"},
                                           Typed{"ItIsAnItemWhole", "svn:ignore"},
                                           Typed{"ItGoesOnPastAnItem", "svn:keywords2"}),
                         [](const ::testing::TestParamInfo<Typed>& info) { return info.param.name; });

// What the dialog does to its selection before the person clicks the row at the place of the one
// selected before.
struct Then {
    std::string name;
    int control;
    int button;
    std::string clicked; // the row at the place of beta afterwards
    std::vector<std::string> heard;
};

void PrintTo(const Then& c, std::ostream* out) {
    *out << c.name;
}

class RowClickTest : public PicksTest, public ::testing::WithParamInterface<Then> {};

TEST_P(RowClickTest, AClickOnTheRowWhereTheSelectedRowStoodSelectsItAndTheDialogHearsIt) {
    const Then& c = GetParam();
    ClickRow(c.control, 1);
    ASSERT_EQ(DialogSelection(c.control), std::vector<std::string>{"beta"});
    ClickButton(c.button);
    ClickRow(c.control, 1);
    EXPECT_EQ(DialogSelection(c.control), std::vector<std::string>{c.clicked});
    EXPECT_EQ(ShownSelection(c.control), std::vector<std::string>{c.clicked});
    EXPECT_EQ(dialog_.Heard(), c.heard);
}

INSTANTIATE_TEST_SUITE_P(
    , RowClickTest,
    ::testing::Values(
        Then{"ListBoxAfterItsSelectionWasCleared", kList, kClear, "beta", {"list picks 1", "list picks 1"}},
        Then{"ListBoxAfterItsSelectedRowWasRemoved",
             kList,
             kRemove,
             "color",
             {"list picks 1", "list picks 1"}},
        Then{"ListBoxAfterItsSelectionMovedOn", kList, kMove, "beta", {"list picks 1", "list picks 1"}},
        Then{"ListViewAfterItsSelectionWasCleared", kView, kClear, "beta", {"view picks 1", "view picks 1"}},
        Then{"ListViewAfterItsSelectedRowWasRemoved",
             kView,
             kRemove,
             "color",
             {"view picks 1", "view picks 1"}},
        Then{"ListViewAfterItsSelectionMovedOn", kView, kMove, "beta", {"view picks 1", "view picks 1"}}),
    [](const ::testing::TestParamInfo<Then>& info) { return info.param.name; });

} // namespace
