// A sandbox with the provider's settings in memory, COM on the test's thread, and the session's
// shared queues empty before and after each test.
#pragma once

#include "components/components.h"
#include "platform/com/runtime.h"
#include "provider/core/process_state.h"
#include "provider/core/settings.h"
#include "provider/session/change_queues.h"
#include "provider/session/monitor_worker.h"
#include "tests/support/testsupport.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

class WatchTest : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(com::CoInitialize(nullptr)));
        ASSERT_TRUE(components::Registered());
        TestMode = 1;
        ClearTestSettings();
        ClearChangeQueues();
        // The worker's choosers are the test's stand-ins, or none.
        SetMonitorChoosers({});
    }
    void TearDown() override {
        StopMonitorWorker();
        SetMonitorChoosers({});
        ClearChangeQueues();
        ClearTestSettings();
        TestMode = 0;
        com::CoUninitialize();
    }

    static void SetOption(const char* path, const char* value) {
        ASSERT_TRUE(ApplyTestSetting(static_cast<int>(TestSettingOp::Set), path, value));
    }

    // Polls until the condition holds, for at most the deadline; true when it held.
    static bool WaitFor(const std::function<bool()>& condition,
                        std::chrono::milliseconds deadline = std::chrono::seconds(15)) {
        auto end = std::chrono::steady_clock::now() + deadline;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // A queue's state under the provider's lock.
    template <class F> static auto Locked(F read) {
        CLockHolder hold(ProviderLock);
        return read();
    }

    static std::string Slash(const std::filesystem::path& path) { return path.generic_string(); }
};
