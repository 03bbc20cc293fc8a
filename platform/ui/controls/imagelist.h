// Image lists: ordered sets of same-sized icons, given to tree and list views. Nothing is drawn,
// so an image is the icon's resource id.
#pragma once

#include "platform/ui/controls/ctrldefs.h"

#include <vector>

namespace ui {

struct ImageListData {
    int cx = 16;
    int cy = 16;
    UINT flags = 0;
    int grow = 0;
    std::vector<int> icons; // resource ids, -1 for an icon this layer did not make
};

HIMAGELIST ImageListCreate(int cx, int cy, UINT flags, int initial, int grow);
bool ImageListDestroy(HIMAGELIST list);
// Null for a handle that is no live image list.
ImageListData* ImageListOf(HIMAGELIST list);

} // namespace ui

class CImageList {
public:
    HIMAGELIST m_hImageList = nullptr;

    CImageList() = default;
    ~CImageList();
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    BOOL DeleteImageList();
    int Add(HICON icon);
};
