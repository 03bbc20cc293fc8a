// What the exports' tests share: a sandbox with a fresh copy of liborbel.so loaded through the
// host library as an environment loads it, and a clean process-wide state for the in-process
// tests that call orbel_core's exports with a stand-in session.
#pragma once

#include "host/environment.h"
#include "host/provider.h"
#include "platform/ui/headless.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace exportstest {

// Copies the built library file into folder (under the same name) and gives the copy's path.
std::filesystem::path CopyArtifact(const std::string& name, const std::filesystem::path& folder);

// The texts of all output lines the environment received, in order.
std::vector<std::string> OutputTexts(const host::Recorder& recorder);

// Collects what is written to file descriptor 2 while it lives (the provider's code linked into a
// test program, with no dialog layer installed, writes its message boxes there: "[caption]" and
// the text).
class StderrCapture {
public:
    explicit StderrCapture(const std::filesystem::path& file);
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    // Ends the capture and gives what was written.
    std::string Finish();

private:
    std::filesystem::path file_;
    int saved_ = -1;
    std::string text_;
};

// A fresh liborbel.so and an environment on it, with a headless driver of its own showing the
// provider's boxes: a box the test did not answer fails the test.
class HostTest : public testsupport::SandboxTest {
protected:
    void SetUp() override;
    void TearDown() override;

    host::Environment& env() { return *env_; }
    ui::HeadlessDriver& driver() { return *driver_; }
    host::Provider& provider() { return *provider_; }
    void Initialize(const std::string& caller = "Zarnik Test Host");
    void SetTestMode();
    void SetOption(const std::string& path, const std::string& value);

private:
    std::shared_ptr<ui::HeadlessDriver> driver_;
    std::shared_ptr<ui::Driver> previousDriver_;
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
