// Repository URLs, module roots and the known lists.
#include "provider/core/orbel_cvs.h"
#include "provider/core/pending/pending.h"

bool COrbelCvs::SplitKnownRoot(CStr&, CStr&) {
    return NotAvailableYet("SplitKnownRoot");
}

bool COrbelCvs::GetUrlOfPath(const char*, CStr&) {
    return NotAvailableYet("GetUrlOfPath");
}

bool COrbelCvs::GetOptionList(const char*, CStrList&) {
    return NotAvailableYet("GetOptionList");
}

bool COrbelCvs::SetOptionList(const char*, const CStrList&) {
    return NotAvailableYet("SetOptionList");
}

bool COrbelCvs::GetClientVersion(CStr&) {
    return NotAvailableYet("GetClientVersion");
}

bool COrbelCvs::GetRepositoryRoot(const char*, CStr&) {
    return NotAvailableYet("GetRepositoryRoot");
}

bool COrbelCvs::FindModuleRoot(const CStr&, const CStr&, CStr&, CStr&) {
    return NotAvailableYet("FindModuleRoot");
}

bool COrbelCvs::GetUrlAndRoot(const char*, CStr&, CStr&) {
    return NotAvailableYet("GetUrlAndRoot");
}

// Adding to the module cache reports nothing, so there is nothing to refuse either.

void COrbelCvs::AddKnownModule(const CStr&) {}
