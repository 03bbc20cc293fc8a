// A fresh liborbel.so loaded through the host library, in test mode, with a project open on a real
// working copy of a file:// repository.
#pragma once

#include "host/environment.h"
#include "platform/ui/dialogcore.h"
#include "platform/win/message.h"
#include "host/provider.h"
#include "tests/support/testsupport.h"

#include "scc/scc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace providertest {

// Polls until done() or a generous deadline; the answer of the last poll.
inline bool WaitUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// Polls until done() or `bound`, handling the calling thread's messages meanwhile: an environment's
// call on another thread sends to the windows this thread made for it. The answer of the last poll.
inline bool WaitPumping(const std::function<bool()>& done,
                        std::chrono::milliseconds bound = std::chrono::seconds(60)) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        ui::PumpMessages();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        win::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Whether the call behind `call` has ended.
template <class T> bool Ended(const std::future<T>& call) {
    return call.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// However the scope ends, a failed assertion included, this thread's messages are handled until
// the call has ended (at most four minutes): the call sends to windows of this thread, so its
// future could not end otherwise.
template <class T> class PumpedUntilEnded {
public:
    explicit PumpedUntilEnded(const std::future<T>& call) : call_(call) {}
    // A future already read (get()) has ended.
    ~PumpedUntilEnded() {
        WaitPumping([this] { return !call_.valid() || Ended(call_); }, std::chrono::minutes(4));
    }
    PumpedUntilEnded(const PumpedUntilEnded&) = delete;
    PumpedUntilEnded& operator=(const PumpedUntilEnded&) = delete;

private:
    const std::future<T>& call_;
};

class HostProjectTest : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        std::filesystem::create_directories(Path("provider"));
        std::filesystem::copy_file(testsupport::BuildArtifact("liborbel.so"), Path("provider/liborbel.so"));
        provider_ = std::make_unique<host::Provider>(Path("provider/liborbel.so"));
        env_ = std::make_unique<host::Environment>(*provider_);
        svn_.emplace(sandbox());
        repo_.emplace(testsupport::Repository::Create(*svn_, Path("repo")));
    }
    void TearDown() override {
        env_.reset();
        provider_.reset();
    }

    // Imports tree as the repository's folder "project" and checks it out into "wc".
    void MakeWorkingCopy(const testsupport::Tree& tree) {
        repo_->Import(tree, "project");
        CheckOutProject();
    }
    // Checks the repository's folder "project" out into "wc".
    void CheckOutProject() { wc_.emplace(repo_->Checkout(Path("wc"), "project")); }

    // Initialises a context (in test mode unless asked otherwise) and opens the project at rel of the
    // working copy.
    void OpenProject(const std::string& rel = {}, bool testMode = true) {
        ASSERT_EQ(env_->Initialize("Zarnik Test Host").result, SCC_OK);
        if (testMode) {
            ASSERT_EQ(env_->TestSetTestMode().result, 1);
        }
        std::string url = repo_->Url("project");
        if (!rel.empty())
            url += "/" + rel;
        host::OpenProjectResult opened =
            env_->OpenProject({"tester", "project", wc_->Path(rel).string(), url}, host::Comment::None(), 0);
        ASSERT_EQ(opened.result, SCC_OK);
    }

    void SetOption(const std::string& path, const std::string& value) {
        ASSERT_EQ(env_->TestSetOptions({{0, path, value}}), 1);
    }

    // The flags SccQueryInfo gives for one file of the working copy.
    LONG FlagsOf(const std::string& rel) {
        host::StatusResult result = env_->QueryInfo({wc_->Path(rel).string()});
        EXPECT_EQ(result.result, SCC_OK);
        return result.status.empty() ? host::kStatusNotWritten : result.status[0];
    }

    host::Environment& env() { return *env_; }
    // The provider the environment loaded, for more environments of the same process.
    host::Provider& provider() { return *provider_; }
    const testsupport::Svn& svn() { return *svn_; }
    const testsupport::Repository& repo() { return *repo_; }
    const testsupport::WorkingCopy& wc() { return *wc_; }

private:
    std::unique_ptr<host::Provider> provider_;
    std::unique_ptr<host::Environment> env_;
    std::optional<testsupport::Svn> svn_;
    std::optional<testsupport::Repository> repo_;
    std::optional<testsupport::WorkingCopy> wc_;
};

} // namespace providertest
