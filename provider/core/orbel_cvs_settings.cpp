// The session's settings and session values.
#include "provider/core/orbel_cvs.h"

#include "provider/core/process_state.h"
#include "provider/core/session_value.h"
#include "provider/core/session_values_lookup.h"
#include "provider/core/settings.h"

bool COrbelCvs::GetOption(const char* path, CStr& value) {
    return ReadSetting(path, value);
}

bool COrbelCvs::SetOption(const char* path, const CStr& value) {
    return WriteSetting(path, value);
}

bool COrbelCvs::GetSessionValue(const char* name, CSessionValue& value) {
    if (name == nullptr)
        return false;
    CStr url = GetProjectUrl();
    // The lock is held from the lookup until the value is copied out, because the map pointer is
    // in use all that time. A missing map or name gives false and leaves value as it was.
    CLockHolder hold(ProviderLock);
    SessionValueMap* values = FindOpenCallSessionValues(url);
    if (values == nullptr)
        return false;
    auto found = values->find(CStr(name));
    if (found == values->end())
        return false;
    value = found->second;
    return true;
}

bool COrbelCvs::SetSessionValue(const char* name, const CSessionValue& value) {
    // A null name is ignored but still answered with true, whereas GetSessionValue answers false.
    if (name == nullptr)
        return true;
    CStr url = GetProjectUrl();
    CLockHolder hold(ProviderLock);
    // With no map for this URL the value is dropped and the result is still true, so true does not
    // prove that it was stored.
    if (SessionValueMap* values = FindOpenCallSessionValues(url))
        (*values)[CStr(name)] = value;
    return true;
}
