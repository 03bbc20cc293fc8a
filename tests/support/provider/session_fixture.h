// What the session tests share: an output object that records its lines, and a fixture that
// makes connected sessions in a sandbox and releases them at the end.
#pragma once

#include "components/vexor/vexor.h"
#include "platform/com/com.h"
#include "platform/win/timeapi.h"
#include "provider/provider.h"
#include "provider/core/context_factory.h"
#include "provider/core/ikwsccout.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/session/project_record.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sessiontest {

// Collects what a session writes so that a test can compare it. Errors, warnings, infos and status
// lines land in one list in order of arrival, without their kind. The mutex lets a test read while
// another thread still writes, and readers get a copy.
class RecordingOutput : public IKwSccOut {
public:
    bool WriteError(const char* text) override { return Add(text); }
    bool WriteWarning(const char* text) override { return Add(text); }
    bool WriteInfo(const char* text) override { return Add(text); }
    bool WriteStatus(const char* text) override { return Add(text); }
    bool ShowProgress(bool, HWND) override { return true; }
    bool Progress(int done, int total) override {
        std::lock_guard<std::mutex> hold(mutex_);
        progress_.emplace_back(done, total);
        return true;
    }
    // Offers no further interface: the caller's pointer is cleared, if there is one, and the
    // answer is false.
    bool GetInterface(int32_t, void** out) override {
        if (out != nullptr)
            *out = nullptr;
        return false;
    }
    void OnRelease(int32_t) override {}
    void OnAddRef(int32_t) override {}
    virtual ~RecordingOutput() = default;

    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return lines_;
    }
    // Empties the lines only; the progress count keeps growing.
    void Clear() {
        std::lock_guard<std::mutex> hold(mutex_);
        lines_.clear();
    }
    size_t ProgressCount() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return progress_.size();
    }

private:
    bool Add(const char* text) {
        std::lock_guard<std::mutex> hold(mutex_);
        // A null text is kept as an empty line, so the call still shows in the list.
        lines_.emplace_back(text != nullptr ? text : "");
        return true;
    }
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<std::pair<int, int>> progress_;
};

// Polls until done() or a generous deadline; the answer of the last poll.
inline bool WaitUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One more poll after the deadline, so a condition met during the last sleep still counts.
    return done();
}

// Reads the handle under its lock; both null and INVALID_HANDLE_VALUE mean that no check is
// running.
inline bool OnlineCheckRunning() {
    CLockHolder hold(OnlineCheckLock);
    return OnlineCheckThread != INVALID_HANDLE_VALUE && OnlineCheckThread != nullptr;
}

class SessionTest : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(com::CoInitialize(nullptr)));
        output_ = new CRoot<RecordingOutput>();
        // The fixture's own reference keeps output() usable after sessions are released, until
        // TearDown gives it back.
        output_->AddRef();
    }
    // Sessions go before the output they write to, and COM is closed last. The globals in between
    // are process-wide, so they are reset here to keep one test's mode, batch state and last
    // project out of the next.
    void TearDown() override {
        for (IKwScc* context : contexts_)
            context->Release();
        contexts_.clear();
        output_->Release();
        TestMode = 0;
        InBatch = 0;
        BatchEnded = 0;
        {
            CLockHolder hold(ProviderLock);
            LastProjectUrl.Empty();
            LastProjectPath.Empty();
        }
        com::CoUninitialize();
    }

    // A connected session whose lines go to output().
    COrbelCvs& NewSession() {
        IKwScc* context = nullptr;
        EXPECT_TRUE(CreateProviderContextWithOutput(output_, &context));
        contexts_.push_back(context);
        return *static_cast<COrbelCvs*>(context);
    }
    // Takes the session off the list as well, so TearDown does not release it a second time. A
    // session that is not on the list is left alone.
    void ReleaseSession(COrbelCvs& session) {
        for (auto it = contexts_.begin(); it != contexts_.end(); ++it)
            if (*it == &session) {
                (*it)->Release();
                contexts_.erase(it);
                return;
            }
    }
    RecordingOutput& output() { return *output_; }

    // Waits until the multimedia timer has moved on from since.
    static void LetTimePass(DWORD since) {
        // Unsigned subtraction stays right when the timer wraps: from 0xFFFFFFFF to 1 is 2. Pass a
        // value taken from timeGetTime.
        WaitUntil([since] { return win::timeGetTime() - since >= 2; });
    }

private:
    CRoot<RecordingOutput>* output_ = nullptr;
    std::vector<IKwScc*> contexts_;
};

} // namespace sessiontest
