// A tag or branch made by a server-side copy and, when asked, recorded in the module folder's
// "subclipse:tags" list, one line per tag or branch.
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/translate.h"
#include "provider/session/info_record.h"
#include "provider/session/putting_back.h"
#include "provider/session/url_text.h"

namespace {

// The list's fields are separated by "," and its lines by line ends, with no quoting: a field
// holding either would break every reader's list.
bool FitsTagList(const CStr& text) {
    return text.find_first_of(",\r\n") == CStr::npos;
}

} // namespace

bool COrbelCvs::MakeTagOrBranch(const CStr& sourceUrl, const CStr& sourceRevision, const CStr& destinationUrl,
                                const CStr& message, bool updateTagsTracking, const CStr& moduleUrl,
                                const CStr& tagName, bool createTag) {
    if (updateTagsTracking && (!FitsTagList(tagName) || !FitsTagList(DecodedUrl(destinationUrl)))) {
        SetLastErrorText(Tr("A tag or branch name for the tag list may not hold a comma or a line break."));
        return false;
    }
    InfoRecord info;
    if (!GetInfo(sourceUrl.c_str(), sourceRevision.c_str(), sourceRevision.c_str(), false, &info))
        return false;
    CStr revision;
    revision.Format("%ld", static_cast<long>(info.Revision));
    if (!CopyFiles(sourceUrl.c_str(), revision.c_str(), destinationUrl.c_str(), message.c_str()))
        return false;
    if (!updateTagsTracking)
        return true;
    // The tag stands: its line in the list goes in whatever the person presses now.
    const PuttingBack finishing;

    Output->WriteStatus(Tr("Updating tag-tracking property"));
    CStr root;
    if (!GetRepositoryRoot(destinationUrl.c_str(), root))
        return false;
    // The path is kept as the server lists its names, the spelling the list's readers show and
    // escape again to reach it.
    const int prefix = RootPrefixLength(destinationUrl, root);
    const CStr relative = DecodedUrl(destinationUrl.Mid(prefix < 0 ? root.GetLength() : prefix));
    CStr value;
    if (!GetProperty(moduleUrl.c_str(), "subclipse:tags", "", "", false, value))
        return false;
    if (!value.IsEmpty() && value.back() != '\n')
        value += "\r\n";
    value += revision + "," + tagName + "," + relative + "," + (createTag ? "tag" : "branch") + "\r\n";
    return SetRepositoryProperties(moduleUrl.c_str(), {CStr("subclipse:tags")}, {value},
                                   "Property updated by Zarnik SVN plugin");
}
