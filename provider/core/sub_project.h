// Text rules of the project binding exports.
#pragma once

#include "provider/core/cstr.h"

// Whether the project path already names the sub-project: it ends with name as its last whole
// path part ("App/Lib" with "Lib", not "App/MyLib"), "/" or "\" separating parts.
bool EndsWithSubProject(const CStr& parentPath, const CStr& name);

// The text before the last "/" of a project path written with either separator; a path without
// one is its own parent.
CStr ParentProjectPath(const char* projectPath);
