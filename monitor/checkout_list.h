// The check-out list "zarnik.halvyn" that the provider keeps for the files checked out through
// the development environment: where it lives, and the one change the monitor makes to it.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace tillet {

// The list of `folder` in the working copy whose root is `wcRoot` (both absolute, "\" taken as
// "/", trailing separators ignored), whose administrative folder is named `adminDir`: the root's
// own list is <root>/<admin>/zarnik.halvyn, that of a folder F below it
// <root>/<admin>/zarnik.halvyn.d/<F relative to the root>/zarnik.halvyn. Empty when either path
// is not absolute, the folder does not lie in the root (segment by segment, letter case exact), a
// segment is "." or "..", or the administrative name is not a plain name.
std::string CheckoutListPath(std::string_view wcRoot, std::string_view folder, std::string_view adminDir);

// The names the list file holds, one a line; none when it cannot be read. Read without the lock:
// a writer replaces the file whole.
std::set<std::string> CheckoutListNames(const std::string& listPath);

// Removes the line that is exactly `name` and the line end after it from the list file, under the
// list's advisory lock, replacing the file whole. False when the name was not there or the file
// could not be read, locked or written; the file is then as it was.
bool RemoveFromCheckoutList(const std::string& listPath, const std::string& name);

} // namespace tillet
