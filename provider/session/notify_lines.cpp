/*
 * Turns a client notification into a line of output text. NotifyLine picks the label from the
 * action and, for updates, from the content and property states; it takes shownPath as given.
 * ShortenNotifyPath makes a path to show, with root as state that its caller carries from one call
 * to the next.
 */
#include "provider/session/notify_lines.h"

#include "provider/core/filepath.h"
#include "provider/core/translate.h"

CStr ShortenNotifyPath(const CStr& fullPath, CStr& root, bool folderExists) {
    if (!folderExists)
        return fullPath;
    CFilePath split(fullPath);
    CStr folder = split.GetFolder();
    // With root "C:/wc", "C:/wc/src/a.c" shows as "src/a.c". "C:/wc2/a.c" has "2" where the slash
    // must be, so root moves to "C:/wc2" and "a.c" is shown. The size test comes first to keep
    // folder[root.size()] in range.
    if (!root.IsEmpty() &&
        (folder == root || (folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 &&
                            folder[root.size()] == '/')))
        return fullPath.size() > root.size() + 1 ? fullPath.Mid(root.GetLength() + 1) : CStr();
    root = folder;
    return split.GetName();
}

namespace {

const char* LabelOf(LONG action) {
    switch (action) {
    case 0:
    case 16:
        return "Added :";
    case 2:
    case 17:
        return "Deleted :";
    case 3:
        return "Restored :";
    case 4:
        return "Reverted :";
    case 6:
        return "Resolved :";
    case 8:
        return "Erased :";
    case 9:
        return "Received :";
    case 15:
        return "Checked in :";
    case 18:
        return "Replaced :";
    case 21:
        return "Locked :";
    case 22:
        return "Unlocked :";
    default:
        return nullptr;
    }
}

bool IsUnknownOrUnchanged(LONG state) {
    return state == 1 || state == 2;
}

} // namespace

bool NotifyLine(LONG action, LONG kind, LONG contentState, LONG propState, const CStr& shownPath,
                CStr& line) {
    constexpr LONG kUpdate = 10;
    constexpr LONG kFolder = 2;
    constexpr LONG kMerged = 6;
    constexpr LONG kConflicted = 7;
    if (action == kUpdate) {
        // A folder's update is silent for property states 0 to 2, whatever its content state.
        if (kind == kFolder && propState >= 0 && propState <= 2)
            return false;
        if (IsUnknownOrUnchanged(contentState) && IsUnknownOrUnchanged(propState))
            return false;
        const char* label = "Updated";
        // A conflict in either state outranks a merge in the other: content 6 with properties 7
        // gives "Conflicted".
        if (contentState == kConflicted || propState == kConflicted)
            label = "Conflicted";
        else if (contentState == kMerged || propState == kMerged)
            label = "Merged";
        line = CStr(Tr(label)) + " : " + shownPath;
        return true;
    }
    const char* label = LabelOf(action);
    if (label == nullptr)
        return false;
    line = CStr(Tr(label)) + " " + shownPath;
    return true;
}
