// What it costs the dialog's thread to bring a real window's lists up to date after a program
// changed one row of a long list, or one item of a tree: the read of what changed, against the
// read of the control whole, for 2,000 and 20,000 rows (a tree of 20 folders holding them).
#include "platform/ui/controls/listbox.h"
#include "platform/ui/controls/listview.h"
#include "platform/ui/controls/treeview.h"
#include "platform/ui/mfc.h"
#include "platform/ui/qt/window_tree.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr UINT kDialog = 7101;
// The template and the GetDlgItem calls in main must agree on these ids.
constexpr int kList = 1001, kView = 1002, kTree = 1003;

void RegisterTemplate() {
    using namespace ui::rc;
    ui::DialogTemplate t;
    t.id = kDialog;
    t.caption = "Rows";
    t.cx = 300;
    t.cy = 200;
    t.controls = {
        ListBox(kList, 7, 7, 140, 180, LBS_EXTENDEDSEL | WS_VSCROLL),
        Control("", kView, WC_LISTVIEWA, LVS_REPORT, 150, 7, 140, 180),
        Control("", kTree, WC_TREEVIEWA, TVS_HASBUTTONS, 150, 7, 140, 180),
    };
    ui::RegisterTemplate(t);
}

// Inserts the row with its path in column 0, then fills column 1, which needs the row to exist.
// The cast is there because the structure's text pointer is not const; inserting only reads the
// text.
void AddRow(ui::ListViewControl& view, int at, const std::string& path) {
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = at;
    item.pszText = const_cast<char*>(path.c_str());
    view.InsertItem(item);
    view.SetItemText(at, 1, "deleted");
}

// Appends the item as the last child of its parent. The handle returned serves as a parent for
// further items or as a target for selection.
HTREEITEM AddItem(ui::TreeViewControl& tree, HTREEITEM parent, const std::string& text) {
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<char*>(text.c_str());
    return tree.Insert(insert);
}

// Microseconds per update: `change` then a read, the control forgotten first when `whole`.
double PerUpdate(HWND dialog, HWND control, ui::qt::ReadMemory& memory, int updates, bool whole,
                 const std::function<void(int)>& change) {
    double seconds = 0;
    for (int i = 0; i < updates; ++i) {
        change(i);
        // Forgets this one control and keeps what is remembered of the others, so the difference
        // between the two modes is the cost of this control.
        if (whole)
            memory.Forget(control);
        // The clock starts after the change and the forgetting, and is read again before the shape
        // is destroyed, so only the read itself is counted.
        const auto start = std::chrono::steady_clock::now();
        ui::qt::DialogShape shape = ui::qt::ReadDialog(dialog, false, memory);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Seconds to microseconds, averaged: 0.05 s over 200 updates gives 250 us.
    return seconds * 1e6 / updates;
}

} // namespace

int main() {
    RegisterTemplate();
    std::printf("%-46s %7s %14s %14s %8s\n", "one row changed, then the window's read", "rows",
                "changed rows", "list whole", "ratio");
    // Each size gets its own dialog and its own memory, so nothing read at 2,000 rows helps at
    // 20,000.
    for (int rows : {2000, 20000}) {
        CDialog dialog(kDialog, nullptr);
        dialog.Create(kDialog, nullptr);
        const HWND hwnd = dialog.m_hWnd;
        const HWND listWnd = win::GetDlgItem(hwnd, kList), viewWnd = win::GetDlgItem(hwnd, kView);
        auto* list = ui::ControlOf<ui::ListBoxControl>(listWnd);
        auto* view = ui::ControlOf<ui::ListViewControl>(viewWnd);
        const HWND treeWnd = win::GetDlgItem(hwnd, kTree);
        auto* tree = ui::ControlOf<ui::TreeViewControl>(treeWnd);
        // Both sizes divide evenly by 20, so files ends up with exactly `rows` handles (100 in
        // each folder for 2,000) and any index below rows is valid.
        std::vector<HTREEITEM> folders, files;
        for (int f = 0; f < 20; ++f) {
            folders.push_back(AddItem(*tree, TVI_ROOT, "module" + std::to_string(f)));
            for (int i = 0; i < rows / 20; ++i)
                files.push_back(AddItem(*tree, folders.back(), "file" + std::to_string(i) + ".cpp"));
        }
        view->InsertColumn(0, "Path", LVCFMT_LEFT, 100);
        view->InsertColumn(1, "State", LVCFMT_LEFT, 40);
        for (int i = 0; i < rows; ++i) {
            list->AddString("src/module" + std::to_string(i % 20) + "/file" + std::to_string(i) + ".cpp");
            AddRow(*view, i, "src/module" + std::to_string(i % 20) + "/file" + std::to_string(i) + ".cpp");
        }
        ui::qt::ReadMemory memory;
        // An unmeasured first read fills the memory; without it the first measured update would
        // pay for reading the whole window.
        ui::qt::ReadDialog(hwnd, false, memory);
        struct Case {
            const char* name;
            HWND control;
            std::function<void(int)> change;
        };
        const Case cases[] = {
            {"list box: a row replaced", listWnd,
             [&](int i) {
                 // 7919 is prime and shares no factor with either size, so the steps jump about
                 // and reach every row before repeating one: with 2,000 rows, 0, 1919, 1838. At up
                 // to 2,000 updates the product stays well within an int.
                 const int at = (i * 7919) % rows;
                 // Deleting and inserting at the same index keeps the row count, so later indexes
                 // stay in range.
                 list->DeleteString(at);
                 list->InsertString(at, "src/replaced" + std::to_string(i) + ".cpp");
             }},
            {"list box: a row added, another deleted", listWnd,
             [&](int i) {
                 // The list is one row longer between the two calls and back to its length after
                 // them. With 2,000 rows, i = 1 inserts at 1919 and deletes at 729.
                 list->InsertString((i * 7919) % rows, "src/added" + std::to_string(i) + ".cpp");
                 list->DeleteString((i * 104729) % rows);
             }},
            {"list view: a row's state", viewWnd,
             [&](int i) { view->SetItemText((i * 7919) % rows, 1, "restored " + std::to_string(i)); }},
            {"tree: an item selected", treeWnd,
             [&](int i) { tree->Select(files[static_cast<size_t>(i * 7919 % rows)], TVGN_CARET); }},
            {"tree: an item added to a folder", treeWnd,
             [&](int i) {
                 // The tree grows with each call. This case comes last, so the others are measured
                 // on the original tree.
                 AddItem(*tree, folders[static_cast<size_t>(i % 20)], "added" + std::to_string(i));
             }},
        };
        for (const Case& c : cases) {
            // The averages are comparable although the counts differ. Each run ends with a read,
            // so the next case starts with every control remembered.
            const double part = PerUpdate(hwnd, c.control, memory, 2000, false, c.change);
            const double whole = PerUpdate(hwnd, c.control, memory, 200, true, c.change);
            // The ratio is whole over part: 500 us against 50 us prints 10.0x, and a value above 1
            // means that reading only the changes was faster.
            std::printf("%-46s %7d %11.1f us %11.1f us %7.1fx\n", c.name, rows, part, whole, whole / part);
        }
        dialog.DestroyWindow();
    }
    return 0;
}
