// CAdvancedGetOptions: what the user chose in the advanced get dialog, a plain value carried from
// the dialog to the get, switch, merge and tag-or-branch operations.
#pragma once

#include "provider/core/cstr.h"

#include <cstdint>
#include <type_traits>

// Made with every field at its default, copied field by field (texts by value), so a copy never
// shares a text with its source.
class CAdvancedGetOptions {
public:
    enum ActionKind : int32_t {
        UpdateToRevision = 0,
        RemoveFromRepository = 1,
        TagOrBranch = 2,
        Switch = 3,
        Merge = 4
    };

    uint8_t Valid = 0; // 1 once the dialog was confirmed
    int32_t Action = UpdateToRevision;
    CStr Revision = "HEAD";
    CStr RepositoryUrl;
    CStr RootModule;
    CStr TagsModule;
    CStr BranchesModule;
    uint8_t CreateTag = 0;
    CStr TagName;
    uint8_t UpdateTagsTracking = 1;
    CStr CurrentModule;
    CStr LogMessage;
    uint8_t AdvancedOptions = 0;
    CStr CopySource;
    CStr CopySourceRevision = "HEAD";
    CStr CopyDestination;
    int32_t SwitchKind = 0; // 0 branch, 1 tag, 2 path typed in
    CStr SwitchTag;
    CStr SwitchPath;
    CStr SwitchRevision = "HEAD";
    uint8_t SwitchFolders = 1;
    int32_t MergeStartKind = 0;
    CStr MergeStartTag;
    CStr MergeStartPath;
    CStr MergeStartRevision = "HEAD";
    uint8_t IgnoreAncestry = 0;
    uint8_t UseStartPathAsEnd = 1;
    int32_t MergeEndKind = 0;
    CStr MergeEndTag;
    CStr MergeEndPath;
    CStr MergeEndRevision = "HEAD";
    uint8_t DryRun = 0;
    uint8_t MergeFolders = 1;
};

static_assert(std::is_copy_assignable_v<CAdvancedGetOptions> &&
              std::is_default_constructible_v<CAdvancedGetOptions>);
