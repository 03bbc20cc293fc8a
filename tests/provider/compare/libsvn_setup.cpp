// What libsvn keeps for the whole process, set up once for this test program.
#include "tests/components/libsvn_process.h"
