/* The C side of the header test: the header must compile as plain C11 and give C the same layout. */
#include "scc_layout.h"

_Static_assert(sizeof(LONG) == 4 && sizeof(BOOL) == 4, "LONG and BOOL are 32-bit as on Windows");
_Static_assert(sizeof(QueryInfoExRecord) == QUERYINFOEX_RECORD_SIZE, "the record size is an interface");

size_t SccLayoutSeenByC(long long* values, size_t capacity) {
    size_t n = 0;
#define SCC_LAYOUT_STORE(expr)                                                                               \
    if (n < capacity)                                                                                        \
        values[n] = (long long)(expr);                                                                       \
    ++n;
    SCC_LAYOUT_ITEMS(SCC_LAYOUT_STORE)
#undef SCC_LAYOUT_STORE
    return n;
}
