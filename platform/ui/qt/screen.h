// The window layer's screen while real windows show: the real screens (monitors) with their work
// areas, the primary one first (what SystemParametersInfo, GetSystemMetrics and the monitor
// queries answer), kept in step as they change, and the mapping between a window's place on the
// layer's screen and its frame on the real one.
#pragma once

#include "platform/win/types.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace ui::qt {

// GUI thread: hands the screens to the window layer now and whenever they change.
void FollowScreen();

// Whether the frame lies wholly inside the work area of a screen.
bool InsideAWorkArea(const QRect& frame);

// Where a window of `frameSize` stands for a layer window at `layer`: on the screen the layer's
// window lies on most (or the nearest one), its place relative to that screen's work area is kept
// (at an edge, centred, or in between), since the layer measures windows with fixed font metrics
// and the real frame is larger or smaller; and the frame stays wholly inside that work area (one
// larger than it at its top-left corner), where a person can reach it.
QPoint FramePlace(const RECT& layer, QSize frameSize);
// The other way: the layer's top-left corner for a window of `layerSize` whose frame stands at `at`.
POINT LayerPlace(QPoint at, QSize frameSize, SIZE layerSize);

} // namespace ui::qt
