/*
 * Counts the objects alive per thread, so nested ones keep Running true until the outermost ends.
 */
#include "provider/session/putting_back.h"

namespace {
thread_local int Depth = 0;
}

PuttingBack::PuttingBack() {
    ++Depth;
}

PuttingBack::~PuttingBack() {
    --Depth;
}

bool PuttingBack::Running() {
    return Depth > 0;
}
