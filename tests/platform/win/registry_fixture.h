// Shared pieces of the registry tests: a sandboxed hive folder, a handle that
// closes itself, short forms of the calls the tests repeat, and the hive file
// read and changed directly, as another program would.
#pragma once

#include "platform/win/registry.h"
#include "platform/win/registry_store.h"
#include "tests/support/files.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace regtest {

class Key {
public:
    Key() = default;
    explicit Key(HKEY h) : h_(h) {}
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    ~Key() { Close(); }
    void Close() {
        if (h_)
            win::RegCloseKey(h_);
        h_ = nullptr;
    }
    HKEY get() const { return h_; }
    HKEY release() {
        HKEY h = h_;
        h_ = nullptr;
        return h;
    }
    HKEY* out() {
        Close();
        return &h_;
    }
    operator HKEY() const { return h_; }

private:
    HKEY h_ = nullptr;
};

inline LONG Create(HKEY parent, const char* path, Key& key, DWORD* disposition = nullptr,
                   REGSAM sam = KEY_ALL_ACCESS) {
    return win::RegCreateKeyExA(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, sam, nullptr, key.out(),
                                disposition);
}

inline LONG Open(HKEY parent, const char* path, Key& key, REGSAM sam = KEY_READ) {
    return win::RegOpenKeyExA(parent, path, 0, sam, key.out());
}

inline LONG SetBytes(HKEY key, const char* name, DWORD type, const std::string& bytes) {
    return win::RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                               static_cast<DWORD>(bytes.size()));
}

// A REG_SZ stored the usual way, with its zero.
inline LONG SetString(HKEY key, const char* name, const std::string& text) {
    return SetBytes(key, name, REG_SZ, std::string(text.c_str(), text.size() + 1));
}

inline LONG SetDword(HKEY key, const char* name, DWORD n) {
    return win::RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), sizeof n);
}

struct Data {
    LONG rc = -1;
    DWORD type = 0;
    std::string bytes;
};

// Type and exact bytes of a value, asked the Win32 way: size first, then data.
inline Data Query(HKEY key, const char* name) {
    Data d;
    DWORD size = 0;
    d.rc = win::RegQueryValueExA(key, name, nullptr, &d.type, nullptr, &size);
    if (d.rc != ERROR_SUCCESS)
        return d;
    d.bytes.assign(size, '\0');
    d.rc =
        win::RegQueryValueExA(key, name, nullptr, &d.type, reinterpret_cast<LPBYTE>(d.bytes.data()), &size);
    d.bytes.resize(size);
    return d;
}

inline std::vector<std::string> ValueNames(HKEY key) {
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[1024];
        DWORD len = sizeof name;
        const LONG rc = win::RegEnumValueA(key, i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS) {
            EXPECT_EQ(rc, ERROR_NO_MORE_ITEMS);
            break;
        }
        names.emplace_back(name, len);
    }
    return names;
}

// The hive file of a root key.
inline std::string_view HiveName(HKEY root) {
    return root == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// The names of a key path written "A\B".
inline win::regfile::KeyPath SplitPath(const std::string& path) {
    win::regfile::KeyPath parts;
    for (size_t start = 0; start < path.size();) {
        const size_t end = std::min(path.find('\\', start), path.size());
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The sub-keys of the key at `path` below a root, in the hive file's order, read from the file
// as it is now.
inline std::vector<std::string> SubkeyNames(HKEY root, const std::string& path = "") {
    win::regfile::Tree tree;
    EXPECT_EQ(win::regfile::ReadHive(HiveName(root), tree), ERROR_SUCCESS);
    const win::regfile::Key* key = tree ? win::regfile::FindKey(*tree, SplitPath(path)) : nullptr;
    EXPECT_NE(key, nullptr) << path;
    std::vector<std::string> names;
    if (key)
        for (const win::regfile::Key& sub : key->subkeys)
            names.push_back(sub.name);
    return names;
}

// Takes the key at `path` and everything below it out of the hive file, as another program
// changing the file would.
inline LONG RemoveFromHive(HKEY root, const std::string& path) {
    win::regfile::KeyPath parent = SplitPath(path);
    const std::string name = win::regfile::FoldName(parent.back());
    parent.pop_back();
    return win::regfile::ModifyHive(HiveName(root), [&](win::regfile::Key& top, bool& changed) -> LONG {
        win::regfile::Key* above = win::regfile::FindKey(top, parent);
        if (!above)
            return ERROR_FILE_NOT_FOUND;
        changed =
            std::erase_if(above->subkeys, [&](const win::regfile::Key& k) { return k.folded == name; }) > 0;
        return changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

// Runs body in a forked child that exits with body's result.
inline pid_t StartChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    return pid;
}

// The child's exit status; -1 when it did not exit normally or outlived a
// generous deadline (it is killed then).
inline int WaitChild(pid_t pid) {
    if (pid < 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0 || std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class RegistryTest : public testsupport::SandboxTest {
protected:
    std::filesystem::path HiveFile(HKEY root = HKEY_CURRENT_USER) const {
        return std::filesystem::path(win::regfile::HivePath(HiveName(root)));
    }

    // The names in the hive folder.
    std::set<std::string> FolderEntries() const {
        std::set<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(HiveFile().parent_path(), ec))
            names.insert(e.path().filename().string());
        return names;
    }

    // Changes the hive's bytes without changing its content, so the next call
    // parses the file afresh instead of trusting what it parsed before.
    void Touch(HKEY root = HKEY_CURRENT_USER) {
        testsupport::WriteFile(HiveFile(root), testsupport::ReadFile(HiveFile(root)) + "; touched\n");
    }
};

} // namespace regtest
