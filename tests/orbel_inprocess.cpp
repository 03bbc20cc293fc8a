// Test programs that use the provider's code in-process put it together before their first test,
// as the library's load hook does for liborbel.so.
#include "provider/provider.h"

namespace {

const bool assembled = (AssembleOrbel(), true);

} // namespace
