/*
 * Writes, reads back and removes files and whole folder trees for tests. A tree goes to disk entry
 * by entry, each path checked before it is joined to the root, and is read back into the same map
 * form, so a test can compare the two. Reading and writing report failure by exception, while
 * removal returns false with a reason.
 */
#include "tests/support/files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace testsupport {

fs::path CheckedRelative(std::string_view rel) {
    fs::path path{std::string(rel)};
    if (rel.empty() || path.is_absolute())
        throw std::invalid_argument("not a relative path: \"" + std::string(rel) + "\"");
    // Compares whole components, so "a..b" passes, while "a/../b" is refused although it would end
    // up inside the base.
    for (const auto& part : path) {
        if (part == "..")
            throw std::invalid_argument("path leaves its base: \"" + std::string(rel) + "\"");
    }
    return path;
}

void WriteFile(const fs::path& path, std::string_view content) {
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Closing flushes the buffer, so a write error such as a full disk may appear only now; hence
    // the second check.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string() + ": " + std::strerror(errno));
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteTree(const fs::path& root, const Tree& tree) {
    fs::create_directories(root);
    for (const auto& [rel, content] : tree) {
        fs::path target = root / CheckedRelative(rel);
        // back() needs a non-empty key, which CheckedRelative has ensured just above. Entries
        // written before a bad one stay on disk.
        if (rel.back() == '/') {
            if (!content.empty())
                throw std::invalid_argument("folder entry with content: \"" + rel + "\"");
            fs::create_directories(target);
        } else {
            WriteFile(target, content);
        }
    }
}

Tree ReadTree(const fs::path& root) {
    Tree tree;
    auto it = fs::recursive_directory_iterator(root);
    for (auto end = fs::recursive_directory_iterator(); it != end; ++it) {
        const auto name = it->path().filename();
        std::string rel = it->path().lexically_relative(root).generic_string();
        // Must come before is_directory, which follows links and would take a link to a folder for
        // a folder.
        if (it->is_symlink()) {
            tree[rel] = "-> " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            if (name == ".svn" || name == "_svn") {
                // Without this the next increment would descend into the administrative folder.
                it.disable_recursion_pending();
                continue;
            }
            // A folder with entries is implied by their paths. One that holds only ".svn" is not
            // empty, so it does not appear at all.
            if (fs::is_empty(it->path()))
                tree[rel + "/"] = "";
        } else {
            tree[rel] = ReadFile(it->path());
        }
    }
    return tree;
}

namespace {

// Gives the owner full access to every folder below (and including) path; links are left alone.
void OpenUp(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return;
    // Done before listing, which needs read and search permission. The other bits stay: 0555
    // becomes 0755.
    if ((st.st_mode & S_IRWXU) != S_IRWXU)
        ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRWXU);
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        OpenUp(it->path());
}

} // namespace

bool RemoveTree(const fs::path& path, std::string* why) {
    std::error_code ec;
    // Looks at the link itself, so a dangling link is still removed. A path that does not exist
    // counts as success.
    if (!fs::exists(fs::symlink_status(path, ec)))
        return true;
    OpenUp(path);
    // remove_all removes a symbolic link itself, never what it points to.
    fs::remove_all(path, ec);
    if (ec) {
        if (why)
            *why = ec.message();
        return false;
    }
    return true;
}

} // namespace testsupport
