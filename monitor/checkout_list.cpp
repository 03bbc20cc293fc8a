/*
 * Works out where a folder's list file lies, reads the names in it and takes one name out. Removal
 * keeps a fixed order: lock the list, read it through the locked descriptor, cut one line in
 * memory, rename a new file over the list, and only then let go of the lock. Lines end at any CR
 * or LF, and the empty lines this leaves between names are passed over.
 */
#include "monitor/checkout_list.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace tillet {

namespace {

// How long the monitor waits for the provider to let go of a list.
constexpr auto LockWait = std::chrono::seconds(5);

// Splits an absolute path at either separator and drops empty segments: "/a//b/" gives a and b,
// and "/" gives none but still succeeds. The segments are views into the path, which has to
// outlive them.
bool Segments(std::string_view path, std::vector<std::string_view>& out) {
    out.clear();
    if (path.empty() || (path[0] != '/' && path[0] != '\\'))
        return false;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment == "." || segment == "..")
            return false;
        if (!segment.empty())
            out.push_back(segment);
        start = end + 1;
    }
    return true;
}

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// The list file opened and locked exclusively, the lock held on the file the name still leads to
// (a writer replaces the file, so a lock may have been had on one already replaced).
int OpenLocked(const std::string& path) {
    auto deadline = std::chrono::steady_clock::now() + LockWait;
    for (;;) {
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return -1;
        bool locked = false;
        // The lock is tried every 10 ms rather than waited for, because a blocking flock could not
        // keep to the deadline. At least one try is made, even when an earlier round has used up
        // the time.
        while (!(locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!locked) {
            ::close(fd);
            return -1;
        }
        struct stat held {
        }, named{};
        // A rename between the open and the lock leaves this descriptor on the replaced file.
        // Device and inode then differ from what the name leads to, and the next round opens the
        // new file.
        if (::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino && S_ISREG(held.st_mode))
            return fd;
        ::close(fd);
        if (std::chrono::steady_clock::now() >= deadline)
            return -1;
    }
}

bool ReadAll(int fd, std::string& text) {
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        text.append(buffer, static_cast<size_t>(n));
    }
}

// Writes a file beside the list and renames it over the list.
bool Replace(const std::string& path, const std::string& text, mode_t mode) {
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    // mkstemp creates the file for its owner alone, so the old list's permissions are carried
    // over.
    bool ok = ::fchmod(fd, mode & 07777) == 0;
    size_t done = 0;
    while (ok && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

} // namespace

std::string CheckoutListPath(std::string_view wcRoot, std::string_view folder, std::string_view adminDir) {
    if (adminDir.empty() || adminDir == "." || adminDir == ".." ||
        adminDir.find_first_of("/\\") != std::string_view::npos)
        return {};
    std::vector<std::string_view> root, inner;
    if (!Segments(wcRoot, root) || !Segments(folder, inner) || inner.size() < root.size())
        return {};
    // Whole segments are compared, so /home/wc2 does not count as lying in /home/wc.
    for (size_t i = 0; i < root.size(); ++i)
        if (root[i] != inner[i])
            return {};
    std::string out;
    for (std::string_view segment : root)
        out.append("/").append(segment);
    out.append("/").append(adminDir).append("/");
    // With root /w and admin folder .svn, /w/src/ui gives
    // /w/.svn/zarnik.halvyn.d/src/ui/zarnik.halvyn, while /w itself gives /w/.svn/zarnik.halvyn.
    if (inner.size() > root.size()) {
        out += "zarnik.halvyn.d";
        for (size_t i = root.size(); i < inner.size(); ++i)
            out.append("/").append(inner[i]);
        out += "/";
    }
    out += "zarnik.halvyn";
    return out;
}

std::set<std::string> CheckoutListNames(const std::string& listPath) {
    std::set<std::string> names;
    int fd = ::open(listPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return names;
    std::string text;
    bool read = ReadAll(fd, text);
    ::close(fd);
    for (size_t pos = 0; read && pos < text.size();) {
        size_t end = pos;
        while (end < text.size() && !IsLineEnd(text[end]))
            ++end;
        if (end > pos)
            names.insert(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return names;
}

bool RemoveFromCheckoutList(const std::string& listPath, const std::string& name) {
    if (name.empty())
        return false;
    int fd = OpenLocked(listPath);
    if (fd < 0)
        return false;
    std::string text;
    struct stat st {};
    bool ok = ReadAll(fd, text) && ::fstat(fd, &st) == 0;
    bool removed = false;
    for (size_t pos = 0; ok && pos < text.size();) {
        size_t end = pos;
        while (end < text.size() && !IsLineEnd(text[end]))
            ++end;
        size_t next = end;
        // The line end written after each name is LF CR: two characters.
        while (next < text.size() && next - end < 2 && IsLineEnd(text[next]))
            ++next;
        if (end > pos && text.compare(pos, end - pos, name) == 0) {
            // Taking a out of "a\n\rb\n\r" erases three characters and leaves "b\n\r". Only the
            // first match goes.
            text.erase(pos, next - pos);
            removed = true;
            break;
        }
        // Without a line end after the last name, next equals end; the extra step then ends the
        // loop.
        pos = next > end ? next : end + 1;
    }
    // The lock is still held during the rename, so a writer waiting for it finds the name leading
    // to another inode and opens the list afresh.
    if (removed)
        removed = Replace(listPath, text, st.st_mode);
    ::close(fd);
    return removed;
}

} // namespace tillet
