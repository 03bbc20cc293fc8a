// Bind mounts for a test, made in a mount namespace of the test's process alone: no other process
// sees them, and they cannot outlive the process, however it ends. Unmounted when the guard ends.
#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace cleanuptest {

class PrivateMounts {
public:
    PrivateMounts() {
        if (::unshare(CLONE_NEWNS) != 0)
            Refused("unshare(CLONE_NEWNS)");
        // Nothing mounted from here on reaches the namespace it came from.
        else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            Refused("making the mounts private");
    }
    ~PrivateMounts() {
        for (auto it = targets_.rbegin(); it != targets_.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
    }
    PrivateMounts(const PrivateMounts&) = delete;
    PrivateMounts& operator=(const PrivateMounts&) = delete;

    bool Bind(const std::filesystem::path& source, const std::filesystem::path& target) {
        if (!why_.empty())
            return false;
        if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            Refused("mount --bind " + source.string() + " " + target.string());
            return false;
        }
        targets_.push_back(target);
        return true;
    }
    // A file system of its own, in memory, on a device of its own.
    bool Tmpfs(const std::filesystem::path& target) {
        if (!why_.empty())
            return false;
        if (::mount("zarnik-test", target.c_str(), "tmpfs", 0, "size=1m") != 0) {
            Refused("mount -t tmpfs " + target.string());
            return false;
        }
        targets_.push_back(target);
        return true;
    }
    // Why mounting failed; empty while it works.
    const std::string& why() const { return why_; }

private:
    void Refused(const std::string& what) {
        why_ = what + ": " + std::strerror(errno) + " (mounting needs CAP_SYS_ADMIN, as root has)";
    }

    std::vector<std::filesystem::path> targets_;
    std::string why_;
};

} // namespace cleanuptest
