// What the exports' tests share: a sandbox with a fresh copy of liborbel.so loaded through the
// host library as an environment loads it, and a clean process-wide state for the in-process
// tests that call the provider's exports with a stand-in session.
#pragma once

#include "host/environment.h"
#include "host/provider.h"
#include "tests/support/host/provider_sandbox.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace exportstest {

using providertest::CopyArtifact;
using providertest::OutputTexts;
using providertest::StderrCapture;

// A fresh liborbel.so and an environment on it, with a headless driver of its own showing the
// provider's boxes: a box the test did not answer fails the test.
class HostTest : public providertest::DriverSandboxTest {
protected:
    void SetUp() override;
    void TearDown() override;

    host::Environment& env() { return *env_; }
    host::Provider& provider() { return *provider_; }
    void Initialize(const std::string& caller = "Zarnik Test Host");
    void SetTestMode();
    void SetOption(const std::string& path, const std::string& value);

private:
    std::unique_ptr<host::Provider> provider_;
    std::unique_ptr<host::Environment> env_;
};

// In-process: the provider's process-wide state of this test program put back before and after.
class InProcessTest : public testsupport::SandboxTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace exportstest
