// Operations of the source-control operations part.
#include "provider/core/orbel_cvs.h"
#include "provider/core/pending/pending.h"

bool COrbelCvs::CreateModule(const char*, const char*) {
    return NotAvailableYet("CreateModule");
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

bool COrbelCvs::SetRepositoryProperties(const char*, const CStrList&, const CStrList&, const char*) {
    return NotAvailableYet("SetRepositoryProperties");
}

bool COrbelCvs::CopyFiles(const char*, const char*, const char*, const char*) {
    return NotAvailableYet("CopyFiles");
}

bool COrbelCvs::SwitchFiles(const CStrList&, const CStr&, const CStr&, const CStr&, bool) {
    return NotAvailableYet("Switch");
}

bool COrbelCvs::MergeFiles(const CStrList&, const CStr&, const CStr&, const CStr&, const CStr&, const CStr&,
                           bool, bool, bool) {
    return NotAvailableYet("Merge");
}

bool COrbelCvs::MakeTagOrBranch(const CStr&, const CStr&, const CStr&, const CStr&, bool, const CStr&,
                                const CStr&, bool) {
    return NotAvailableYet("Making a tag or branch");
}
