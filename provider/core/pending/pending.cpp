/*
 * Stores a translated message naming the operation as the last error, then returns false or throws
 * FrameFailure, for which HandleFailures can show that text.
 */
#include "provider/core/pending/pending.h"

#include "provider/core/cstr.h"
#include "provider/core/process_state.h"
#include "provider/core/scc_frame.h"
#include "provider/core/translate.h"

bool NotAvailableYet(const char* operation) {
    CStr text;
    text.Format(Tr("%s is not available yet."), operation);
    SetLastErrorText(text);
    return false;
}

void ThrowNotAvailableYet(const char* operation) {
    NotAvailableYet(operation);
    throw FrameFailure{};
}
