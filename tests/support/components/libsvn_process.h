// Include in exactly one source file of a test program that runs libsvn: what libsvn keeps for
// the whole life of a process, made to fit a test program whose every test has its own sandbox.
#pragma once

#include "components/common/svn_runtime.h"
#include "tests/support/files.h"

#include <svn_io.h>
#include <svn_pools.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace libsvnprocess {

// libsvn picks its temporary folder once per process, from TMPDIR at its first use; each test's
// sandbox (and its TMPDIR) is gone after the test. So libsvn gets a folder of the program's own
// before any test runs, removed when the program ends.
class TempFolder : public ::testing::Environment {
public:
    void SetUp() override {
        const char* base = std::getenv("TMPDIR");
        std::string templ =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zarnik-libsvn-XXXXXX";
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        folder_ = templ;
        std::optional<std::string> saved;
        if (base != nullptr)
            saved = base;
        ::setenv("TMPDIR", folder_.c_str(), 1);
        // Started as the components start it (UTF-8 texts), so nothing differs from their use.
        ASSERT_TRUE(components::EnsureSvnStarted(nullptr));
        apr_pool_t* pool = svn_pool_create(nullptr);
        const char* chosen = nullptr;
        svn_error_clear(svn_io_temp_dir(&chosen, pool));
        svn_pool_destroy(pool);
        if (saved)
            ::setenv("TMPDIR", saved->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    void TearDown() override { testsupport::RemoveTree(folder_); }

private:
    std::filesystem::path folder_;
};

inline ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new TempFolder);

} // namespace libsvnprocess
