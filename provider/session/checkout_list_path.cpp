/*
 * Works out a list's place from text alone, without looking at the disk, so neither folder need
 * exist and links are not followed. Both paths are cut into segments, the root's must lead the
 * folder's, and the result is joined again from those segments. Refused input of whatever kind
 * gives an empty string.
 */
#include "provider/session/checkout_list_path.h"

#include <utility>
#include <vector>

namespace {

// The segments of an absolute path; false for a relative path or a "." or ".." segment.
bool SplitAbsolute(std::string_view path, std::vector<std::string>& segments) {
    segments.clear();
    std::string text(path);
    for (char& c : text)
        if (c == '\\')
            c = '/';
    if (text.empty() || text[0] != '/')
        return false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        std::string segment = text.substr(start, end - start);
        if (segment == "." || segment == "..")
            return false;
        if (!segment.empty())
            segments.push_back(std::move(segment));
        // Empty segments are dropped, so "/w//a/" gives "w" and "a".
        start = end + 1;
    }
    return true;
}

} // namespace

std::string CheckoutListPathOf(std::string_view wcRoot, std::string_view folder, std::string_view adminDir) {
    if (adminDir.empty() || adminDir.find_first_of("/\\") != std::string_view::npos || adminDir == "." ||
        adminDir == "..")
        return {};
    std::vector<std::string> root;
    std::vector<std::string> inner;
    if (!SplitAbsolute(wcRoot, root) || !SplitAbsolute(folder, inner))
        return {};
    if (inner.size() < root.size())
        return {};
    // Whole segments are compared, so "/w/ab" does not count as lying in "/w/a", as a plain prefix
    // test would have it.
    for (size_t i = 0; i < root.size(); ++i)
        if (root[i] != inner[i])
            return {};

    // A root of "/" has no segments: the result then begins with the administrative folder.
    std::string out;
    for (const std::string& segment : root) {
        out += '/';
        out += segment;
    }
    out += '/';
    out += adminDir;
    out += '/';
    if (inner.size() > root.size()) {
        out += CheckoutListTreeName;
        for (size_t i = root.size(); i < inner.size(); ++i) {
            out += '/';
            out += inner[i];
        }
        out += '/';
    }
    out += CheckoutListName;
    return out;
}
