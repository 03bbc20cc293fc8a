// On a laptop's screen of 1024 x 768 with a window manager (an X server and openbox of the test's
// own, when installed): every dialog a person can open, the options sheet and the properties sheet
// among them, stands with its whole frame, title bar and buttons included, inside the work area.
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/platform/ui/qt/wm_display.h"

#include "cleanup/resource.h"
#include "monitor/resource.h"
#include "platform/ui/propsheet.h"
#include "provider/dialogs/cvs2_prop_page.h"
#include "provider/dialogs/cvs_prop_page.h"
#include "provider/dialogs/file_prop_page.h"
#include "provider/dialogs/lists_prop_page.h"
#include "provider/dialogs/properties_sheet.h"
#include "provider/dialogs/rights_prop_page.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using ui::qt::DialogWindow;
using ui::qt::GuiThread;

using qttest::Describe;

// What a person opens: a dialog of a registered template, or the sheet of the options with the
// pages of the real templates, with the file information page (the properties) or without it.
struct Opened {
    std::string name;
    UINT id;
    bool filePage = false;
};

// The two sheets are told apart by the id of their window.
constexpr UINT kPropertiesSheet = IDD_PROPERTIES_SHEET + 1;

// The sheet's pages, as the options command puts them together.
INT_PTR RunSheet(bool filePage) {
    CPropertySheet sheet("Options");
    sheet.m_nSheetId = filePage ? kPropertiesSheet : IDD_PROPERTIES_SHEET;
    std::vector<UINT> ids{IDD_SVN_EXECUTABLES_PAGE, IDD_SVN_OPTIONS_PAGE, IDD_KNOWN_LISTS_PAGE,
                          IDD_ABOUT_PAGE};
    if (filePage)
        ids.insert(ids.begin(), IDD_FILE_INFO_PAGE);
    std::vector<std::unique_ptr<CPropertyPage>> pages;
    for (UINT id : ids) {
        pages.push_back(std::make_unique<CPropertyPage>(id));
        sheet.AddPage(pages.back().get());
    }
    return sheet.DoModal();
}

// Every registered template that shows as a window of its own (pages show inside a sheet), and
// the two sheets.
std::vector<Opened> EveryDialog() {
    brask::RegisterTemplates();
    tillet::RegisterTemplates();
    std::vector<Opened> all{{"the options sheet", IDD_PROPERTIES_SHEET, false},
                            {"the properties sheet", kPropertiesSheet, true}};
    ui::DialogTemplate t;
    for (UINT id = 1; id <= 0xFFFF; ++id) {
        if (ui::FindTemplate(id, t) && (t.style & WS_CHILD) == 0)
            all.push_back({"dialog " + std::to_string(id) + " \"" + t.caption + "\"", id});
    }
    return all;
}

using WindowFitTest = qttest::DesktopTest;

TEST_F(WindowFitTest, OnAScreenOf1024By768EveryDialogsFrameStandsWhollyInsideTheWorkArea) {
    StartDesktop(1024, 768);
    if (IsSkipped() || HasFatalFailure())
        return;
    const std::vector<Opened> dialogs = EveryDialog();
    ASSERT_GT(dialogs.size(), 2u);
    for (const Opened& d : dialogs) {
        SCOPED_TRACE(d.name);
        std::thread opener([&] {
            if (d.id == IDD_PROPERTIES_SHEET || d.id == kPropertiesSheet) {
                RunSheet(d.filePage);
            } else {
                CDialog dialog(d.id, nullptr);
                dialog.DoModal();
            }
        });
        const HWND dialog = scope_->WaitForWindow(d.id);
        EXPECT_NE(dialog, nullptr) << "no window showed";
        if (dialog != nullptr) {
            // Framed by the window manager and put at its place, which the window manager and the
            // layer may take a moment to agree on.
            QRect frame;
            QRect area;
            auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
            int inside = 0;
            while (inside < 3 && std::chrono::steady_clock::now() < deadline) {
                GuiThread::Call([&] {
                    DialogWindow* window = DialogWindow::Of(dialog);
                    QWindow* handle = window != nullptr ? window->windowHandle() : nullptr;
                    if (handle == nullptr || !window->isVisible() || !handle->isExposed() ||
                        handle->frameMargins().isNull()) {
                        frame = QRect();
                        return;
                    }
                    frame = handle->frameGeometry();
                    area = handle->screen()->availableGeometry();
                });
                inside = !frame.isEmpty() && area.contains(frame) ? inside + 1 : 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            EXPECT_GE(inside, 3) << "the frame " << Describe(frame) << " lies inside the work area "
                                 << Describe(area);
            qttest::OnWindow(dialog, [](DialogWindow& window) { window.close(); });
        }
        opener.join();
    }
}

} // namespace
