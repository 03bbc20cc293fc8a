/*
 * Loads a provider at run time and hands out its exports as typed function pointers. The list
 * HOST_SCC_EXPORTS drives each step: the constructor looks every name up once, MissingExports
 * reports those that came back null, and one accessor per name returns its pointer or throws. A
 * library that lacks some exports therefore still loads, and the failure shows when such an export
 * is asked for.
 */
#include "host/provider.h"

#include "platform/win/module.h"

#include <dlfcn.h>

namespace host {

MissingExport::MissingExport(const std::string& library, const std::string& name)
    : std::runtime_error("the provider " + library + " has no export " + name) {}

Provider::Provider(const std::filesystem::path& path) : path_(path) {
    // A bare file name would make dlopen search the library path; the host means this very file.
    std::filesystem::path file = path.has_parent_path() ? path : std::filesystem::path(".") / path;
    // Clears an error left by an earlier dl call, so that the text read after a failed dlopen
    // belongs to this load.
    dlerror();
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        throw LoadError("cannot load the provider " + path.string() + ": " +
                        (reason != nullptr ? reason : "unknown reason"));
    }
// The pointer type comes from the declaration in the global namespace, which the leading :: picks
// over the accessor of the same name; a missing export leaves null.
#define HOST_RESOLVE_EXPORT(name) name##_ = reinterpret_cast<decltype(&::name)>(dlsym(handle_, #name));
    HOST_SCC_EXPORTS(HOST_RESOLVE_EXPORT)
#undef HOST_RESOLVE_EXPORT
    dlerror(); // lookups of missing names leave an error behind; it is not the caller's
}

// Function pointers taken from the accessors must not be used after this.
Provider::~Provider() {
    if (handle_ != nullptr)
        dlclose(handle_);
}

std::vector<std::string> Provider::MissingExports() const {
    std::vector<std::string> missing;
#define HOST_NOTE_MISSING(name)                                                                              \
    if (name##_ == nullptr)                                                                                  \
        missing.emplace_back(#name);
    HOST_SCC_EXPORTS(HOST_NOTE_MISSING)
#undef HOST_NOTE_MISSING
    return missing;
}

void Provider::ThrowMissing(const char* name) const {
    throw MissingExport(path_.string(), name);
}

#define HOST_DEFINE_EXPORT(name)                                                                             \
    decltype(&::name) Provider::name() const {                                                               \
        if (name##_ == nullptr)                                                                              \
            ThrowMissing(#name);                                                                             \
        return name##_;                                                                                      \
    }
HOST_SCC_EXPORTS(HOST_DEFINE_EXPORT)
#undef HOST_DEFINE_EXPORT

std::filesystem::path DefaultProviderPath() {
    return std::filesystem::path(win::ModuleFolder(nullptr)) / "liborbel.so";
}

} // namespace host
