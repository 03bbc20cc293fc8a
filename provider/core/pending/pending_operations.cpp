// Operations of the source-control operations part.
#include "provider/core/orbel_cvs.h"
#include "provider/core/pending/pending.h"

bool COrbelCvs::CreateRepository(const char*) {
    return NotAvailableYet("CreateRepository");
}

// The map is not touched, so entries the caller already had in it remain. An empty map after false
// does not mean that the file has no history.
bool COrbelCvs::GetFileHistory(const char*, HistoryMap&, bool, bool, int, const char*) {
    return NotAvailableYet("GetFileHistory");
}

bool COrbelCvs::GetProjectHistory(const char*, ProjectHistoryMap&) {
    return NotAvailableYet("GetProjectHistory");
}

bool COrbelCvs::Annotate(const char*, const char*, const char*, CStr&) {
    return NotAvailableYet("Annotate");
}

bool COrbelCvs::GetFileVersion(const char*, const char*, const char*) {
    return NotAvailableYet("GetFileVersion");
}

// The CStr is left as it was, so its content means nothing after false.
bool COrbelCvs::ExportRevision(const char*, const char*, CStr&) {
    return NotAvailableYet("ExportRevision");
}
