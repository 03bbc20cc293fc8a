/*
 * Compares and cuts project paths at their separators, accepting both kinds of slash.
 */
#include "provider/core/sub_project.h"

bool EndsWithSubProject(const CStr& parentPath, const CStr& name) {
    if (name.IsEmpty() || parentPath.size() < name.size())
        return false;
    size_t start = parentPath.size() - name.size();
    if (parentPath.compare(start, name.size(), name) != 0)
        return false;
    // The match must begin a path component: "a/lib" ends with "lib", "a/mylib" does not.
    return start == 0 || parentPath[start - 1] == '/' || parentPath[start - 1] == '\\';
}

// "a\b\c" gives "a/b"; a path without a separator comes back whole.
CStr ParentProjectPath(const char* projectPath) {
    CStr path(projectPath);
    path.Replace('\\', '/');
    int last = path.ReverseFind('/');
    return last < 0 ? path : path.Left(last);
}
