/*
 * Tells whether the class registry knows the client, string list, repository admin and logon
 * classes, stopping at the first absent one.
 */
#include "components/components.h"

#include "components/dallow/dallow.h"
#include "components/logon/logon.h"
#include "components/vexor/vexor.h"

namespace components {

bool Registered() {
    return com::IsClassRegistered(CLSID_VexorClient) && com::IsClassRegistered(CLSID_VexorStringList) &&
           com::IsClassRegistered(CLSID_DallowAdmin) && com::IsClassRegistered(CLSID_VexorLogon);
}

} // namespace components
