// Names a person typed (a module, a sub-project, a tag or branch, a switch or merge target), made
// ready to be joined to a repository URL.
#pragma once

#include "provider/core/cstr.h"

// The name, or a "/"-separated path of names, spelt as a part of a URL in the readable spelling
// the provider keeps URLs in: every "%" is a character of the name and becomes "%25", and control
// characters, which no URL holds, become their %XX escapes; everything else stays as typed (the
// client escapes blanks and letters outside ASCII itself). Only the typed part is passed through
// this: a URL it is joined to is escaped already and stays as it is.
CStr UrlPathOfName(const CStr& name);
