/*
 * Keeps image lists as heap records whose address serves as the handle. A set under one mutex
 * holds the live addresses, and a handle is looked up there before anything is read through it.
 * CImageList owns one such handle and destroys it in its destructor or when Create runs again.
 */
#include "platform/ui/controls/imagelist.h"

#include "platform/ui/resources.h"

#include <memory>
#include <mutex>
#include <set>

namespace ui {

namespace {

std::mutex& Lock() {
    static std::mutex lock;
    return lock;
}

std::set<ImageListData*>& Live() {
    static std::set<ImageListData*> live;
    return live;
}

} // namespace

HIMAGELIST ImageListCreate(int cx, int cy, UINT flags, int initial, int grow) {
    auto* data = new ImageListData{cx, cy, flags, grow, {}};
    // A negative count cast to size_t would ask for a huge reservation, so it counts as 0.
    data->icons.reserve(static_cast<size_t>(initial > 0 ? initial : 0));
    std::lock_guard<std::mutex> hold(Lock());
    Live().insert(data);
    return reinterpret_cast<HIMAGELIST>(data);
}

bool ImageListDestroy(HIMAGELIST list) {
    auto* data = reinterpret_cast<ImageListData*>(list);
    {
        std::lock_guard<std::mutex> hold(Lock());
        // The erase decides who deletes: a second destroy of one handle, or a null handle, finds
        // nothing and returns false.
        if (Live().erase(data) == 0)
            return false;
    }
    delete data;
    return true;
}

ImageListData* ImageListOf(HIMAGELIST list) {
    auto* data = reinterpret_cast<ImageListData*>(list);
    std::lock_guard<std::mutex> hold(Lock());
    // The lock ends with the lookup, so the pointer is good only until the list is destroyed.
    return Live().count(data) != 0 ? data : nullptr;
}

} // namespace ui

CImageList::~CImageList() {
    DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
    DeleteImageList();
    m_hImageList = ui::ImageListCreate(cx, cy, flags, initial, grow);
    return m_hImageList != nullptr;
}

BOOL CImageList::DeleteImageList() {
    if (m_hImageList == nullptr)
        return FALSE;
    BOOL ok = ui::ImageListDestroy(m_hImageList) ? TRUE : FALSE;
    m_hImageList = nullptr;
    return ok;
}

int CImageList::Add(HICON icon) {
    ui::ImageListData* data = ui::ImageListOf(m_hImageList);
    if (data == nullptr || icon == nullptr)
        return -1;
    data->icons.push_back(ui::ResourceIdOf(icon));
    return static_cast<int>(data->icons.size()) - 1;
}
