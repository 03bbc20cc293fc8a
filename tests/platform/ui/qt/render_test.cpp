// Every registered dialog template, opened as a person would see it with sample data in its
// fields, rendered to a PNG file in the build folder (dialog-pictures/), and checked: the title,
// every control there and inside the window, and no text cut off at the template's size.
#include "tests/platform/ui/qt/cut_text.h"
#include "tests/platform/ui/qt/qt_fixture.h"

#include "cleanup/resource.h"
#include "monitor/resource.h"
#include "platform/ui/controls/listview.h"
#include "platform/ui/controls/treeview.h"

#include <QDir>

#include <strings.h>
#include <thread>

namespace {

using qttest::QtTest;

// Every program's templates (Brask's and Tillet's); the provider's are registered as it is put together.
void RegisterEveryTemplate() {
    brask::RegisterTemplates();
    tillet::RegisterTemplates();
}

// A dialog of the template that fills its empty fields with sample data.
class SampleDlg : public CDialog {
public:
    // The template is the registered one of its id, changed.
    explicit SampleDlg(const ui::DialogTemplate& t) : CDialog(t.id), template_(t) { Template() = t; }

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        for (const ui::ControlTemplate& c : template_.controls) {
            HWND control = ::win::GetDlgItem(m_hWnd, c.id);
            if (control == nullptr || c.id <= 0)
                continue;
            const char* cls = c.className.c_str();
            if (strcasecmp(cls, WC_EDITA) == 0 || strncasecmp(cls, "RichEdit", 8) == 0) {
                if (win::GetWindowTextString(control).empty())
                    win::SendMessageA(control, WM_SETTEXT, 0,
                                      reinterpret_cast<LPARAM>("Sample text typed by a person"));
            } else if (strcasecmp(cls, WC_COMBOBOXA) == 0) {
                for (const char* item : {"First choice", "Second choice", "Third choice"})
                    win::SendMessageA(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
                win::SendMessageA(control, CB_SETCURSEL, 0, 0);
            } else if (strcasecmp(cls, WC_LISTBOXA) == 0) {
                for (const char* item : {"First line", "Second line", "Third line"})
                    win::SendMessageA(control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
            } else if (strcasecmp(cls, WC_LISTVIEWA) == 0) {
                auto* list = static_cast<CListCtrl*>(CWnd::FromHandle(control));
                list->InsertColumn(0, "Name", LVCFMT_LEFT, 120);
                list->InsertColumn(1, "Status", LVCFMT_LEFT, 80);
                for (const char* name : {"src/main.cpp", "docs/readme.txt", "build/settings.ini"}) {
                    const int row = list->InsertItem(list->GetItemCount(), name);
                    list->SetItemText(row, 1, "Modified");
                }
            } else if (strcasecmp(cls, WC_TREEVIEWA) == 0) {
                auto* tree = static_cast<CTreeCtrl*>(CWnd::FromHandle(control));
                HTREEITEM root = tree->InsertItem("svn://example.org/project");
                for (const char* name : {"trunk", "branches", "tags"})
                    tree->InsertItem(name, root);
                tree->Expand(root, TVE_EXPAND);
            }
        }
        return TRUE;
    }

private:
    ui::DialogTemplate template_;
};

// The ids of every registered template (resource ids are 16-bit).
std::vector<UINT> RegisteredTemplateIds() {
    std::vector<UINT> ids;
    ui::DialogTemplate t;
    for (UINT id = 1; id <= 0xFFFF; ++id) {
        if (ui::FindTemplate(id, t))
            ids.push_back(id);
    }
    return ids;
}

// A page template shows as a window of its own, at its size.
ui::DialogTemplate AsWindow(ui::DialogTemplate t) {
    if ((t.style & WS_CHILD) != 0) {
        t.style =
            (t.style & ~static_cast<DWORD>(WS_CHILD)) | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    }
    t.style &= ~static_cast<DWORD>(WS_VISIBLE);
    return t;
}

class RenderTest : public QtTest {};

TEST_F(RenderTest, EveryRegisteredDialogShowsItsTitleAndEveryControlWithNoTextCutOff) {
    RegisterEveryTemplate();
    std::vector<UINT> ids = RegisteredTemplateIds();
    ASSERT_FALSE(ids.empty());
    QDir().mkpath(QStringLiteral(DIALOG_PICTURES));
    for (UINT id : ids) {
        ui::DialogTemplate t;
        ASSERT_TRUE(ui::FindTemplate(id, t));
        SCOPED_TRACE("dialog " + std::to_string(id) + " \"" + t.caption + "\"");
        ui::DialogTemplate shown = AsWindow(t);
        INT_PTR result = 0;
        std::thread opener([&] {
            SampleDlg dialog(shown);
            result = dialog.DoModal();
        });
        HWND dialog = WaitForWindow(id);
        EXPECT_NE(dialog, nullptr) << "no window showed";
        if (dialog != nullptr) {
            OnWindow(dialog, [&](ui::qt::DialogWindow& window) {
                EXPECT_EQ(window.windowTitle().toStdString(), t.caption);
                QRect inside = qttest::Client(window)->rect();
                for (const ui::ControlTemplate& c : t.controls) {
                    if (c.id <= 0)
                        continue;
                    EXPECT_NE(qttest::ControlWidget(window, c.id), nullptr)
                        << "control " << c.id << " is missing";
                }
                for (auto [controlId, widget] : qttest::ControlWidgets(window)) {
                    QRect place(widget->mapTo(qttest::Client(window), QPoint(0, 0)), widget->size());
                    // A control of no size shows nothing to place.
                    EXPECT_TRUE(place.isEmpty() || inside.contains(place))
                        << "control " << controlId << " lies outside the window: " << place.x() << ","
                        << place.y() << " " << place.width() << "x" << place.height() << " in "
                        << inside.width() << "x" << inside.height();
                    EXPECT_EQ(qttest::CutOff(widget), "") << "control " << controlId << " cuts its text off";
                }
                QString file = QStringLiteral(DIALOG_PICTURES "/dialog-%1.png").arg(id);
                EXPECT_TRUE(window.grab().save(file)) << "cannot write " << file.toStdString();
                window.close(); // the close box
            });
        }
        opener.join();
        EXPECT_EQ(result, IDCANCEL);
    }
}

} // namespace
