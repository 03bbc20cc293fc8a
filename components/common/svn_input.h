// Checks and canonical forms of what callers hand to the components: texts, local paths, URLs
// and revisions. Every check throws components::Failure (E_INVALIDARG) with a text that names
// the argument and says what is wrong, so bad input never reaches libsvn (whose canonical-form
// assertions would otherwise end the process).
#pragma once

#include "platform/com/com.h"
#include "platform/win/utf8.h"

#include <apr_pools.h>
#include <svn_opt.h>

#include <string>
#include <string_view>

namespace components {

// The text of a BSTR (null is empty). `what` names the argument in messages.
std::string TextArg(BSTR text);
// A text that must not be empty and must be valid UTF-8.
std::string RequiredText(BSTR text, std::string_view what);
// A text that may be empty but must be valid UTF-8.
std::string OptionalText(BSTR text, std::string_view what);

// The check of every text handed in is the platform's.
using win::IsValidUtf8;

// Whether a text is written as a URL ("scheme://...").
bool LooksLikeUrl(std::string_view text);

// A text in double quotes for an error message; a password inside a URL
// ("svn://user:secret@host/...") shows as "***".
std::string QuotedForMessage(std::string_view text);

// A local path in libsvn's canonical form: "\" becomes "/"; it must be absolute, hold no
// ".." segment and not end in an administrative folder's name.
const char* CanonicalPath(const std::string& path, std::string_view what, apr_pool_t* pool);
// A URL in libsvn's canonical form: it needs its scheme; characters a URL cannot hold (a blank)
// are percent-encoded; no ".." segment; no password inside it.
const char* CanonicalUrl(const std::string& url, std::string_view what, apr_pool_t* pool);
// Either of the two, by the look of the text.
const char* CanonicalTarget(const std::string& target, std::string_view what, apr_pool_t* pool);

// A revision text: empty (unspecified), a number, HEAD, BASE, COMMITTED, PREV, WORKING or {date}.
svn_opt_revision_t ParseRevision(const std::string& text, std::string_view what, apr_pool_t* pool);
inline bool IsUnspecified(const svn_opt_revision_t& r) {
    return r.kind == svn_opt_revision_unspecified;
}

// Line ends made LF: CR LF and lone CR become LF (log messages, lock comments).
std::string LfLineEnds(std::string_view text);

} // namespace components
