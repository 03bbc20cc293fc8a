// Operations of the source-control operations part.
#include "provider/core/orbel_cvs.h"
#include "provider/core/pending/pending.h"

bool COrbelCvs::SplitKnownRoot(CStr&, CStr&) {
    return NotAvailableYet("SplitKnownRoot");
}

bool COrbelCvs::GetUrlOfPath(const char*, CStr&) {
    return NotAvailableYet("GetUrlOfPath");
}

bool COrbelCvs::CreateRepository(const char*) {
    return NotAvailableYet("CreateRepository");
}

bool COrbelCvs::CreateModule(const char*, const char*) {
    return NotAvailableYet("CreateModule");
}

bool COrbelCvs::GetFileStatus(const char*, bool, CStr&) {
    return NotAvailableYet("GetFileStatus");
}

bool COrbelCvs::GetFileHistory(const char*, HistoryMap&, bool, bool, int, const char*) {
    return NotAvailableYet("GetFileHistory");
}

bool COrbelCvs::GetProjectHistory(const char*, ProjectHistoryMap&) {
    return NotAvailableYet("GetProjectHistory");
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

bool COrbelCvs::GetOptionList(const char*, CStrList&) {
    return NotAvailableYet("GetOptionList");
}

bool COrbelCvs::SetOptionList(const char*, const CStrList&) {
    return NotAvailableYet("SetOptionList");
}

bool COrbelCvs::GetClientVersion(CStr&) {
    return NotAvailableYet("GetClientVersion");
}

bool COrbelCvs::GetProperty(const char*, const char*, const char*, const char*, bool, CStr&) {
    return NotAvailableYet("GetProperty");
}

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

bool COrbelCvs::Annotate(const char*, const char*, const char*, CStr&) {
    return NotAvailableYet("Annotate");
}

bool COrbelCvs::GetFileVersion(const char*, const char*, const char*) {
    return NotAvailableYet("GetFileVersion");
}

bool COrbelCvs::RevertFiles(const CStrList&) {
    return NotAvailableYet("RevertFiles");
}

bool COrbelCvs::QueryChanges(const char*, DWORD*) {
    return NotAvailableYet("QueryChanges");
}

bool COrbelCvs::GetRepositoryRoot(const char*, CStr&) {
    return NotAvailableYet("GetRepositoryRoot");
}

bool COrbelCvs::ExportRevision(const char*, const char*, CStr&) {
    return NotAvailableYet("ExportRevision");
}

bool COrbelCvs::SetRepositoryProperties(const char*, const CStrList&, const CStrList&, const char*) {
    return NotAvailableYet("SetRepositoryProperties");
}

bool COrbelCvs::FindModuleRoot(const CStr&, const CStr&, CStr&, CStr&) {
    return NotAvailableYet("FindModuleRoot");
}

bool COrbelCvs::GetModuleProperty(const char*, const char*, CStr&) {
    return NotAvailableYet("GetModuleProperty");
}

bool COrbelCvs::GetUrlAndRoot(const char*, CStr&, CStr&) {
    return NotAvailableYet("GetUrlAndRoot");
}

// Adding to the module cache reports nothing, so there is nothing to refuse either.
void COrbelCvs::AddKnownModule(const CStr&) {}

bool COrbelCvs::CopyFiles(const char*, const char*, const char*, const char*) {
    return NotAvailableYet("CopyFiles");
}
