// Names of parameterized test cases, as a person reads them in a test list.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// A case name made of the text the case is about: letters and digits stay, every run of other
// characters is spelt out in words ("C:\dir" -> "C_ColonBackslash_dir", "-1" -> "Minus_1"), and the
// empty text is "Empty". The result holds only [A-Za-z0-9_], as test names must.
std::string CaseName(std::string_view text);

} // namespace testsupport
