// Text work on repository URLs that needs no client: readable escapes, carrying a URL from one
// base to another, and finding where a URL passes its repository root.
#pragma once

#include "provider/core/cstr.h"

// The URL with its %XX escapes turned into the characters they stand for, except those that
// would read differently once plain ("%", "/" and "\") and the control characters (a zero would
// end the text): they stay escaped, so the text still names the same place when it goes back to
// the client. Blanks and other white space at the very end stay escaped too, as trimming would
// drop them. A "%" without two hex digits stays as it is.
CStr ReadableUrl(const CStr& url);

// The URL with every %XX escape turned into the character it stands for: for comparing two
// spellings of one URL, not for handing back to the client.
CStr DecodedUrl(const CStr& url);

// A decoded repository path ("/trunk/my file.c") escaped again for use inside a URL: every byte
// but letters, digits, "/" and the marks a URL path holds as they are becomes %XX.
CStr EncodedUrlPath(const CStr& path);

// How many leading characters of url name root: root's own length when url begins with it byte
// for byte; otherwise the length of the prefix of url that equals root once escapes are decoded
// and the letter case of scheme and host is ignored (the client gives the root with those in lower case
// and its escapes its own way). The prefix must end url or be followed by "/". -1 when url does
// not lie below root.
int RootPrefixLength(const CStr& url, const CStr& root);
