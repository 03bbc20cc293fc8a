// This test program doubles as a child process for the runner tests (see child_main.cpp).
#pragma once

#include <string>
#include <vector>

namespace testsupport_selftest {

inline constexpr const char* kChildFlag = "--zarnik-child";

// Argument vector that starts this program as a child doing mode with args.
std::vector<std::string> ChildCommand(const std::string& mode, const std::vector<std::string>& args = {});

} // namespace testsupport_selftest
