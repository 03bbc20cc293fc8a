// Operations of the source-control operations part.
#include "provider/core/orbel_cvs.h"
#include "provider/core/pending/pending.h"

bool COrbelCvs::CreateModule(const char*, const char*) {
    return NotAvailableYet("CreateModule");
}

bool COrbelCvs::Add(const CStrList&, const std::vector<LONG>&, const char*, void*) {
    return NotAvailableYet("Add");
}

bool COrbelCvs::Checkout(const CStrList&, const char*) {
    return NotAvailableYet("Checkout");
}

bool COrbelCvs::Commit(const CStrList&, const char*, bool, bool) {
    return NotAvailableYet("Commit");
}

bool COrbelCvs::Checkin(const CStrList&, const char*, bool, bool) {
    return NotAvailableYet("Checkin");
}

bool COrbelCvs::Uncheckout(const CStrList&) {
    return NotAvailableYet("Uncheckout");
}

bool COrbelCvs::Get(const CStrList&, const CAdvancedGetOptions*) {
    return NotAvailableYet("Get");
}

bool COrbelCvs::Remove(const CStrList&, const char*, bool) {
    return NotAvailableYet("Remove");
}

bool COrbelCvs::RemoveDir(const CStrList&, const char*) {
    return NotAvailableYet("RemoveDir");
}

bool COrbelCvs::Rename(const char*, const char*) {
    return NotAvailableYet("Rename");
}

bool COrbelCvs::RevertFiles(const CStrList&) {
    return NotAvailableYet("RevertFiles");
}

bool COrbelCvs::SetRepositoryProperties(const char*, const CStrList&, const CStrList&, const char*) {
    return NotAvailableYet("SetRepositoryProperties");
}

bool COrbelCvs::CopyFiles(const char*, const char*, const char*, const char*) {
    return NotAvailableYet("CopyFiles");
}
