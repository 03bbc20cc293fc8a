// The outside components (Vexor, Dallow, logon) register their classes in the COM class
// registry when their shared library is loaded.
//
// May use: platform components/common components/vexor components/dallow components/logon
#pragma once

namespace components {

// True when all three components' classes are registered. Calling it also keeps the
// components' library linked to a program that otherwise names none of its functions (the
// linker drops libraries it sees no use of).
bool Registered();

} // namespace components
