// The window layer's screen while real windows show: the primary screen's size and work area
// (what SystemParametersInfo and GetSystemMetrics answer), kept in step as the screen changes, and
// the mapping between a window's place on the layer's screen and its frame on the real one.
#pragma once

#include "platform/win/types.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace ui::qt {

// GUI thread: hands the primary screen to the window layer now and whenever it changes.
void FollowScreen();

// The real screen's work area (the layer's one monitor).
QRect WorkArea();

// Where a window of `frameSize` stands for a layer window at `layer`: its place relative to the
// work area is kept (at an edge, centred, or in between), since the layer measures windows with
// fixed font metrics and the real frame is larger or smaller; and the frame stays wholly inside
// the work area (one larger than it at its top-left corner), where a person can reach it.
QPoint FramePlace(const RECT& layer, QSize frameSize);
// The other way: the layer's top-left corner for a window of `layerSize` whose frame stands at `at`.
POINT LayerPlace(QPoint at, QSize frameSize, SIZE layerSize);

} // namespace ui::qt
