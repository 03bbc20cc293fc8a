// Where the progress window comes up on a desktop of two screens side by side (drawn in memory): a
// saved place on either screen's work area, its top-left corner included, is where it stands; one
// off every screen comes inside the nearest; and a place the person dragged it to in the process's
// only showing is saved when the process ends before the window hides.
#include "tests/platform/ui/qt/qt_fixture.h"

#include "platform/ui/qt/screen.h"
#include "platform/win/geometry.h"
#include "platform/win/window.h"
#include "provider/core/settings.h"
#include "provider/dialogs/progress_thread.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

using ui::qt::DialogWindow;
using ui::qt::GuiThread;

// The two screens, left one primary, of 1280 x 800 each.
constexpr int kScreenWidth = 1280, kScreenHeight = 800;

// Gives the position and then the size, so the second screen's full area reads "1280,0 1280x800".
std::string Describe(const QRect& r) {
    std::ostringstream text;
    text << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return text.str();
}

// A row of the table below: the place is kept as the text the settings hold, the expected outcome
// as numbers.
struct SavedPlace {
    const char* name;
    const char* x;
    const char* y;
    int screen; // the screen it stands on: 0 left, 1 right
    // Where the layer has it; a negative value stands for "the screen's far edge less the window's
    // size" on that axis.
    int left, top;
};

// Found by GoogleTest through the argument's type, so that a failing case prints its name and
// saved place instead of raw bytes.
void PrintTo(const SavedPlace& c, std::ostream* os) {
    *os << c.name << " (" << c.x << "," << c.y << ")";
}

// The screens meet at x = 1280, so "1280" is the first column of the right one. "4000" lies past
// its far edge at 2560, hence -1 for left; "790" leaves ten rows of the 800 for the window, hence
// -1 for top.
const SavedPlace kPlaces[] = {
    {"TheTopLeftCornerOfTheFirstScreen", "0", "0", 0, 0, 0},
    {"InsideTheSecondScreen", "1500", "300", 1, 1500, 300},
    {"TheTopLeftCornerOfTheSecondScreen", "1280", "0", 1, 1280, 0},
    {"OffEveryScreenRightOfTheSecond", "4000", "300", 1, -1, 300},
    {"OffEveryScreenLeftOfTheFirst", "-2000", "100", 0, 0, 100},
    {"PartlyBelowTheSecondScreen", "1500", "790", 1, 1500, -1},
};

class ProgressScreensTest : public ::testing::Test {
protected:
    // The configuration has to be on disk before the driver scope is made, since Qt reads its
    // platform once, when the application is created. The unnamed stream closes at the end of its
    // statement, which flushes the file.
    void SetUp() override {
        const std::string config = sandbox_.Path("two-screens.json").string();
        std::ofstream(config) << "{\"screens\": [{\"name\": \"left\", \"x\": 0, \"y\": 0, \"width\": "
                              << kScreenWidth << ", \"height\": " << kScreenHeight
                              << "}, {\"name\": \"right\", \"x\": " << kScreenWidth
                              << ", \"y\": 0, \"width\": " << kScreenWidth
                              << ", \"height\": " << kScreenHeight << "}]}\n";
        platform_ = "offscreen:configfile=" + config;
        // When this process already took another platform, the test runs in a child process and is
        // marked skipped here. The scope then stays empty, which TearDown's reset allows.
        if (qttest::RunsAlone(platform_))
            return;
        scope_.emplace(platform_.c_str());
        ASSERT_TRUE(WriteSetting("/PROGRESS/SHOWDELAY", "20"));
    }
    void TearDown() override { scope_.reset(); }

    // Shows the window of the progress and waits until its frame stands still on a screen.
    QRect ShownFrame(CProgressWindow& progress) {
        std::thread([&] { progress.Attach(nullptr, nullptr); }).join();
        const HWND hwnd = scope_->WaitForWindow(1004);
        EXPECT_EQ(hwnd, progress.WindowHandle());
        QRect frame;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
        // Counts readings in a row that equal the one before. The first real frame differs from
        // the empty start and gives 0, so the loop ends at the fourth equal reading, about 30 ms
        // later.
        int still = 0;
        while (still < 3 && std::chrono::steady_clock::now() < deadline) {
            QRect now;
            GuiThread::Call([&] {
                DialogWindow* window = DialogWindow::Of(hwnd);
                if (window != nullptr && window->isVisible() && window->windowHandle()->isExposed())
                    now = window->windowHandle()->frameGeometry();
            });
            // An empty reading, from a window not yet visible or exposed, sets the count back to
            // 0, so an unshown window never passes for a still one.
            still = !now.isEmpty() && now == frame ? still + 1 : 0;
            frame = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // After the deadline this is the last reading, perhaps empty; an empty frame fails the
        // caller's check against the work area.
        return frame;
    }

    // Finds the screen by the name SetUp wrote into the configuration, not by its index in Qt's
    // list. The rectangle stays empty when no screen has that name, so callers test for that.
    static QRect WorkAreaOf(int screen) {
        QRect area;
        GuiThread::Call([&] {
            const QList<QScreen*> screens = QGuiApplication::screens();
            for (QScreen* s : screens) {
                if (s->name() == (screen == 0 ? QStringLiteral("left") : QStringLiteral("right")))
                    area = s->availableGeometry();
            }
        });
        return area;
    }

    testsupport::Sandbox sandbox_{"qt"};
    std::string platform_;
    std::optional<qttest::QtDriverScope> scope_;
};

// Adds the parameter in a class of its own, so that the dragging test can use the plain fixture
// and run once.
class SavedPlaceTest : public ProgressScreensTest, public ::testing::WithParamInterface<SavedPlace> {};

// Compares two accounts of the same window: the layer's rectangle with the expected place, and
// Qt's frame with the work area. The settings are written before the window is made, so the saved
// place is there for its first showing.
TEST_P(SavedPlaceTest, TheProgressWindowComesUpAtASavedPlaceOnAnyScreenAndInsideTheNearestOtherwise) {
    const SavedPlace& c = GetParam();
    ASSERT_TRUE(WriteSetting("/PROGRESS/X", c.x));
    ASSERT_TRUE(WriteSetting("/PROGRESS/Y", c.y));
    CProgressWindow progress;
    const QRect frame = ShownFrame(progress);
    const HWND hwnd = progress.WindowHandle();
    ASSERT_NE(hwnd, nullptr);
    RECT layer{};
    ASSERT_TRUE(win::GetWindowRect(hwnd, &layer));
    const SIZE size{layer.right - layer.left, layer.bottom - layer.top};
    const QRect area = WorkAreaOf(c.screen);
    ASSERT_FALSE(area.isEmpty());
    // Uses x plus width because QRect::right() is one less than the far edge. On the right screen,
    // with a work area of the full 1280, this gives 2560 less the window's width.
    const int left = c.left >= 0 ? c.left : area.x() + area.width() - size.cx;
    const int top = c.top >= 0 ? c.top : area.y() + area.height() - size.cy;
    EXPECT_EQ(layer.left, left) << "where the window layer has it";
    EXPECT_EQ(layer.top, top);
    EXPECT_TRUE(area.contains(frame))
        << "the frame " << Describe(frame) << " stands inside the work area " << Describe(area);
    POINT back{};
    // Turns the frame's corner back into the layer's coordinates, as the frame and the layer's
    // rectangle can differ in size. One pixel of difference is allowed on each axis.
    GuiThread::Call([&] { back = ui::qt::LayerPlace(frame.topLeft(), frame.size(), size); });
    EXPECT_LE(std::abs(back.x - left), 1) << "the frame stands where the layer has the window";
    EXPECT_LE(std::abs(back.y - top), 1);
    std::thread([&] { progress.Detach(nullptr); }).join();
    progress.Stop();
}

INSTANTIATE_TEST_SUITE_P(Places, SavedPlaceTest, ::testing::ValuesIn(kPlaces),
                         [](const ::testing::TestParamInfo<SavedPlace>& info) { return info.param.name; });

// Two progress windows made one after the other stand for two processes; the saved settings carry
// the place from the first to the second.
TEST_F(ProgressScreensTest, APlaceThePersonDraggedTheWindowToInTheOnlyShowingIsWhereTheNextProcessShowsIt) {
    // The process ends long before the window would hide.
    ASSERT_TRUE(WriteSetting("/PROGRESS/CLOSEDELAY", "600000"));
    // This is 1430,200: on the second screen, 150 pixels in from its left edge.
    const QPoint dragged(kScreenWidth + 150, 200);
    POINT learnt{};
    {
        CProgressWindow progress;
        ShownFrame(progress);
        const HWND hwnd = progress.WindowHandle();
        ASSERT_NE(hwnd, nullptr);
        RECT layer{};
        win::GetWindowRect(hwnd, &layer);
        const SIZE size{layer.right - layer.left, layer.bottom - layer.top};
        QSize frameSize;
        // Moving the Qt widget itself, not the layer's window, makes the new place arrive from the
        // window system's side, as a drag does.
        qttest::OnWindow(hwnd, [&](DialogWindow& window) {
            window.move(dragged);
            frameSize = window.frameGeometry().size();
        });
        GuiThread::Call([&] { learnt = ui::qt::LayerPlace(dragged, frameSize, size); });
        // The move reaches the layer some time after the GUI thread made it, so its rectangle is
        // polled; at the deadline the checks below report the difference.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qttest::kDeadlineMs);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            win::GetWindowRect(hwnd, &layer);
        } while ((layer.left != learnt.x || layer.top != learnt.y) &&
                 std::chrono::steady_clock::now() < deadline);
        ASSERT_EQ(layer.left, learnt.x) << "the window layer knows where the person put the window";
        ASSERT_EQ(layer.top, learnt.y);
        // With the long close delay the detach leaves the window showing, so the place has to be
        // saved on the way through Stop.
        std::thread([&] { progress.Detach(nullptr); }).join();
        // The process ends: the window goes with its thread, still shown.
        progress.Stop();
    }
    // Read after the block, when the first progress window is gone, so whatever its end writes is
    // already there.
    CStr x, y;
    EXPECT_TRUE(PeekSetting("/PROGRESS/X", x));
    EXPECT_TRUE(PeekSetting("/PROGRESS/Y", y));
    EXPECT_EQ(x, std::to_string(learnt.x));
    EXPECT_EQ(y, std::to_string(learnt.y));
    CProgressWindow next;
    const QRect frame = ShownFrame(next);
    // The distance adds both axes: one pixel off on each gives 2 and passes, three on one axis
    // fails.
    EXPECT_LE((frame.topLeft() - dragged).manhattanLength(), 2)
        << "the next showing stands at " << Describe(frame) << ", where the person left it";
    std::thread([&] { next.Detach(nullptr); }).join();
    next.Stop();
}

} // namespace
