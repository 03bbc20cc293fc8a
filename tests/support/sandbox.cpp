/*
 * Gives a test its own folder tree and points the process environment into it. Sandbox creates the
 * folders, sets the variables through a ScopedEnv, and on destruction restores the environment
 * before it removes the tree. SandboxTest makes one Sandbox per test in SetUp. Because environment
 * variables belong to the whole process, sandboxes alive at the same time must end in the reverse
 * order of their creation.
 */
#include "tests/support/sandbox.h"

#include "tests/support/files.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace testsupport {

// A variable set to an empty string gives an empty string, not nullopt, so ScopedEnv can restore
// that difference.
std::optional<std::string> GetEnv(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (!value)
        return std::nullopt;
    return std::string(value);
}

ScopedEnv::~ScopedEnv() {
    Restore();
}

void ScopedEnv::Set(const std::string& name, const std::optional<std::string>& value) {
    // Saved before the change and on every call, even for a name already saved. With HOME at /a,
    // setting /b and then /c saves /a and /b; undoing in reverse ends at /a.
    saved_.emplace_back(name, GetEnv(name));
    int rc = value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    if (rc != 0)
        throw std::system_error(errno, std::generic_category(), "setenv " + name);
}

void ScopedEnv::Restore() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second)
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            ::unsetenv(it->first.c_str());
    }
    // Makes a second Restore do nothing, which matters because Sandbox calls it explicitly and the
    // ScopedEnv destructor calls it again.
    saved_.clear();
}

namespace {

// Reduces a label to at most 60 characters that fit in one folder name: "Suite/Case.Name/0"
// becomes "Suite_Case.Name_0".
std::string SafeLabel(std::string_view label) {
    std::string safe;
    for (char c : label.substr(0, 60)) {
        unsigned char u = static_cast<unsigned char>(c);
        safe += (std::isalnum(u) || c == '-' || c == '_' || c == '.') ? c : '_';
    }
    return safe;
}

// Read before the new sandbox changes TMPDIR, so a sandbox made while another is active lies
// inside that one's temporary folder. An unusable TMPDIR falls back to /tmp.
fs::path TempBase() {
    auto tmp = GetEnv("TMPDIR");
    std::error_code ec;
    if (tmp && !tmp->empty() && fs::is_directory(*tmp, ec))
        return *tmp;
    return "/tmp";
}

} // namespace

void WriteSvnConfig(const fs::path& configDir) {
    WriteFile(configDir / "config", "[auth]\n"
                                    "password-stores =\n"
                                    "store-passwords = no\n"
                                    "store-auth-creds = no\n");
    WriteFile(configDir / "servers", "[global]\n"
                                     "store-passwords = no\n"
                                     "store-plaintext-passwords = no\n"
                                     "store-auth-creds = no\n"
                                     "store-ssl-client-cert-pp = no\n"
                                     "store-ssl-client-cert-pp-plaintext = no\n");
}

Sandbox::Sandbox(std::string_view label) {
    std::string name = "zarnik-";
    if (!label.empty())
        name += SafeLabel(label) + "-";
    // mkdtemp overwrites the six X characters in place, so afterwards templ holds the real folder
    // name.
    std::string templ = (TempBase() / (name + "XXXXXX")).string();
    if (!::mkdtemp(templ.data()))
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + templ);
    // Canonical, so paths compare equal with what programs report (getcwd, svn info).
    root_ = fs::canonical(templ);

    try {
        const std::pair<const char*, fs::path> folders[] = {
            {"HOME", Home()},
            {"TMPDIR", Tmp()},
            {"ZARNIK_REGISTRY_DIR", RegistryDir()},
            {"XDG_CONFIG_HOME", ConfigHome()},
            {"XDG_CACHE_HOME", CacheHome()},
            {"XDG_DATA_HOME", DataHome()},
            {"XDG_RUNTIME_DIR", RuntimeDir()},
        };
        for (const auto& [variable, folder] : folders) {
            fs::create_directories(folder);
            env_.Set(variable, folder.string());
        }
        // The runtime folder must be private to its user.
        fs::permissions(RuntimeDir(), fs::perms::owner_all, fs::perm_options::replace);
        // A session bus that is not there: a window system's accessibility looks for one and gives
        // up at once, where without an address libdbus would fork a launcher from a threaded
        // process, whose child can hang on a lock another thread held (the sanitizer's allocator).
        env_.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (RuntimeDir() / "no-bus").string());
        WriteSvnConfig(SvnConfigDir());
    } catch (...) {
        // A constructor that throws gets no destructor call, so the folder would stay behind
        // without this cleanup.
        env_.Restore();
        RemoveTree(root_);
        throw;
    }
}

Sandbox::~Sandbox() {
    // Restored first, so the keep switch below is read from the outer environment and not from a
    // value the test set through Env().
    env_.Restore();
    auto keep = GetEnv("ZARNIK_KEEP_SANDBOX");
    if (keep && !keep->empty()) {
        std::cerr << "[sandbox] kept " << root_.string() << "\n";
        return;
    }
    // A failed removal is only reported, since it says nothing about the test's own outcome.
    std::string why;
    if (!RemoveTree(root_, &why))
        std::cerr << "[sandbox] cannot remove " << root_.string() << ": " << why << "\n";
}

fs::path Sandbox::Path(std::string_view rel) const {
    // Joining an absolute path would drop root_ altogether, so rel goes through CheckedRelative
    // first.
    return root_ / CheckedRelative(rel);
}

fs::path Sandbox::MakeDir(std::string_view rel) const {
    fs::path path = Path(rel);
    fs::create_directories(path);
    return path;
}

// A derived fixture that overrides SetUp must call this one before using sandbox() or Path(),
// which dereference sandbox_ without a check.
void SandboxTest::SetUp() {
    std::string label;
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        label = std::string(info->test_suite_name()) + "." + info->name();
    sandbox_ = std::make_unique<Sandbox>(label);
}

} // namespace testsupport
