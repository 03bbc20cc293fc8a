// COrbelCvs::CollectFiles: the paths below a local folder, from the disk alone.
#include "platform/win/find.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"

#include <cstring>

bool COrbelCvs::CollectFiles(const char* folder, std::set<CStr>& paths, bool recursive) {
    CStr base(folder);
    base.Replace('\\', '/');
    WIN32_FIND_DATAA data{};
    win::ScopedFind find(win::FindFirstFileA((base + "/*.*").c_str(), &data));
    if (!find.valid())
        return true;
    do {
        const char* name = data.cFileName;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 ||
            std::strcmp(name, AdminDirName) == 0)
            continue;
        const CStr path = base + "/" + name;
        // A link is never a folder here, so the walk cannot loop or leave the tree.
        if (recursive && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            CollectFiles(path.c_str(), paths, recursive);
        else
            paths.insert(path);
    } while (win::FindNextFileA(find.get(), &data));
    return true;
}
