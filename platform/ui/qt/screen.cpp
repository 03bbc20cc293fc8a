/*
 * Hands the real screens' rectangles to the window layer and converts window places between the
 * layer and those screens. FollowScreen does a first hand-over and then connects Qt's screen
 * signals, which each lead to HandOver building the whole list afresh. FramePlace and LayerPlace
 * both choose a work area with AreaFor and scale each axis with MapAxis; only FramePlace then
 * clamps the result into that area.
 */
#include "platform/ui/qt/screen.h"

#include "platform/win/geometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ui::qt {

namespace {

// A RECT's right and bottom lie one past the last pixel, while QRect::right() is the last pixel
// itself: a screen 1920 wide at 0 must give 1920, not 1919.
RECT ToRect(const QRect& r) {
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void HandOver() {
    QScreen* primary = QGuiApplication::primaryScreen();
    // With no primary screen nothing is handed over, so the layer keeps the list it had.
    if (primary == nullptr)
        return;
    std::vector<win::MonitorArea> monitors{
        {ToRect(primary->geometry()), ToRect(primary->availableGeometry())}};
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            monitors.push_back({ToRect(screen->geometry()), ToRect(screen->availableGeometry())});
    }
    win::SetMonitors(monitors);
}

void Watch(QScreen* screen) {
    if (screen == nullptr)
        return;
    // The screen is also the context object, so its connections end with it.
    QObject::connect(screen, &QScreen::geometryChanged, screen, [] { HandOver(); });
    QObject::connect(screen, &QScreen::availableGeometryChanged, screen, [] { HandOver(); });
}

// The work area of the screen that `r` lies on most, or of the one nearest to it.
QRect AreaFor(const QRect& r) {
    QScreen* best = QGuiApplication::primaryScreen();
    long long most = 0;
    long long nearest = -1;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect on = screen->geometry().intersected(r);
        const long long overlap = on.isEmpty() ? 0 : static_cast<long long>(on.width()) * on.height();
        const QRect g = screen->geometry();
        const long long dx = std::max({0, g.left() - r.right(), r.left() - g.right()});
        const long long dy = std::max({0, g.top() - r.bottom(), r.top() - g.bottom()});
        const long long gap = dx * dx + dy * dy;
        // Distance decides only while no screen overlaps `r`; the first overlap beats any gap, and
        // equal overlaps keep the earlier screen. A `nearest` of -1 means that no screen was
        // measured yet.
        if (overlap > most || (most == 0 && overlap == 0 && (nearest < 0 || gap < nearest))) {
            best = screen;
            most = overlap;
            nearest = gap;
        }
    }
    return best != nullptr ? best->availableGeometry() : QRect();
}

// One axis: the offset into the room the area leaves beside the window keeps its share of it.
int MapAxis(int from, int fromSize, int toSize, int areaStart, int areaSize) {
    // A window 400 wide at 760 in an area of 1920 has 1520 of room. At 600 wide it has 1320, so it
    // goes to 760 * 1320 / 1520 = 660, still centred. Without room on either side there is no
    // share to keep, and the start is returned as it is.
    const int fromRoom = areaSize - fromSize;
    const int toRoom = areaSize - toSize;
    if (fromRoom <= 0 || toRoom <= 0)
        return from;
    return areaStart +
           static_cast<int>(std::lround(static_cast<double>(from - areaStart) * toRoom / fromRoom));
}

// One axis: the start that keeps the whole size inside the area, the start itself when it does.
int Inside(int start, int size, int areaStart, int areaSize) {
    // The outer max wins for a window larger than the area, which then starts at areaStart.
    return std::max(areaStart, std::min(start, areaStart + areaSize - size));
}

} // namespace

void FollowScreen() {
    static bool following = false;
    if (following)
        return;
    following = true;
    HandOver();
    for (QScreen* screen : QGuiApplication::screens())
        Watch(screen);
    QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, qApp, [] { HandOver(); });
    QObject::connect(qApp, &QGuiApplication::screenAdded, qApp, [](QScreen* screen) {
        Watch(screen);
        HandOver();
    });
    // Called before the screen leaves the list: the list is handed over once it has left.
    QObject::connect(qApp, &QGuiApplication::screenRemoved, qApp, [] {
        QMetaObject::invokeMethod(
            qApp, [] { HandOver(); }, Qt::QueuedConnection);
    });
}

bool InsideAWorkArea(const QRect& frame) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    // A frame that straddles two screens fails, since a single work area must hold all of it.
    return std::any_of(screens.begin(), screens.end(),
                       [&](QScreen* screen) { return screen->availableGeometry().contains(frame); });
}

QPoint FramePlace(const RECT& layer, QSize frameSize) {
    // This QRect constructor takes the last pixel as its corner, hence the -1.
    QRect area = AreaFor(QRect(QPoint(layer.left, layer.top), QPoint(layer.right - 1, layer.bottom - 1)));
    return QPoint(
        Inside(MapAxis(layer.left, layer.right - layer.left, frameSize.width(), area.left(), area.width()),
               frameSize.width(), area.left(), area.width()),
        Inside(MapAxis(layer.top, layer.bottom - layer.top, frameSize.height(), area.top(), area.height()),
               frameSize.height(), area.top(), area.height()));
}

POINT LayerPlace(QPoint at, QSize frameSize, SIZE layerSize) {
    QRect area = AreaFor(QRect(at, frameSize));
    return POINT{MapAxis(at.x(), frameSize.width(), layerSize.cx, area.left(), area.width()),
                 MapAxis(at.y(), frameSize.height(), layerSize.cy, area.top(), area.height())};
}

} // namespace ui::qt
