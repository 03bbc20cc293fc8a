/*
 * Turns resource ids into handles and back. Each table maps an id to one heap object whose address
 * is the handle, so loading finds or creates by id and the reverse lookup compares addresses. One
 * mutex guards both tables, while the current cursor is kept per thread without a lock.
 */
#include "platform/ui/resources.h"

#include "platform/ui/driver.h"
#include "platform/win/thread.h"

#include <map>
#include <memory>
#include <mutex>

namespace ui {

namespace {

// The object a handle points at; its address is the handle.
struct Resource {
    int id;
};

std::mutex& TableLock() {
    static std::mutex lock;
    return lock;
}

// Icons and cursors live in separate tables: an icon 32514 is not the wait cursor.
std::map<int, std::unique_ptr<Resource>>& Icons() {
    static std::map<int, std::unique_ptr<Resource>> table;
    return table;
}

std::map<int, std::unique_ptr<Resource>>& Cursors() {
    static std::map<int, std::unique_ptr<Resource>> table;
    return table;
}

// Entries are never erased and each object keeps its own heap address as the map grows, so earlier
// handles stay valid.
HICON Intern(std::map<int, std::unique_ptr<Resource>>& table, int id) {
    std::lock_guard<std::mutex> hold(TableLock());
    auto& slot = table[id];
    if (!slot)
        slot = std::make_unique<Resource>(Resource{id});
    return reinterpret_cast<HICON>(slot.get());
}

// Compares addresses without reading through the handle; when nothing matches, id is left as it
// was.
bool Known(const std::map<int, std::unique_ptr<Resource>>& table, const void* handle, int& id) {
    for (const auto& entry : table) {
        if (entry.second.get() == handle) {
            id = entry.first;
            return true;
        }
    }
    return false;
}

thread_local HCURSOR CurrentCursor = nullptr;

} // namespace

HICON LoadIconResource(int id) {
    return Intern(Icons(), id);
}

HCURSOR LoadStandardCursor(LPCSTR id) {
    // The id is a number carried in the pointer, not text: 32514 gives a handle, 100 gives null.
    auto value = static_cast<int>(reinterpret_cast<ULONG_PTR>(id));
    switch (value) {
    case 32512:
    case 32513:
    case 32514:
    case 32515:
    case 32646:
    case 32648:
    case 32649:
    case 32650:
        return Intern(Cursors(), value);
    default:
        return nullptr;
    }
}

int ResourceIdOf(HICON handle) {
    if (handle == nullptr)
        return -1;
    std::lock_guard<std::mutex> hold(TableLock());
    int id = -1;
    if (Known(Icons(), handle, id) || Known(Cursors(), handle, id))
        return id;
    return -1;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous = CurrentCursor;
    CurrentCursor = cursor;
    // Reported even when the cursor stays the same.
    CurrentDriver()->CursorChanged(win::GetCurrentThreadId(), cursor);
    return previous;
}

} // namespace ui
