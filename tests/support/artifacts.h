// Where the built libraries and programs, and the source tree, are.
#pragma once

#include <filesystem>
#include <string_view>

namespace testsupport {

// Folder of the built libraries and programs: $ZARNIK_BUILD_OUT (set by ctest), else the "out"
// folder beside the folder of the running test program (the build tree's layout).
std::filesystem::path BuildOut();
// BuildOut()/name; throws std::runtime_error naming the path when it does not exist.
std::filesystem::path BuildArtifact(std::string_view name);
// The source tree: $ZARNIK_SOURCE_DIR, else the tree this support library was compiled from.
std::filesystem::path SourceDir();

} // namespace testsupport
