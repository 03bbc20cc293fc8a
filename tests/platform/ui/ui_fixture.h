// A headless driver per test, whose failures fail the test, in a sandbox of its own (registry,
// home, temporary folder); the timer clock and held keys are put back afterwards.
#pragma once

#include "tests/support/ui/test_driver.h"
#include "platform/ui/mfc.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace uitest {

constexpr int kDeadlineMs = 30000;

// Polls until `done` holds or the generous deadline passed.
inline bool Eventually(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        driver_ = std::make_shared<testui::HeadlessDriver>();
        driver_->SetFailureHandler([this](const std::string& text) {
            std::lock_guard<std::mutex> hold(lock_);
            if (expectFailures_)
                failures_.push_back(text);
            else
                ADD_FAILURE() << text;
        });
        previous_ = ui::SetDriver(driver_);
    }

    void TearDown() override {
        ui::SetDriver(previous_);
        win::SetTimerClockForTesting(nullptr);
        for (int key : {VK_SHIFT, VK_CONTROL})
            ui::HeldKeys()[key] = false;
    }

    // From now on failures are collected instead of failing the test.
    void ExpectFailures() {
        std::lock_guard<std::mutex> hold(lock_);
        expectFailures_ = true;
    }
    std::vector<std::string> CollectedFailures() {
        std::lock_guard<std::mutex> hold(lock_);
        return failures_;
    }

    testui::HeadlessDriver& Driver() { return *driver_; }

    testsupport::Sandbox sandbox_{"ui"};

private:
    std::shared_ptr<testui::HeadlessDriver> driver_;
    std::shared_ptr<ui::Driver> previous_;
    std::mutex lock_;
    bool expectFailures_ = false;
    std::vector<std::string> failures_;
};

} // namespace uitest
