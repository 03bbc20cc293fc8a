// InfoRecord: what IKwScc::GetInfo copies from one info entry of the client component. The File
// info page and the repository binding read the URL, the repository root, the revision, the last
// changed revision and the lock; the other fields are kept as the client gives them.
#pragma once

#include "provider/core/cstr.h"

#include <cstdint>

struct InfoRecord {
    CStr Text46;          // the working copy's root folder (empty for a URL)
    CStr Url;             // the URL of the path
    int32_t Revision = 0; // the item's revision (a working item's base revision)
    CStr RepositoryRoot;  // the repository's root URL
    CStr Text12;          // the repository's UUID
    int32_t Version = 0;  // the last changed revision
    int64_t Value36 = 0;  // the size of a file in the repository, -1 when unknown
    CStr Text14;          // the path or URL the entry describes
    CStr LockText;        // the lock's one-line text; left as it was when there is no lock
    bool Flag34 = false;  // whether the entry describes a working-copy item
    CStr Text16;          // the last change's author
    int32_t Number32 = 0; // the revision copied from
    int64_t Value38 = 0;  // the last change's time, microseconds since 1970 (UTC)
    int64_t Value40 = 0;  // the working file's recorded time, microseconds since 1970 (UTC)
    CStr Text18;          // the last change's date
    CStr Text20;          // the schedule of a working item ("normal", "add", "delete", "replace")
    CStr Text22;          // the URL copied from
    CStr Text24;          // the checksum
    CStr Text26;          // the change list
};
