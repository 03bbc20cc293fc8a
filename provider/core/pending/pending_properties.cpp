// Change queries and properties.
#include "provider/core/orbel_cvs.h"
#include "provider/core/pending/pending.h"

// Here false means that the query did not run, not that the file lacks a status; the reason is in
// LastErrorText.
bool COrbelCvs::GetFileStatus(const char*, bool, CStr&) {
    return NotAvailableYet("GetFileStatus");
}

bool COrbelCvs::GetProperty(const char*, const char*, const char*, const char*, bool, CStr&) {
    return NotAvailableYet("GetProperty");
}

// Nothing is changed before false comes back, so a caller has nothing to undo.
bool COrbelCvs::SetProperty(const char*, const char*, const char*, bool) {
    return NotAvailableYet("SetProperty");
}

bool COrbelCvs::DeleteProperty(const char*, const char*, bool) {
    return NotAvailableYet("DeleteProperty");
}

bool COrbelCvs::GetProperties(const char*, PropertyMap&) {
    return NotAvailableYet("GetProperties");
}

bool COrbelCvs::SetRevisionProperty(const char*, const char*, const char*, const char*, bool) {
    return NotAvailableYet("SetRevisionProperty");
}

bool COrbelCvs::GetRevisionProperty(const char*, const char*, const char*, CStr&) {
    return NotAvailableYet("GetRevisionProperty");
}

// The DWORD is not written; a caller that reads it after false sees whatever it held before the
// call.
bool COrbelCvs::QueryChanges(const char*, DWORD*) {
    return NotAvailableYet("QueryChanges");
}

// False does not tell an unset property apart from this failure; only LastErrorText does.
bool COrbelCvs::GetModuleProperty(const char*, const char*, CStr&) {
    return NotAvailableYet("GetModuleProperty");
}
