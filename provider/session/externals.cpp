// svn:externals definitions, read once per burst of calls and looked up for the paths below them,
// and the tag list of a module.
#include "provider/session/externals.h"

#include "provider/core/filepath.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/settings.h"
#include "provider/session/project_record.h"
#include "provider/session/vexor_calls.h"

#include <cstdlib>

// Turns property text into externals definitions and tags, and finds the definition that covers a
// path. A lookup climbs from the path through its ancestors and reads the property of the
// controlled ones with ReadExternals, which answers from the project's open call cache or else
// asks the client through ReadPathProperty. A failed read gives false, while a path that no
// definition covers gives true with an empty propertyFolder, so callers have to test both.
// ProviderLock guards the cache and is left again before the client is asked.
std::vector<CStr> SplitTokens(const CStr& text, const char* delimiters) {
    std::vector<CStr> tokens;
    int position = 0;
    CStr token;
    while (text.Tokenize(token, delimiters, position))
        tokens.push_back(token);
    return tokens;
}

std::vector<ExternalDef> ParseExternals(const CStr& value) {
    CStr text = value;
    // FindExternalDef joins its relative paths with "/", so a definition's folder must use the
    // same separator to match.
    text.Replace('\\', '/');
    std::vector<ExternalDef> defs;
    for (const CStr& line : SplitTokens(text, "\r\n")) {
        std::vector<CStr> t = SplitTokens(line, " \t");
        // Three forms are taken: "lib URL", "lib -r 12 URL" and "lib -r12 URL", the last two both
        // giving revision "12". A line that fits none is skipped and the rest are still read.
        if (t.size() < 2 || t.size() > 4)
            continue;
        ExternalDef def;
        def.Dir = t[0];
        if (t[1] == "-r") {
            if (t.size() != 4)
                continue;
            def.Revision = t[2];
            def.Url = t[3];
        } else if (t[1].GetLength() > 2 && t[1].Left(2) == "-r") {
            // "lib -r12" has a revision but no URL, so it defines nothing.
            if (t.size() < 3)
                continue;
            def.Revision = t[1].Mid(2);
            def.Url = t[2];
        } else {
            def.Url = t[1];
        }
        defs.push_back(std::move(def));
    }
    return defs;
}

// Merges into what tags already holds, with name and kind together as the key, so a tag and a
// non-tag of one name both stay. The higher revision wins, in the place of the older entry:
// "5,rel,A,tag" then "9,rel,B,tag" leaves one entry with revision 9 and URL B. On equal revisions
// the earlier entry stays.
void MergeTagLines(const CStr& value, std::vector<TagEntry>& tags) {
    for (const CStr& line : SplitTokens(value, "\r\n")) {
        std::vector<CStr> t = SplitTokens(line, ",");
        if (t.size() != 4)
            continue;
        TagEntry entry;
        entry.Revision = static_cast<int32_t>(std::strtol(t[0].c_str(), nullptr, 10));
        entry.Name = t[1];
        entry.Url = t[2];
        entry.IsTag = t[3] == "tag";
        bool known = false;
        for (TagEntry& tag : tags) {
            if (tag.Name != entry.Name || tag.IsTag != entry.IsTag)
                continue;
            known = true;
            if (tag.Revision < entry.Revision)
                tag = entry;
        }
        if (!known)
            tags.push_back(std::move(entry));
    }
}

CStrList COrbelCvs::SplitText(const CStr& text, const char* delimiters) {
    return SplitTokens(text, delimiters);
}

bool COrbelCvs::ReadExternals(const char* folder, std::vector<ExternalDef>& defs) {
    defs.clear();
    const CStr key = CFilePath(folder).GetPath();
    const CStr projectUrl = GetProjectUrl();
    {
        CLockHolder hold(ProviderLock);
        if (CSessionCache* cache = FindOpenCallCache(projectUrl)) {
            auto found = cache->ExternalsCache.find(key);
            if (found != cache->ExternalsCache.end()) {
                defs = found->second;
                return true;
            }
        }
    }
    // A failed read is not cached, so the next call asks again; an empty value is cached as an
    // empty list.
    CStr value;
    if (!ReadPathProperty(folder, "svn:externals", "", "", value))
        return false;
    defs = ParseExternals(value);
    CLockHolder hold(ProviderLock);
    // The cache is looked up afresh because the lock was left during the read, and the earlier
    // pointer may no longer hold. With no cache open the definitions are just returned.
    if (CSessionCache* cache = FindOpenCallCache(projectUrl))
        cache->ExternalsCache[key] = defs;
    return true;
}

bool COrbelCvs::FindExternalOf(const char* path, CStr& url, CStr& revision, CStr& spelledPath,
                               CStr& propertyFolder) {
    url.Empty();
    revision.Empty();
    spelledPath.Empty();
    propertyFolder.Empty();
    ExternalDef def;
    CStr rest;
    if (!FindExternalDef(path, def, propertyFolder, rest))
        return false;
    if (propertyFolder.IsEmpty())
        return true;
    // With "lib" defined in /w, the path /w/LIB/a.c has the rest "/a.c": the URL is the
    // definition's plus "/a.c", and spelledPath is /w/lib/a.c, in the definition's letter case.
    url = def.Url + rest;
    revision = def.Revision;
    spelledPath = propertyFolder + "/" + def.Dir + rest;
    return true;
}

namespace {

// IsSubPath with the letters of root's length compared without regard to case.
bool IsSubPathIgnoringCase(const CStr& root, const CStr& path) {
    // The size test comes first so that both substr calls stay in range. IsSubPath then gets the
    // path with root's own spelling in front, which leaves to it the decision where a folder name
    // ends.
    return path.size() >= root.size() && CStr(path.substr(0, root.size())).CompareNoCase(root) == 0 &&
           IsSubPath(root, root + path.substr(root.size()));
}

} // namespace

bool COrbelCvs::FindExternalDef(const char* path, ExternalDef& found, CStr& propertyFolder, CStr& rest) {
    propertyFolder.Empty();
    rest.Empty();
    CFilePath walker(path);
    CStr relative;
    // The search starts at the parent, so a definition on the path itself is not considered. For
    // /w/lib/a.c, relative is "a.c" at /w/lib and "lib/a.c" at /w; names below uncontrolled
    // folders are kept in it too. The nearest folder with a match wins.
    while (!walker.GetName().IsEmpty()) {
        relative = relative.IsEmpty() ? walker.GetName() : walker.GetName() + "/" + relative;
        walker.SetPath(walker.GetFolder().c_str());
        const CStr folder = walker.GetPath();
        if (!IsControlled(folder.c_str()))
            continue;
        std::vector<ExternalDef> defs;
        // Going on past an unreadable folder could return a farther definition where a nearer one
        // applies.
        if (!ReadExternals(folder.c_str(), defs))
            return false;
        const ExternalDef* match = nullptr;
        for (const ExternalDef& def : defs) {
            if (IsSubPath(def.Dir, relative)) {
                match = &def;
                break;
            }
        }
        // A folder spelt in another letter case than the definition's is that definition's only
        // when nothing on disk has the spelling given and no other definition matches it so.
        if (match == nullptr) {
            for (const ExternalDef& def : defs) {
                if (!IsSubPathIgnoringCase(def.Dir, relative))
                    continue;
                // A second match makes the spelling ambiguous, so neither is taken and the search
                // goes on in the folder above.
                if (match != nullptr) {
                    match = nullptr;
                    break;
                }
                match = &def;
            }
            if (match != nullptr && CFilePath(folder + "/" + relative.Left(match->Dir.GetLength())).Exists())
                match = nullptr;
        }
        if (match != nullptr) {
            // Copied, because match points into defs, which ends with this round of the loop.
            found = *match;
            propertyFolder = folder;
            rest = relative.Mid(match->Dir.GetLength());
            return true;
        }
    }
    return true;
}

bool ExternalsRevisionsKept() {
    CStr check;
    ReadSetting("/SVN/CHECKEXTREV", check);
    return check == "1";
}

// False covers a setting that is off, a failed read, a path outside externals and a definition
// without a revision; revision is then left as it was.
bool COrbelCvs::GetExternalsRevision(const char* path, CStr& revision) {
    if (!ExternalsRevisionsKept())
        return false;
    CStr url, pinned, spelled, propertyFolder;
    if (!FindExternalOf(path, url, pinned, spelled, propertyFolder) || pinned.IsEmpty())
        return false;
    revision = pinned;
    return true;
}

bool COrbelCvs::GetTags(const char* url, std::vector<TagEntry>& tags) {
    tags.clear();
    CStr value;
    if (!ReadPathProperty(url, "subclipse:tags", "", "HEAD", value))
        return false;
    MergeTagLines(value, tags);
    return true;
}

bool COrbelCvs::ReadPathProperty(const char* path, const char* name, const char* revision,
                                 const char* pegRevision, CStr& value) {
    try {
        IVexorClientPtr client(Client);
        // A missing client is raised as a COM error, so it ends in the handler below like a failed
        // call, with the last error text set and value untouched.
        if (!client)
            com::_com_issue_error(E_POINTER);
        BSTR raw = nullptr;
        CheckVexor(client->PropGet(ToBstr(path), ToBstr(name), ToBstr(revision), ToBstr(pegRevision),
                                   VARIANT_FALSE, &raw));
        // Takes over the string without copying it, so it is freed when the block ends.
        com::_bstr_t held(raw, false);
        value = FromBstr(raw);
        return true;
    } catch (const com::_com_error& error) {
        SetLastErrorText(VexorErrorText(error));
        return false;
    }
}
