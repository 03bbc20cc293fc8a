/*
 * Matches the environment's name against known ones, to set process-wide flags and to pick the
 * capability bits. The two functions are independent: CapabilitiesForCaller reads none of the
 * flags.
 */
#include "provider/core/caller_flags.h"

#include "provider/core/cstr.h"
#include "provider/core/process_state.h"

namespace {

constexpr uint32_t kCapabilitiesVisualCpp = 0x5240F3FFu;
constexpr uint32_t kCapabilitiesOthers = 0xFFEFF3FFu;

} // namespace

void SetCallerFlags(const char* callerName) {
    CallerIsVisualBasic = 0;
    CallerIsPlsqlDev = 0;
    PlsqlDevListRules = 0;
    CallerIsAccess = 0;
    CallerIsPowerBuilder = 0;

    const CStr name(callerName);
    if (name.CompareNoCase("PowerBuilder") == 0) {
        CallerIsPowerBuilder = 1;
    } else if (name.CompareNoCase("Microsoft Visual Basic") == 0) {
        CallerIsVisualBasic = 1;
    } else if (name.CompareNoCase("Microsoft Access") == 0) {
        CallerIsAccess = 1;
        // Access counts as Visual Basic too, so code that tests only CallerIsVisualBasic also
        // covers it.
        CallerIsVisualBasic = 1;
    } else {
        if (name.CompareNoCase("plsqldev") == 0) {
            CallerIsPlsqlDev = 1;
            PlsqlDevListRules = 1;
        }
        if (name.CompareNoCase("slickedit") == 0 || name.CompareNoCase("National Instruments LabVIEW") == 0)
            CallerIsSlickEditOrLabView = 1;
    }
    // Stands outside the chain above and is tested for every name; its flag is not among those
    // cleared at the top, so it outlasts a later call with another name.
    if (name.CompareNoCase("VssProvider") == 0)
        CallerIsVssProvider = 1;
}

LONG CapabilitiesForCaller(const char* callerName) {
    const CStr name(callerName);
    bool visualCpp =
        name.Compare("Microsoft Visual C++") == 0 || name.Compare("Microsoft eMbedded Visual C++") == 0;
    return static_cast<LONG>(visualCpp ? kCapabilitiesVisualCpp : kCapabilitiesOthers);
}
