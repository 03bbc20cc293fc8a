// Orderings of the provider's maps and sets.
#pragma once

#include "provider/core/cstr.h"

// Letter case ignored (ASCII), as stricmp: keys equal but for case are the same key.
struct NoCaseLess {
    bool operator()(const CStr& a, const CStr& b) const;
};

// The leading decimal numbers of both texts compared as unsigned 32-bit values (a text without one
// counts as 0; a negative number sorts after every positive one): revision numbers.
struct NumericLess {
    bool operator()(const CStr& a, const CStr& b) const;
};
