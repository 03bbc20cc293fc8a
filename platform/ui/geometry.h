// CRect: the framework's rectangle over RECT, made from its four edges.
#pragma once

#include "platform/win/types.h"

class CRect : public RECT {
public:
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
};
