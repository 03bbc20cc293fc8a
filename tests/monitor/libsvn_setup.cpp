// What libsvn keeps for the whole process, set up once for this test program.
#include "tests/support/components/libsvn_process.h"
