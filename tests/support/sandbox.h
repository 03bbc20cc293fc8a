// A per-test temporary folder that holds everything a test may touch: home, temporary files,
// registry hives, XDG folders and the Subversion configuration of the fixtures.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

// Sets environment variables and puts back what was there before (value or absence) when it
// ends, last change first.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv();

    // nullopt removes the variable.
    void Set(const std::string& name, const std::optional<std::string>& value);
    void Restore();

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Value of an environment variable, nullopt when it is not set.
std::optional<std::string> GetEnv(const std::string& name);

// The variables a Sandbox points into itself.
inline constexpr const char* kSandboxVariables[] = {
    "HOME",           "TMPDIR",        "ZARNIK_REGISTRY_DIR", "XDG_CONFIG_HOME",
    "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
};

class Sandbox {
public:
    // Made under $TMPDIR (or /tmp) with a unique name; label, if given, is part of the name.
    explicit Sandbox(std::string_view label = {});
    // Restores the environment and removes the folder unless ZARNIK_KEEP_SANDBOX is set.
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    // root / rel; rel must stay inside the sandbox.
    std::filesystem::path Path(std::string_view rel) const;
    // Path(rel), created with its parents.
    std::filesystem::path MakeDir(std::string_view rel) const;

    std::filesystem::path Home() const { return root_ / "home"; }
    std::filesystem::path Tmp() const { return root_ / "tmp"; }
    std::filesystem::path RegistryDir() const { return root_ / "registry"; }
    std::filesystem::path ConfigHome() const { return root_ / "config"; }
    std::filesystem::path CacheHome() const { return root_ / "cache"; }
    std::filesystem::path DataHome() const { return root_ / "data"; }
    std::filesystem::path RuntimeDir() const { return root_ / "runtime"; }
    // Configuration folder of the fixtures' own svn commands (--config-dir): no password is
    // stored, no credential cached. Separate from Home()/.subversion, which belongs to the code
    // under test.
    std::filesystem::path SvnConfigDir() const { return root_ / "svn-config"; }

    // Further environment changes, undone together with the sandbox's own.
    ScopedEnv& Env() { return env_; }

private:
    std::filesystem::path root_;
    ScopedEnv env_;
};

// Writes a Subversion configuration folder that stores no passwords and caches no credentials.
void WriteSvnConfig(const std::filesystem::path& configDir);

// Fixture base: a fresh Sandbox for every test, made in SetUp. It is removed when the fixture is
// destroyed, after the members of derived fixtures (servers, working copies) are gone.
class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override;

    Sandbox& sandbox() { return *sandbox_; }
    std::filesystem::path Path(std::string_view rel) const { return sandbox_->Path(rel); }

private:
    std::unique_ptr<Sandbox> sandbox_;
};

} // namespace testsupport
