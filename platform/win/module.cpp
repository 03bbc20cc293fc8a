/*
 * Maps addresses to loaded objects and those to file paths by asking the dynamic loader.
 * ModuleOfAddress yields an object's base address as its handle, ModuleFileName searches the
 * loaded objects for the one whose segments hold that address, and ModuleFolder cuts the file name
 * off that result. Nothing is cached, so each call asks the system again.
 */
#include "platform/win/module.h"

#include <climits>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace win {

namespace {

std::string ExecutablePath() {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

struct Lookup {
    uintptr_t address = 0;
    bool found = false;
    bool executable = false;
    std::string name;
};

int VisitObject(dl_phdr_info* info, size_t, void* data) {
    auto* lookup = static_cast<Lookup*>(data);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        // Segment addresses are relative to the load address: with dlpi_addr 0x7000, p_vaddr
        // 0x1000 and p_memsz 0x500 the segment covers 0x8000 to 0x84ff.
        const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
        if (lookup->address >= start && lookup->address < start + ph.p_memsz) {
            lookup->found = true;
            // The executable is the object listed without a name.
            lookup->executable = !info->dlpi_name || !info->dlpi_name[0];
            lookup->name = lookup->executable ? std::string() : info->dlpi_name;
            // A nonzero result ends dl_iterate_phdr's walk.
            return 1;
        }
    }
    return 0;
}

} // namespace

HMODULE ModuleOfAddress(const void* address) {
    Dl_info info{};
    if (!address || dladdr(address, &info) == 0 || !info.dli_fbase)
        return nullptr;
    return static_cast<HMODULE>(info.dli_fbase);
}

std::string ModuleFileName(HMODULE module) {
    if (!module)
        return ExecutablePath();
    Lookup lookup;
    lookup.address = reinterpret_cast<uintptr_t>(module);
    dl_iterate_phdr(VisitObject, &lookup);
    if (!lookup.found)
        return std::string();
    if (lookup.executable)
        return ExecutablePath();
    // A library found through a relative search path has a relative name.
    if (!lookup.name.empty() && lookup.name[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd))
            lookup.name = std::string(cwd) + "/" + lookup.name;
    }
    return lookup.name;
}

std::string ModuleFolder(HMODULE module) {
    const std::string name = ModuleFileName(module);
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // "/usr/lib/x.so" gives "/usr/lib"; "/x.so" gives "/", the one result that ends in a slash.
    return slash == 0 ? "/" : name.substr(0, slash);
}

} // namespace win
