/*
 * Finds the table entry for a message by walking a class's entries in order and then those of its
 * base, so a derived class's entry wins.
 */
#include "platform/ui/msgmap.h"

namespace ui {

namespace {

bool HasCode(UINT message) {
    return message == WM_COMMAND || message == WM_NOTIFY || message == WM_REFLECT_BASE + WM_COMMAND ||
           message == WM_REFLECT_BASE + WM_NOTIFY;
}

} // namespace

const MessageMapEntry* FindMessageEntry(const MessageMap* map, UINT message, UINT code, UINT id) {
    for (; map != nullptr; map = map->base != nullptr ? map->base() : nullptr) {
        for (const MessageMapEntry* e = map->entries; e != nullptr && e->message != 0; ++e) {
            if (e->message != message)
                continue;
            // Other messages match on the message alone; the id range includes both ends.
            if (HasCode(message) && (e->code != code || id < e->idFirst || id > e->idLast))
                continue;
            return e;
        }
    }
    return nullptr;
}

} // namespace ui
