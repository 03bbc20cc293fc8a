// What the test programs share when they load a built provider as an environment does: a fresh copy
// of the library per test, a headless driver of the test's own showing the provider's boxes, the
// capture of what is written to stderr, the output lines the environment received, and a page no
// pointer may read.
#pragma once

#include "host/records.h"
#include "tests/support/ui/test_driver.h"
#include "tests/support/artifacts.h"
#include "tests/support/files.h"
#include "tests/support/host/recorded.h"
#include "tests/support/sandbox.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace providertest {

// Copies the built library file into folder (under the same name) and gives the copy's path: a
// copy loaded once per test starts with fresh process-wide state.
inline std::filesystem::path CopyArtifact(const std::string& name, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::path copy = folder / name;
    std::filesystem::copy_file(testsupport::BuildArtifact(name), copy,
                               std::filesystem::copy_options::overwrite_existing);
    return copy;
}

// With no dialog layer installed, the provider writes its message boxes to stderr: "[caption]" and
// the text.
using testsupport::StderrCapture;

// A sandbox with a headless driver of its own: a box or dialog the test did not script fails the
// test, and an answer the test gave that no box took fails it too.
class DriverSandboxTest : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        driver_ = std::make_shared<testui::HeadlessDriver>();
        driver_->SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
        previousDriver_ = ui::SetDriver(driver_);
    }
    // Subclasses unload their provider first.
    void TearDown() override {
        ui::SetDriver(previousDriver_);
        EXPECT_EQ(driver_->PendingBoxAnswers(), 0u) << "a box the test answered was never shown";
        driver_.reset();
    }

    testui::HeadlessDriver& driver() { return *driver_; }

private:
    std::shared_ptr<testui::HeadlessDriver> driver_;
    std::shared_ptr<ui::Driver> previousDriver_;
};

// The texts of all output lines the environment received, in order, each after its message type.
inline std::vector<std::string> OutputTexts(const host::Recorder& recorder) {
    std::vector<std::string> texts;
    for (const host::OutputLine& line : Recorded<host::OutputLine>(recorder))
        texts.push_back(std::to_string(line.type) + ":" + line.text);
    return texts;
}

// A page the process may not read: what an environment's bad pointer looks like.
class UnreadablePage {
public:
    UnreadablePage() : page_(mmap(nullptr, kSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {}
    ~UnreadablePage() {
        if (page_ != MAP_FAILED)
            munmap(page_, kSize);
    }
    UnreadablePage(const UnreadablePage&) = delete;
    UnreadablePage& operator=(const UnreadablePage&) = delete;
    bool Ok() const { return page_ != MAP_FAILED; }
    template <class T> T* As() const { return static_cast<T*>(page_); }

private:
    static constexpr size_t kSize = 4096;
    void* page_;
};

} // namespace providertest
