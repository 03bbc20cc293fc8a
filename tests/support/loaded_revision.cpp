/*
 * Builds a single revision as Subversion dump text in memory, writes it to a temporary file beside
 * the repository and has svnadmin load it. The revision's own properties come first, then a node
 * record for each folder or file, all appended to one string. Lengths in the headers are counted
 * from the very strings that follow them, so text and header must change together.
 */
#include "tests/support/loaded_revision.h"

#include <filesystem>
#include <set>

namespace testsupport {

namespace {

// Lengths are byte counts without the line end: svn:log set to "x" gives "K 7", "svn:log", "V 1",
// "x". An empty map still yields the ten bytes of the PROPS-END line.
std::string PropertyBlock(const std::map<std::string, std::string>& properties) {
    std::string block;
    for (const auto& [name, value] : properties)
        block += "K " + std::to_string(name.size()) + "\n" + name + "\nV " + std::to_string(value.size()) +
                 "\n" + value + "\n";
    return block + "PROPS-END\n";
}

// One node record; a text of nullptr is a folder, and properties are given only to new nodes.
void Node(std::string& dump, const std::string& path, const std::string* text, LoadAs as) {
    dump += "Node-path: " + path + "\nNode-kind: " + (text != nullptr ? "file" : "dir") +
            "\nNode-action: " + (as == LoadAs::Added ? "add" : "change") + "\n";
    const std::string properties = as == LoadAs::Added ? PropertyBlock({}) : std::string();
    if (as == LoadAs::Added)
        dump += "Prop-content-length: " + std::to_string(properties.size()) + "\n";
    if (text != nullptr)
        dump += "Text-content-length: " + std::to_string(text->size()) + "\n";
    // Covers properties and text together: an added file holding "a\n" has 10 + 2 = 12.
    const size_t length = properties.size() + (text != nullptr ? text->size() : 0);
    dump += "Content-length: " + std::to_string(length) + "\n\n" + properties +
            (text != nullptr ? *text : "") + "\n\n";
}

} // namespace

long LoadRevision(const Repository& repo, const Tree& files, LoadAs as, const std::string& message) {
    // Computed before loading and returned as is, so nothing else may commit to the repository
    // meanwhile.
    const long revision = repo.Head() + 1;
    const std::string properties = PropertyBlock(
        {{"svn:author", "colleague"}, {"svn:date", "2024-01-01T00:00:00.000000Z"}, {"svn:log", message}});
    std::string dump = "SVN-fs-dump-format-version: 2\n\nRevision-number: " + std::to_string(revision) +
                       "\nProp-content-length: " + std::to_string(properties.size()) +
                       "\nContent-length: " + std::to_string(properties.size()) + "\n\n" + properties + "\n";
    std::set<std::string> folders;
    for (const auto& [path, text] : files) {
        if (as == LoadAs::Added) {
            // The folders above the file, outermost first, each once.
            for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
                if (folders.insert(path.substr(0, slash)).second)
                    Node(dump, path.substr(0, slash), nullptr, as);
        }
        Node(dump, path, &text, as);
    }
    const std::filesystem::path file =
        repo.Path().parent_path() / (repo.Path().filename().string() + ".dump");
    WriteFile(file, dump);
    RunTool(
        {"svnadmin", "load", "--quiet", "--no-flush-to-disk", "--file", file.string(), repo.Path().string()});
    std::filesystem::remove(file);
    return revision;
}

} // namespace testsupport
