/*
 * Builds and splits the "|"-separated project path, and copies texts into fixed buffers of the
 * environment.
 */
#include "provider/core/aux_proj_path.h"

#include <algorithm>
#include <cstring>

// Entries already in parts stay unless the text names their key. For "repo|user:ann|rev:7" the map
// receives AuxProj "repo", user "ann" and rev "7"; a value keeps any later ":" it holds.
void ParseAuxProjPath(const CStr& text, std::map<CStr, CStr>& parts) {
    size_t start = 0;
    bool first = true;
    while (true) {
        size_t end = text.find('|', start);
        CStr part(text.substr(start, end == CStr::npos ? CStr::npos : end - start));
        if (first) {
            parts[CStr(kAuxProjKey)] = part;
            first = false;
        } else {
            size_t colon = part.find(':');
            if (colon != CStr::npos && colon > 0)
                parts[CStr(part.substr(0, colon))] = CStr(part.substr(colon + 1));
        }
        if (end == CStr::npos)
            break;
        start = end + 1;
    }
}

CStr AuxProjPart(const std::map<CStr, CStr>& parts, const char* key) {
    auto found = parts.find(CStr(key));
    return found != parts.end() ? found->second : CStr();
}

// A null revision leaves the "|rev:" part out, while a pointer to an empty text still writes it.
CStr MakeAuxProjPath(const CStr& url, const CStr& user, const CStr* revision) {
    CStr path = url + "|user:" + user;
    if (revision != nullptr)
        path += "|rev:" + *revision;
    return path;
}

void CopyToEnvBuffer(LPSTR buffer, size_t size, const CStr& text) {
    if (buffer == nullptr || size == 0)
        return;
    // One byte is kept for the zero: with a size of 8, a text of 10 characters is cut to 7.
    size_t length = std::min(text.size(), size - 1);
    std::memmove(buffer, text.c_str(), length);
    buffer[length] = '\0';
}
