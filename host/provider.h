// A provider library loaded the way a development environment loads it: dlopen by path, every export of
// scc/scc.h looked up by name. The host never links a provider, so the same code serves liborbel.so,
// libpellum.so and the test stand-ins.
#pragma once

#include "host/exports.h"
#include "scc/scc.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace host {

// The library could not be loaded; the text holds the loader's reason.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A call of an export that the loaded library does not have.
class MissingExport : public std::runtime_error {
public:
    MissingExport(const std::string& library, const std::string& name);
};

class Provider {
public:
    // Loads the library now (RTLD_NOW, RTLD_LOCAL); throws LoadError.
    explicit Provider(const std::filesystem::path& path);
    ~Provider();
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // The names of scc/scc.h that the library lacks, in byte order.
    std::vector<std::string> MissingExports() const;

    // Typed access to each export: the function, or MissingExport when the library lacks it.
#define HOST_DECLARE_EXPORT(name) decltype(&::name) name() const;
    HOST_SCC_EXPORTS(HOST_DECLARE_EXPORT)
#undef HOST_DECLARE_EXPORT

private:
    [[noreturn]] void ThrowMissing(const char* name) const;

    std::filesystem::path path_;
    void* handle_ = nullptr;
#define HOST_EXPORT_MEMBER(name) decltype(&::name) name##_ = nullptr;
    HOST_SCC_EXPORTS(HOST_EXPORT_MEMBER)
#undef HOST_EXPORT_MEMBER
};

// liborbel.so in the folder of the running program: where scc-host looks by default.
std::filesystem::path DefaultProviderPath();

} // namespace host
