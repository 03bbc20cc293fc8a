#include "platform/ui/qt/screen.h"

#include "platform/win/geometry.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace ui::qt {

namespace {

RECT ToRect(const QRect& r) {
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void HandOver() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    win::SetDisplayMetrics(ToRect(screen->geometry()), ToRect(screen->availableGeometry()));
}

void Watch(QScreen* screen) {
    if (screen == nullptr)
        return;
    QObject::connect(screen, &QScreen::geometryChanged, screen, [] { HandOver(); });
    QObject::connect(screen, &QScreen::availableGeometryChanged, screen, [] { HandOver(); });
}

// One axis: the offset into the room the area leaves beside the window keeps its share of it.
int MapAxis(int from, int fromSize, int toSize, int areaStart, int areaSize) {
    const int fromRoom = areaSize - fromSize;
    const int toRoom = areaSize - toSize;
    if (fromRoom <= 0 || toRoom <= 0)
        return from;
    return areaStart +
           static_cast<int>(std::lround(static_cast<double>(from - areaStart) * toRoom / fromRoom));
}

// One axis: the start that keeps the whole size inside the area, the start itself when it does.
int Inside(int start, int size, int areaStart, int areaSize) {
    return std::max(areaStart, std::min(start, areaStart + areaSize - size));
}

} // namespace

void FollowScreen() {
    static bool following = false;
    if (following)
        return;
    following = true;
    HandOver();
    Watch(QGuiApplication::primaryScreen());
    QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, qApp, [](QScreen* screen) {
        Watch(screen);
        HandOver();
    });
}

QRect WorkArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

QPoint FramePlace(const RECT& layer, QSize frameSize) {
    QRect area = WorkArea();
    return QPoint(
        Inside(MapAxis(layer.left, layer.right - layer.left, frameSize.width(), area.left(), area.width()),
               frameSize.width(), area.left(), area.width()),
        Inside(MapAxis(layer.top, layer.bottom - layer.top, frameSize.height(), area.top(), area.height()),
               frameSize.height(), area.top(), area.height()));
}

POINT LayerPlace(QPoint at, QSize frameSize, SIZE layerSize) {
    QRect area = WorkArea();
    return POINT{MapAxis(at.x(), frameSize.width(), layerSize.cx, area.left(), area.width()),
                 MapAxis(at.y(), frameSize.height(), layerSize.cy, area.top(), area.height())};
}

} // namespace ui::qt
