#include "components/common/svn_input.h"

#include "components/common/svn_error.h"

#include <apr_strings.h>
#include <svn_dirent_uri.h>
#include <svn_path.h>
#include <svn_wc.h>

#include <cctype>

namespace components {

namespace {

std::string Quoted(std::string_view text) {
    return QuotedForMessage(text);
}

[[noreturn]] void Bad(std::string_view what, const std::string& text) {
    Fail(E_INVALIDARG, std::string(what) + ": " + text);
}

// True when a "/"-separated text holds the segment "..".
bool HasDotDot(std::string_view text) {
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (text.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

std::string TextArg(BSTR text) {
    return com::StringFromBstr(text);
}

std::string RequiredText(BSTR text, std::string_view what) {
    std::string value = TextArg(text);
    if (value.empty())
        Bad(what, "an empty text was given where a value is needed");
    if (!IsValidUtf8(value))
        Bad(what, "the text is not valid UTF-8");
    if (value.find('\0') != std::string::npos)
        Bad(what, "the text holds a NUL character");
    return value;
}

std::string OptionalText(BSTR text, std::string_view what) {
    std::string value = TextArg(text);
    if (!IsValidUtf8(value))
        Bad(what, "the text is not valid UTF-8");
    return value;
}

bool LooksLikeUrl(std::string_view text) {
    std::size_t colon = text.find("://");
    if (colon == std::string_view::npos || colon == 0)
        return false;
    for (std::size_t i = 0; i < colon; ++i) {
        char c = text[i];
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'))
            return false;
    }
    return std::isalpha(static_cast<unsigned char>(text[0])) != 0;
}

std::string QuotedForMessage(std::string_view text) {
    std::string shown(text);
    std::size_t scheme = shown.find("://");
    if (scheme != std::string::npos && LooksLikeUrl(shown)) {
        std::size_t hostStart = scheme + 3;
        std::size_t end = shown.find_first_of("/\\", hostStart);
        std::string_view authority = std::string_view(shown).substr(
            hostStart, end == std::string::npos ? std::string::npos : end - hostStart);
        std::size_t at = authority.rfind('@');
        std::size_t colon = at == std::string_view::npos ? std::string_view::npos : authority.find(':');
        if (colon != std::string_view::npos && colon < at)
            shown.replace(hostStart + colon + 1, at - colon - 1, "***");
    }
    return "\"" + shown + "\"";
}

const char* CanonicalPath(const std::string& path, std::string_view what, apr_pool_t* pool) {
    if (path.empty())
        Bad(what, "no path was given");
    if (path.find('\0') != std::string::npos || !IsValidUtf8(path))
        Bad(what, "the path " + Quoted(path) + " is not valid UTF-8 text");
    if (LooksLikeUrl(path))
        Bad(what, Quoted(path) + " is a URL where a local path is needed");
    std::string p = path;
    for (char& c : p)
        if (c == '\\')
            c = '/';
    if (p.front() != '/')
        Bad(what, "the path " + Quoted(path) + " is relative; an absolute path is needed");
    if (HasDotDot(p))
        Bad(what, "the path " + Quoted(path) + " holds a \"..\" segment");
    const char* canonical = nullptr;
    if (svn_error_t* err = svn_dirent_canonicalize_safe(&canonical, nullptr, p.c_str(), pool, pool)) {
        svn_error_clear(err);
        Bad(what, "the path " + Quoted(path) + " cannot be made canonical");
    }
    // As the svn program refuses them: libsvn would take the administrative folder itself for an
    // unversioned item, and a forced delete would remove it with the whole working copy's records.
    if (svn_wc_is_adm_dir(svn_dirent_basename(canonical, pool), pool))
        Bad(what, "the path " + Quoted(path) + " ends in the reserved name of an administrative folder");
    return canonical;
}

const char* CanonicalUrl(const std::string& url, std::string_view what, apr_pool_t* pool) {
    if (url.empty())
        Bad(what, "no URL was given");
    if (url.find('\0') != std::string::npos || !IsValidUtf8(url))
        Bad(what, "the URL " + Quoted(url) + " is not valid UTF-8 text");
    std::string u = url;
    for (char& c : u)
        if (c == '\\')
            c = '/';
    if (!LooksLikeUrl(u))
        Bad(what,
            Quoted(url) + " is not a URL (a URL begins with a scheme such as svn://, file:// or https://)");
    std::size_t hostStart = u.find("://") + 3;
    std::size_t pathStart = u.find('/', hostStart);
    std::string authority =
        u.substr(hostStart, pathStart == std::string::npos ? std::string::npos : pathStart - hostStart);
    if (std::size_t at = authority.rfind('@');
        at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos)
        Bad(what, "the URL " + Quoted(u) +
                      " carries a password; give credentials through the logon "
                      "component instead");
    if (pathStart != std::string::npos && HasDotDot(u.substr(pathStart)))
        Bad(what, "the URL " + Quoted(url) + " holds a \"..\" segment");
    const char* escaped = svn_path_uri_autoescape(u.c_str(), pool);
    const char* canonical = nullptr;
    if (svn_error_t* err = svn_uri_canonicalize_safe(&canonical, nullptr, escaped, pool, pool)) {
        svn_error_clear(err);
        Bad(what, "the URL " + Quoted(url) + " cannot be made canonical");
    }
    if (!svn_path_is_url(canonical))
        Bad(what, Quoted(url) + " is not a URL");
    return canonical;
}

const char* CanonicalTarget(const std::string& target, std::string_view what, apr_pool_t* pool) {
    std::string t = target;
    for (char& c : t)
        if (c == '\\')
            c = '/';
    return LooksLikeUrl(t) ? CanonicalUrl(t, what, pool) : CanonicalPath(t, what, pool);
}

svn_opt_revision_t ParseRevision(const std::string& text, std::string_view what, apr_pool_t* pool) {
    svn_opt_revision_t rev{};
    rev.kind = svn_opt_revision_unspecified;
    std::string t = text;
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front())))
        t.erase(t.begin());
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back())))
        t.pop_back();
    if (t.empty())
        return rev;
    if (!IsValidUtf8(t) || t.find('\0') != std::string::npos)
        Bad(what, "the revision text is not valid UTF-8");
    std::string upper = t;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "WORKING") {
        rev.kind = svn_opt_revision_working;
        return rev;
    }
    svn_opt_revision_t end{};
    end.kind = svn_opt_revision_unspecified;
    bool ok = t.find(':') == std::string::npos || t.front() == '{';
    if (ok)
        ok = svn_opt_parse_revision(&rev, &end, t.c_str(), pool) == 0 &&
             end.kind == svn_opt_revision_unspecified && rev.kind != svn_opt_revision_unspecified;
    if (ok && rev.kind == svn_opt_revision_number && rev.value.number < 0)
        ok = false;
    if (!ok)
        Bad(what, Quoted(text) + " is not a revision (give a number, HEAD, BASE, COMMITTED, PREV, WORKING "
                                 "or a {date})");
    return rev;
}

std::string LfLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace components
