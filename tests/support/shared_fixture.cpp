/*
 * Builds an expensive fixture once per build of the test program and gives each caller a copy.
 * CopyOfSharedFixture finds the build's cache folder, takes a lock file for the key, runs make if
 * the result is not there yet, and copies the result after the lock is released.
 */
#include "tests/support/shared_fixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// Beside the test program, one folder per build of it; those of earlier builds go.
fs::path CacheOfThisBuild() {
    // The program's modification time in nanoseconds identifies the build, so relinking leads to a
    // new, empty cache folder.
    const fs::path program = fs::read_symlink("/proc/self/exe");
    const auto built = fs::last_write_time(program).time_since_epoch();
    const std::string prefix = program.filename().string() + "-";
    const fs::path root = program.parent_path() / "shared-fixtures";
    const fs::path own =
        root / (prefix + std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(built).count()));
    fs::create_directories(own);
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(root, ignored))
        if (entry.path() != own && entry.path().filename().string().rfind(prefix, 0) == 0)
            fs::remove_all(entry.path(), ignored);
    return own;
}

// An exclusive lock on a file, held for the scope.
class FileLock {
public:
    explicit FileLock(const fs::path& path) : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0)
            throw std::system_error(errno, std::generic_category(), "cannot lock " + path.string());
    }
    // Closing the descriptor releases the flock. The lock file itself stays for the next caller.
    ~FileLock() { ::close(fd_); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

} // namespace

void CopyOfSharedFixture(const std::string& key, const fs::path& folder,
                         const std::function<void(const fs::path&)>& make) {
    // The key becomes a file name inside the cache, so "", "a/b" and ".x" are refused.
    if (key.empty() || key.find('/') != std::string::npos || key[0] == '.')
        throw std::invalid_argument("a shared fixture's key is a plain name: " + key);
    const fs::path cache = CacheOfThisBuild();
    const fs::path made = cache / key;
    {
        FileLock lock(cache / (key + ".lock"));
        // Checked under the lock: a process that waited for the maker finds the finished folder
        // and skips make.
        if (!fs::exists(made)) {
            // Made aside and renamed, so that a test that failed half-way leaves nothing to copy.
            const fs::path making = cache / (key + ".making");
            // Clears what an interrupted earlier attempt may have left.
            fs::remove_all(making);
            fs::create_directories(making);
            make(making);
            fs::rename(making, made);
        }
    }
    if (folder.has_parent_path())
        fs::create_directories(folder.parent_path());
    // Needs no lock, as a finished folder is not changed again by this function.
    fs::copy(made, folder, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

} // namespace testsupport
