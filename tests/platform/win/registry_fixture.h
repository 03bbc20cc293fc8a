// Shared pieces of the registry tests: a sandboxed hive folder, a handle that
// closes itself, and short forms of the calls the tests repeat.
#pragma once

#include "platform/win/registry.h"
#include "tests/support/files.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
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

inline std::vector<std::string> SubkeyNames(HKEY key) {
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[1024];
        DWORD len = sizeof name;
        const LONG rc = win::RegEnumKeyExA(key, i, name, &len, nullptr, nullptr, nullptr, nullptr);
        if (rc != ERROR_SUCCESS) {
            EXPECT_EQ(rc, ERROR_NO_MORE_ITEMS);
            break;
        }
        names.emplace_back(name, len);
    }
    return names;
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
        return std::filesystem::path(win::RegistryHivePath(root));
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
