#include "forwarder/provider.h"

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

namespace pellum {
namespace {

constexpr char kProviderFile[] = "ZarnikBrindle.so";

// The folder of Pellum's own file. dladdr names the file as it was opened, which may be relative to
// the working folder of that moment; so the folder is fixed once, while the library loads.
const std::string& OwnFolder() {
    static const std::string folder = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&FindProviderExport), &info) == 0 || info.dli_fname == nullptr ||
            *info.dli_fname == '\0')
            return std::string();
        std::filesystem::path file(info.dli_fname);
        if (file.is_relative()) {
            std::error_code ec;
            auto cwd = std::filesystem::current_path(ec);
            if (ec)
                return std::string();
            file = cwd / file;
        }
        return file.parent_path().string();
    }();
    return folder;
}

[[gnu::constructor]] void CaptureOwnFolder() {
    OwnFolder();
}

// A "provider" that is Pellum itself (a link to it under the provider's name) would forward every
// call to itself until the stack ran out.
bool IsPellumItself(void* handle) {
    Dl_info info{};
    link_map* self = nullptr;
    link_map* loaded = nullptr;
    if (dladdr1(reinterpret_cast<void*>(&FindProviderExport), &info, reinterpret_cast<void**>(&self),
                RTLD_DL_LINKMAP) == 0)
        return false;
    return dlinfo(handle, RTLD_DI_LINKMAP, &loaded) == 0 && loaded == self;
}

std::atomic<void*> g_provider{nullptr};
std::mutex g_loadLock;

void* Provider() {
    if (void* handle = g_provider.load(std::memory_order_acquire))
        return handle;
    std::lock_guard lock(g_loadLock);
    if (void* handle = g_provider.load(std::memory_order_relaxed))
        return handle;
    const std::string& folder = OwnFolder();
    if (folder.empty())
        return nullptr;
    std::string path = folder + "/" + kProviderFile;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr && IsPellumItself(handle)) {
        dlclose(handle);
        handle = nullptr;
    }
    if (handle == nullptr) {
        dlerror(); // leave no error of ours for the host's own dlerror()
        return nullptr;
    }
    g_provider.store(handle, std::memory_order_release);
    return handle;
}

} // namespace

ProviderEntry FindProviderExport(const char* name) {
    void* provider = Provider();
    if (provider == nullptr)
        return {};
    void* address = dlsym(provider, name);
    if (address == nullptr)
        dlerror();
    return {address, true};
}

} // namespace pellum
