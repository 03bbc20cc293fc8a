// The URL form the provider keeps repository addresses in, made from whatever the user or the
// environment typed: a URL with any separators after its scheme, or a local path.
#pragma once

#include "provider/core/cstr.h"

// The address without the white space around it, its scheme ("file", "http", "https", "svn",
// "svn+ssh", in any letter case, kept as written) followed by "://", and the rest with "/"
// separators. Anything else is a local path and becomes a file URL. Blanks after the last name's
// last character belong to that name and stay, except after a local path that exists on disk
// without them and not with them. A local path that exists gets the letter case it has on disk. A
// file URL always names an absolute path ("file:///..."): its first segment is never a host, but
// "file://localhost/..." names the same path as "file:///...". caseFromDisk false leaves the
// letters as given: a URL the client made names repository folders, not files on this disk.
CStr NormalizeRepositoryUrl(const char* address, bool caseFromDisk = true);
