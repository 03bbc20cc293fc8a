// What libsvn keeps for the whole process (its temporary folder, its repository cache), set up
// once for this test program.
#include "tests/support/components/libsvn_process.h"
