// On a laptop's screen of 1024 x 768 with a window manager (an X server and openbox of the test's
// own, when installed): while the properties sheet of a call with progress waits for the person, the
// progress window covers none of its OK, Cancel and Apply buttons, long past its show delay; once the
// sheet ends, the call's work that goes on shows the progress window again.
#include "tests/platform/ui/qt/qt_fixture.h"
#include "tests/platform/ui/qt/wm_display.h"

#include "platform/ui/propsheet.h"
#include "provider/dialogs/cvs2_prop_page.h"
#include "provider/dialogs/cvs_prop_page.h"
#include "provider/dialogs/file_prop_page.h"
#include "provider/dialogs/lists_prop_page.h"
#include "provider/dialogs/progress_thread.h"
#include "provider/dialogs/properties_sheet.h"
#include "provider/dialogs/rights_prop_page.h"

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using ui::qt::DialogWindow;
using ui::qt::GuiThread;

using qttest::Describe;

// The sheet's window id, as the properties command's sheet with the file page.
constexpr UINT kSheet = IDD_PROPERTIES_SHEET;

// The properties sheet with the real pages' templates, the file information page first.
INT_PTR RunPropertiesSheet() {
    CPropertySheet sheet("Options");
    sheet.m_nSheetId = kSheet;
    std::vector<std::unique_ptr<CPropertyPage>> pages;
    for (UINT id : {IDD_FILE_INFO_PAGE, IDD_SVN_EXECUTABLES_PAGE, IDD_SVN_OPTIONS_PAGE, IDD_KNOWN_LISTS_PAGE,
                    IDD_ABOUT_PAGE}) {
        pages.push_back(std::make_unique<CPropertyPage>(id));
        sheet.AddPage(pages.back().get());
    }
    return sheet.DoModal();
}

using ProgressClearTest = qttest::DesktopTest;

TEST_F(ProgressClearTest, OnAScreenOf1024By768TheProgressWindowCoversNoButtonOfTheWaitingPropertiesSheet) {
    StartDesktop(1024, 768);
    if (IsSkipped() || HasFatalFailure())
        return;

    // The call: its progress mode starts, the sheet waits for the person, then work goes on until
    // the test has seen the progress window show for it.
    CProgressWindow progress;
    std::promise<void> workSeen;
    std::thread call([&] {
        progress.Attach(nullptr, nullptr);
        RunPropertiesSheet();
        workSeen.get_future().wait_for(std::chrono::milliseconds(qttest::kDeadlineMs));
        progress.Detach(nullptr);
    });
    const HWND sheet = scope_->WaitForWindow(kSheet);
    ASSERT_NE(sheet, nullptr) << "no sheet showed";
    const HWND progressWindow = progress.WindowHandle();
    const auto opened = std::chrono::steady_clock::now();

    // The person reads the sheet for twelve seconds, six times the show delay.
    int looks = 0;
    const auto end = opened + std::chrono::seconds(12) + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < end) {
        const auto at =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - opened);
        QRect frame;
        std::vector<std::pair<int, QRect>> buttons;
        GuiThread::Call([&] {
            frame = qttest::ShownFrame(progressWindow);
            DialogWindow* window = DialogWindow::Of(sheet);
            if (window == nullptr)
                return;
            for (int id : {IDOK, IDCANCEL, ID_APPLY_NOW}) {
                QWidget* button = qttest::ControlWidget(*window, id);
                if (button != nullptr && button->isVisible())
                    buttons.push_back({id, QRect(button->mapToGlobal(QPoint(0, 0)), button->size())});
            }
        });
        ASSERT_EQ(buttons.size(), 3u) << "OK, Cancel and Apply show";
        for (const auto& [id, place] : buttons)
            ASSERT_FALSE(frame.intersects(place))
                << "at " << at.count() << " ms the progress window " << Describe(frame) << " covers button "
                << id << " at " << Describe(place);
        ++looks;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GT(looks, 12);

    // The person closes the sheet; the call's work that goes on shows the progress window.
    qttest::OnWindow(sheet, [](DialogWindow& window) { window.close(); });
    bool shown = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
    while (!shown && std::chrono::steady_clock::now() < deadline) {
        GuiThread::Call([&] { shown = !qttest::ShownFrame(progressWindow).isEmpty(); });
        if (!shown)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(shown) << "the work after the sheet shows the progress window";
    workSeen.set_value();
    call.join();
    progress.Stop();
}

} // namespace
