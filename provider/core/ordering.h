// Orderings of the provider's maps and sets.
#pragma once

#include "provider/core/cstr.h"

#include <utility>

// Letter case ignored (ASCII), as stricmp: keys equal but for case are the same key. For names that
// are not paths (settings, commands); a path's letters are part of its name.
struct NoCaseLess {
    bool operator()(const CStr& a, const CStr& b) const;
};

// Paths as the file system and the repository compare them: byte for byte, so that "a.txt" and
// "A.txt" are two keys.
struct PathLess {
    bool operator()(const CStr& a, const CStr& b) const { return a < b; }
};

// The order of the names in a stored list: without regard to letter case first, as such lists were
// always written, then byte for byte, so that names that differ in letter case alone are two names.
struct ListedNameLess {
    bool operator()(const CStr& a, const CStr& b) const;
};

// The length of the start of a URL that ignores letter case: "scheme://host" (up to the "/" after
// the host, or the whole text); 0 for a text without "://", such as a path.
size_t UrlFoldedPrefix(const CStr& url);

// Whether text holds prefix from position at on, the letter case of prefix's scheme and host aside.
bool HoldsUrlAt(const CStr& text, size_t at, const CStr& prefix);

// Repository URLs: the scheme and the host ignore letter case, the path after them does not.
struct UrlLess {
    bool operator()(const CStr& a, const CStr& b) const;
};

// The leading decimal numbers of both texts compared as unsigned 32-bit values (a text without one
// counts as 0; a negative number sorts after every positive one): revision numbers.
struct NumericLess {
    bool operator()(const CStr& a, const CStr& b) const;
};

inline const CStr& KeyOf(const CStr& key) {
    return key;
}
template <class Value> const CStr& KeyOf(const std::pair<const CStr, Value>& entry) {
    return entry.first;
}

// The entry of names (an exactly ordered set, or a map with such keys) spelt as name; when there
// is none, the only one that differs from name in letter case alone. end() when there is neither,
// or when two or more differ in letter case alone: then no spelling is the one meant.
template <class Names> typename Names::const_iterator FindLetterCase(const Names& names, const CStr& name) {
    auto exact = names.find(name);
    if (exact != names.end())
        return exact;
    auto found = names.end();
    const NoCaseLess less;
    for (auto it = names.begin(); it != names.end(); ++it) {
        const CStr& key = KeyOf(*it);
        if (less(key, name) || less(name, key))
            continue;
        if (found != names.end())
            return names.end();
        found = it;
    }
    return found;
}
