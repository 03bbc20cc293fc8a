// Operations of the Subversion session and status part.
#include "provider/core/orbel_cvs.h"
#include "provider/core/pending/pending.h"

// The CStr pointer is not dereferenced, so a null one does no harm here.
bool COrbelCvs::ResolveModuleUrl(const char*, CStr*) {
    return NotAvailableYet("ResolveModuleUrl");
}

bool COrbelCvs::GetFolder(const char*, bool) {
    return NotAvailableYet("GetFolder");
}

bool COrbelCvs::PrepareWorkingCopy(const char*, const char*) {
    return NotAvailableYet("PrepareWorkingCopy");
}

bool COrbelCvs::PopulateList(const char*, CStrList&, bool, bool) {
    return NotAvailableYet("PopulateList");
}

bool COrbelCvs::FetchFileList(const char*, ListingEntry&) {
    return NotAvailableYet("FetchFileList");
}

// A void method has no false to return, so it throws; otherwise the caller would carry on with a
// path that was left unchanged.
void COrbelCvs::CanonicalizePath(CStr&, int) {
    ThrowNotAvailableYet("CanonicalizePath");
}

bool COrbelCvs::QueryInfo(const char*, LONG*, bool) {
    return NotAvailableYet("QueryInfo");
}

bool COrbelCvs::DirQueryInfo(const char*, LONG*) {
    return NotAvailableYet("DirQueryInfo");
}

// Neither the text nor the two LONG values are written, so a loop that fetches events has to stop
// on false.
bool COrbelCvs::GetNextEvent(CStr&, LONG*, LONG*) {
    return NotAvailableYet("GetNextEvent");
}

bool COrbelCvs::GetTags(const char*, std::vector<TagEntry>&) {
    return NotAvailableYet("GetTags");
}
