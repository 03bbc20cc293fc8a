// A folder that the test's thread cannot open while the guard lives, for tests of what happens when
// a folder cannot be listed.
#pragma once

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>

namespace testsupport {

// No permission bits at all; for root, whom permissions do not stop, this thread also gives up its
// power to pass them by (capabilities are a thread's own) until the guard ends.
class UnreadableFolder {
public:
    explicit UnreadableFolder(const std::filesystem::path& folder) : folder_(folder) {
        if (::chmod(folder.c_str(), 0) != 0)
            return;
        chmodded_ = true;
        if (::geteuid() != 0) {
            ok_ = true;
            return;
        }
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            lowered[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
        lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
        ok_ = lowered_;
    }
    ~UnreadableFolder() {
        if (lowered_)
            ::syscall(SYS_capset, &header_, saved_);
        if (chmodded_)
            ::chmod(folder_.c_str(), 0700);
    }
    UnreadableFolder(const UnreadableFolder&) = delete;
    UnreadableFolder& operator=(const UnreadableFolder&) = delete;
    bool ok() const { return ok_; }

private:
    std::filesystem::path folder_;
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool chmodded_ = false;
    bool lowered_ = false;
    bool ok_ = false;
};

} // namespace testsupport
