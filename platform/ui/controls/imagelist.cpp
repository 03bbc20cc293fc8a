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
    data->icons.reserve(static_cast<size_t>(initial > 0 ? initial : 0));
    std::lock_guard<std::mutex> hold(Lock());
    Live().insert(data);
    return reinterpret_cast<HIMAGELIST>(data);
}

bool ImageListDestroy(HIMAGELIST list) {
    auto* data = reinterpret_cast<ImageListData*>(list);
    {
        std::lock_guard<std::mutex> hold(Lock());
        if (Live().erase(data) == 0)
            return false;
    }
    delete data;
    return true;
}

ImageListData* ImageListOf(HIMAGELIST list) {
    auto* data = reinterpret_cast<ImageListData*>(list);
    std::lock_guard<std::mutex> hold(Lock());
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

int CImageList::Replace(int index, HICON icon) {
    ui::ImageListData* data = ui::ImageListOf(m_hImageList);
    if (data == nullptr)
        return -1;
    if (index == -1)
        return Add(icon);
    if (index < 0 || index >= static_cast<int>(data->icons.size()))
        return -1;
    data->icons[static_cast<size_t>(index)] = ui::ResourceIdOf(icon);
    return index;
}

BOOL CImageList::Remove(int index) {
    ui::ImageListData* data = ui::ImageListOf(m_hImageList);
    if (data == nullptr)
        return FALSE;
    if (index == -1) {
        data->icons.clear();
        return TRUE;
    }
    if (index < 0 || index >= static_cast<int>(data->icons.size()))
        return FALSE;
    data->icons.erase(data->icons.begin() + index);
    return TRUE;
}

int CImageList::GetImageCount() const {
    ui::ImageListData* data = ui::ImageListOf(m_hImageList);
    return data != nullptr ? static_cast<int>(data->icons.size()) : 0;
}

BOOL CImageList::Attach(HIMAGELIST list) {
    if (m_hImageList != nullptr || ui::ImageListOf(list) == nullptr)
        return FALSE;
    m_hImageList = list;
    return TRUE;
}

HIMAGELIST CImageList::Detach() {
    HIMAGELIST list = m_hImageList;
    m_hImageList = nullptr;
    return list;
}
