/*
 * Filters links by scheme and starts xdg-open for those that pass. OpenLink checks before it
 * creates any process, so a refused link has no effect beyond the last error.
 */
#include "platform/win/shell.h"

#include "platform/win/error.h"
#include "platform/win/handle.h"
#include "platform/win/process.h"

#include <cctype>

namespace win {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

} // namespace

bool IsOpenableLink(std::string_view url) {
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (StartsWithNoCase(url, scheme))
            return url.size() > scheme.size() && url[scheme.size()] != '/';
    }
    if (StartsWithNoCase(url, "mailto:"))
        return url.size() > 7;
    return false;
}

BOOL OpenLink(const std::string& url) {
    if (!IsOpenableLink(url)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    ProcessOptions options;
    options.output = StdStream::Null;
    options.error = StdStream::Null;
    HANDLE process = StartProcess({"xdg-open", url}, options);
    if (!process)
        return FALSE;
    // Not waited for: xdg-open may run the browser itself; the library reaps it.
    CloseHandle(process);
    // TRUE means only that the process started, not that the link opened.
    return TRUE;
}

} // namespace win
