// Operations of the compare, merge and history part.
#include "provider/core/orbel_cvs.h"
#include "provider/core/pending/pending.h"

// The parameters are unnamed because nothing reads them; the quoted name goes into the message as
// it stands.
bool COrbelCvs::CompareFiles(const char*, const char*, const char*, int, const char*, const char*,
                             const char*) {
    return NotAvailableYet("CompareFiles");
}

bool COrbelCvs::ResolveConflict(const char*, bool) {
    return NotAvailableYet("ResolveConflict");
}

bool COrbelCvs::ViewFile(const char*, int) {
    return NotAvailableYet("ViewFile");
}

// The bool behind the last pointer is not written, so false carries no answer about a difference.
bool COrbelCvs::QuickDiff(const char*, const char*, bool*) {
    return NotAvailableYet("QuickDiff");
}
