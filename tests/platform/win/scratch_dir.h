// A per-test folder for the file tests, with HOME, TMPDIR and the registry
// folder pointed into it while the test runs; removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace files_test {

// Changes the environment of the whole process, so the lifetimes of two such objects must nest. A
// copy would restore and delete twice.
class ScratchDir {
public:
    ScratchDir() {
        // Taken before TMPDIR is redirected below. An unset, empty or relative value falls back to
        // /tmp.
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/zarnik-files-XXXXXX";
        // mkdtemp writes the final name over the X characters, so pattern holds the real path
        // afterwards.
        if (!mkdtemp(pattern.data()))
            ADD_FAILURE() << "mkdtemp failed";
        root_ = pattern;
        Save("HOME");
        Save("TMPDIR");
        Save("ZARNIK_REGISTRY_DIR");
        for (const char* sub : {"home", "tmp", "registry"})
            std::filesystem::create_directory(root_ + "/" + sub);
        setenv("HOME", (root_ + "/home").c_str(), 1);
        setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
        setenv("ZARNIK_REGISTRY_DIR", (root_ + "/registry").c_str(), 1);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir() {
        for (const auto& [name, value] : saved_) {
            // A variable that was not set has to be removed again, which is different from setting
            // it to an empty text.
            if (value.first)
                setenv(name.c_str(), value.second.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        // Make everything writable again first; remove_all never follows links.
        std::error_code ec;
        // A folder gets its rights back before the next increment tries to enter it. Errors go to
        // ec, since a destructor must not throw.
        for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            // chmod follows links, so without this check a folder outside the tree could have its
            // mode changed.
            if (it->is_directory(ec) && !it->is_symlink(ec))
                chmod(it->path().c_str(), 0700);
        }
        std::filesystem::remove_all(root_, ec);
    }

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

private:
    void Save(const char* name) {
        const char* value = getenv(name);
        // The text is copied because a later setenv may invalidate what getenv returned.
        saved_.emplace_back(name,
                            std::make_pair(value != nullptr, value ? std::string(value) : std::string()));
    }

    std::string root_;
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

inline void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    // A failed assertion leaves just this helper; the calling test runs on, marked as failed.
    ASSERT_TRUE(out.good()) << path;
}

// A file that cannot be opened reads as empty text.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline mode_t ModeOf(const std::string& path) {
    struct stat st {};
    // lstat looks at a link itself, not its target. The failure value lies outside the 07777 mask,
    // so no real mode equals it.
    if (lstat(path.c_str(), &st) != 0)
        return static_cast<mode_t>(-1);
    return st.st_mode & 07777;
}

inline bool IsLink(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

} // namespace files_test
