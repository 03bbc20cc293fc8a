#include "tests/support/artifacts.h"

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace testsupport {
namespace {

std::optional<fs::path> FromEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return fs::path(value);
}

} // namespace

fs::path BuildOut() {
    if (auto out = FromEnv("ZARNIK_BUILD_OUT"))
        return *out;
    // Test programs are built into <build>/tests, the rest into <build>/out.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "out";
}

fs::path BuildArtifact(std::string_view name) {
    fs::path path = BuildOut() / std::string(name);
    std::error_code ec;
    if (!fs::exists(path, ec))
        throw std::runtime_error("built artifact not found: " + path.string() +
                                 " (is it built? ZARNIK_BUILD_OUT names the folder)");
    return path;
}

fs::path SourceDir() {
    if (auto dir = FromEnv("ZARNIK_SOURCE_DIR"))
        return *dir;
    // Compiled in by the build: __FILE__ may be relative to the compiler's working folder (ccache's
    // base_dir makes it so), which a test program run elsewhere cannot resolve.
    return ZARNIK_TESTS_SOURCE_DIR;
}

} // namespace testsupport
