// Rectangles, the virtual screen, and dialog units.
//
// The virtual screen holds one or more monitors, the primary one first. By default there is one
// monitor of 1920 x 1080 pixels with a work area of 1920 x 1040 (a 40-pixel task bar at the
// bottom); a driver that shows real windows sets the real figures with SetMonitors.
//
// Dialog units: a template's positions and sizes are in dialog units, a quarter of the average
// character width and an eighth of the character height of the template's font: x pixels =
// x * baseX / 4, y pixels = y * baseY / 8, rounded half away from zero as MulDiv does. No font
// is measured here; base units are these fixed metrics, whatever the face:
//   point size p -> baseX = (6p + 4) / 8, baseY = (13p + 4) / 8 (integer division),
// which gives the classic 8-point "MS Shell Dlg" / "MS Sans Serif" 6 x 13, and 9 points 7 x 15.
#pragma once

#include "platform/win/types.h"

#include <vector>

struct HMONITOR__;
typedef HMONITOR__* HMONITOR;

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXSMICON 49
#define SM_CYSMICON 50
#define SM_XVIRTUALSCREEN 76
#define SM_YVIRTUALSCREEN 77
#define SM_CXVIRTUALSCREEN 78
#define SM_CYVIRTUALSCREEN 79
#define SM_CMONITORS 80

#define SPI_GETWORKAREA 0x0030u

#define MONITOR_DEFAULTTONULL 0x00000000u
#define MONITOR_DEFAULTTOPRIMARY 0x00000001u
#define MONITOR_DEFAULTTONEAREST 0x00000002u
#define MONITORINFOF_PRIMARY 0x00000001u

typedef struct tagMONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
} MONITORINFO, *LPMONITORINFO;

namespace win {

// a * b / c rounded half away from zero; -1 when c is 0 or the result does not fit.
int MulDiv(int a, int b, int c);

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL PtInRect(const RECT* rect, POINT point); // right and bottom edges are outside
// Empty result (and FALSE) when they do not overlap.
BOOL IntersectRect(LPRECT result, const RECT* a, const RECT* b);

// A monitor's rectangle and its work area, in screen coordinates.
struct MonitorArea {
    RECT monitor;
    RECT work;
};

// The virtual screen: the monitors, the primary one first (an empty list is ignored).
void SetMonitors(const std::vector<MonitorArea>& monitors);
void SetDisplayMetrics(const RECT& screen, const RECT& workArea); // one monitor
int GetSystemMetrics(int index);
// SPI_GETWORKAREA only (the primary monitor's, into a RECT at `param`); other actions fail.
BOOL SystemParametersInfoA(UINT action, UINT uiParam, LPVOID param, UINT winIni);
// The monitor a rectangle overlaps most; off every monitor, MONITOR_DEFAULTTONULL gives NULL,
// MONITOR_DEFAULTTOPRIMARY the primary one and MONITOR_DEFAULTTONEAREST the one nearest to it.
HMONITOR MonitorFromRect(const RECT* rect, DWORD flags);
HMONITOR MonitorFromPoint(POINT point, DWORD flags);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);
BOOL GetMonitorInfoA(HMONITOR monitor, LPMONITORINFO info);

// Base units of a template font (see the top of this file); the face is not measured.
SIZE DialogBaseUnitsForFont(LPCSTR face, int pointSize);
// Maps a rectangle in dialog units to pixels with the given base units.
void MapDialogUnits(LPRECT rect, SIZE baseUnits);

// The base units a dialog window was made with; the dialog layer sets them when it creates a
// window from a template. MapDialogRect fails (ERROR_WINDOW_NOT_DIALOG) for a window that has
// none.
BOOL SetDialogBaseUnits(HWND dialog, SIZE baseUnits);
BOOL GetWindowDialogBaseUnits(HWND dialog, LPSIZE baseUnits);
BOOL MapDialogRect(HWND dialog, LPRECT rect);

} // namespace win
