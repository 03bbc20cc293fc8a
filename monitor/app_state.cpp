/*
 * Keeps the executable's path and folder as process-wide strings, empty until
 * SetExePathFromProcess or another caller fills them, and offers the home folder as the only drive
 * root.
 */
#include "monitor/app_state.h"

#include <unistd.h>

#include <cstdlib>

CAppModule _Module;

namespace tillet {

std::string& ExePath() {
    static std::string path;
    return path;
}

std::string& ExeFolder() {
    static std::string folder;
    return folder;
}

void SetExePathFromProcess() {
    char buffer[4096];
    // readlink adds no terminating zero, so the returned length bounds the string; on failure both
    // strings become empty.
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    ExePath() = length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
    size_t slash = ExePath().rfind('/');
    ExeFolder() = slash == std::string::npos ? std::string() : ExePath().substr(0, slash + 1);
}

std::vector<std::string> LogicalDriveRoots() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return {};
    std::string root = home;
    // Leaves exactly one trailing slash: /home/u// gives /home/u/, and / stays /.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    if (root != "/")
        root += '/';
    return {root};
}

} // namespace tillet
