// Where a folder's check-out list "zarnik.halvyn" lives. Kept free of the provider's types so that
// the read-only flag monitor computes the same place with the same code.
//
// Today's working copies keep one administrative folder at their root, so the lists of all their
// folders live there: the root's own list is <root>/<admin>/zarnik.halvyn, the list of a folder F
// below the root is <root>/<admin>/zarnik.halvyn.d/<F relative to the root>/zarnik.halvyn.
#pragma once

#include <string>
#include <string_view>

inline constexpr const char* CheckoutListName = "zarnik.halvyn";
inline constexpr const char* CheckoutListTreeName = "zarnik.halvyn.d";

// The list file of `folder` in the working copy whose root is `wcRoot` (both absolute, "\" taken
// as "/", trailing separators ignored), with the administrative folder named `adminDir`. Empty
// when either path is not absolute, when the folder does not lie in the root (compared segment by
// segment, letter case exact), or when a segment of either is "." or "..", so a list can never
// land outside the administrative folder.
std::string CheckoutListPathOf(std::string_view wcRoot, std::string_view folder, std::string_view adminDir);
