// KnownPathSet as the tests set and read it: a whole set of paths at once, and what it holds.
#pragma once

#include "provider/session/change_queues.h"

#include <initializer_list>

inline void Fill(KnownPathSet& set, std::initializer_list<CStr> paths) {
    set.clear();
    for (const CStr& path : paths)
        set.insert(path);
}

inline PathSet Paths(const KnownPathSet& set) {
    return PathSet(set.begin(), set.end());
}
