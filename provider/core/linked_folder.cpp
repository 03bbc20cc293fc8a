#include "provider/core/linked_folder.h"

bool IsFolderOrLinkIntoWorkingCopy(IKwScc& session, const CFilePath& path) {
    if (!path.Exists())
        return false;
    if (path.IsFolder())
        return true;
    // Only a link to a folder is asked of the working copy: whether libsvn takes it for that folder.
    return path.IsLinkToFolder() && session.IsControlled(path.GetPath().c_str());
}
