// Fixtures that take seconds to make (thousands of files loaded into a repository) and that tests
// only start from: made once for a test program, and for each build of it, then copied for every
// test that asks, so that each test still works on a copy of its own.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

// Makes `folder` (which must not exist yet) a copy of what `make` built into an empty folder the
// first time this test program asked for `key`. Tests of the program that run at once wait for
// the one that makes it. A key names one content: a change to what `make` does comes with a new
// build of the program, which starts afresh.
void CopyOfSharedFixture(const std::string& key, const std::filesystem::path& folder,
                         const std::function<void(const std::filesystem::path&)>& make);

} // namespace testsupport
