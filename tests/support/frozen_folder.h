// A folder that nothing can change while the guard lives, for tests of what happens when a deletion
// or a write fails.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace testsupport {

// Makes a folder unchangeable while it lives (nothing in it can be deleted): read-only for an
// ordinary user, immutable for root, whom permissions do not stop.
class FrozenFolder {
public:
    explicit FrozenFolder(const std::filesystem::path& folder) : folder_(folder) {
        if (::geteuid() != 0) {
            ok_ = ::chmod(folder.c_str(), 0500) == 0;
            return;
        }
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags_) == 0) {
            int frozen = flags_ | FS_IMMUTABLE_FL;
            ok_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &frozen) == 0;
        }
    }
    ~FrozenFolder() {
        if (fd_ >= 0) {
            if (ok_)
                ::ioctl(fd_, FS_IOC_SETFLAGS, &flags_);
            ::close(fd_);
        } else if (ok_) {
            ::chmod(folder_.c_str(), 0700);
        }
    }
    FrozenFolder(const FrozenFolder&) = delete;
    FrozenFolder& operator=(const FrozenFolder&) = delete;
    bool ok() const { return ok_; }

private:
    std::filesystem::path folder_;
    int fd_ = -1;
    int flags_ = 0;
    bool ok_ = false;
};

} // namespace testsupport
