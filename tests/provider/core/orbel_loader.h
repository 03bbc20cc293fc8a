// Loading the provider as an environment does: a fresh copy of liborbel.so per test (so that its
// process-wide state, test mode included, starts anew), its exports resolved by name.
#pragma once

#include "host/exports.h"

#include "scc/scc.h"
#include "tests/support/host/provider_sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace orbeltest {

// Every name liborbel.so exports.
extern const std::vector<std::string> kExportNames;

// The same list the host loads an environment's provider by.
#define ORBEL_EXPORTS(X) HOST_SCC_EXPORTS(X)

class LoadedOrbel {
public:
    // Copies the built library into folder and loads the copy; throws when it cannot.
    explicit LoadedOrbel(const std::filesystem::path& folder);
    ~LoadedOrbel();
    LoadedOrbel(const LoadedOrbel&) = delete;
    LoadedOrbel& operator=(const LoadedOrbel&) = delete;

    const std::filesystem::path& Path() const { return path_; }

#define ORBEL_MEMBER(name) decltype(&::name) name = nullptr;
    ORBEL_EXPORTS(ORBEL_MEMBER)
#undef ORBEL_MEMBER

private:
    std::filesystem::path path_;
    void* handle_ = nullptr;
};

using providertest::StderrCapture;
using providertest::UnreadablePage;

// A sandbox with a fresh copy of the provider loaded into it, and a headless driver of its own
// showing the provider's boxes: a box the test did not answer fails the test.
class OrbelTest : public providertest::DriverSandboxTest {
protected:
    void SetUp() override;
    void TearDown() override;

    LoadedOrbel& orbel() { return *orbel_; }
    // A session made by SccInitialize with that caller name; released in TearDown.
    LPVOID Initialize(const char* caller = "Zarnik Test Host");
    void SetTestMode();
    // Runs call while capturing stderr; gives what was written.
    template <class F> std::string CaptureStderr(F&& call) {
        StderrCapture capture(Path("stderr.txt"));
        call();
        return capture.Finish();
    }

private:
    std::unique_ptr<LoadedOrbel> orbel_;
    std::vector<LPVOID> sessions_;
};

} // namespace orbeltest
