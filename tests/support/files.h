// Small file helpers for tests: whole-file read and write, trees described in the test, and a
// removal that copes with what tests leave behind.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace testsupport {

// Relative path (with "/" separators) -> file content. A key ending in "/" is an empty folder;
// the folders above every entry are implied.
using Tree = std::map<std::string, std::string>;

// Checks that rel is relative and stays below its base (no "..", no absolute path, not empty);
// throws std::invalid_argument otherwise.
std::filesystem::path CheckedRelative(std::string_view rel);

// Writes content exactly (binary), creating the folders above; replaces an existing file.
void WriteFile(const std::filesystem::path& path, std::string_view content);
// Whole content; throws std::runtime_error when the file cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// Writes every entry of tree below root.
void WriteTree(const std::filesystem::path& root, const Tree& tree);
// Files and empty folders below root as a Tree, skipping Subversion administrative folders
// (".svn", "_svn"). Symbolic links are not followed.
Tree ReadTree(const std::filesystem::path& root);

// Removes path and everything below it without following symbolic links, first giving the owner
// access to folders a test made read-only. Returns false (with the reason in *why) on failure.
bool RemoveTree(const std::filesystem::path& path, std::string* why = nullptr);

} // namespace testsupport
