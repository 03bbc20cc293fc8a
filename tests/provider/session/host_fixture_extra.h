// What the end-to-end tests of the session cache, the on-line state and letter case share beyond
// HostProjectTest: svnserve's count of status requests, a pause longer than a given time, and a project
// on a working copy served by svnserve on 127.0.0.1, with boxes answered by a headless driver.
#pragma once

#include "platform/ui/driver.h"
#include "platform/ui/headless.h"
#include "tests/support/host/host_project_fixture.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace providertest {

// How many status requests (the client's status with the server asked) svnserve logged for the
// repository path `path` ("/project"): the server's own count, with no help from the provider.
inline size_t StatusRequestsIn(const std::string& log, const std::string& path) {
    size_t count = 0;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        // "<pid> <time> <host> <user> <repository> status <path> r<revision> ..."
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word && fields.size() < 7;)
            fields.push_back(word);
        if (fields.size() == 7 && fields[5] == "status" && fields[6] == path)
            ++count;
    }
    return count;
}

// Returns once more than `pause` has passed since `since` on the steady clock. This only makes sure
// a pause is long enough to count; no result is decided by it.
inline void PauseLongerThan(std::chrono::steady_clock::time_point since, std::chrono::milliseconds pause) {
    auto until = since + pause + std::chrono::milliseconds(5);
    while (std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_until(until);
}

// A headless driver in force for the test: a box without an answer fails it.
class DriverScope {
public:
    DriverScope() : driver_(std::make_shared<ui::HeadlessDriver>()) {
        driver_->SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
        previous_ = ui::SetDriver(driver_);
    }
    // Answers no box took are not a failure here: the tests compare the boxes shown instead, and
    // may answer a box that only some outcomes show.
    ~DriverScope() { ui::SetDriver(previous_); }
    DriverScope(const DriverScope&) = delete;
    DriverScope& operator=(const DriverScope&) = delete;

    ui::HeadlessDriver& driver() { return *driver_; }
    // The captions of the boxes shown since the last call.
    std::vector<std::string> TakeCaptions() {
        std::vector<ui::BoxRecord> boxes = driver_->Boxes();
        std::vector<std::string> captions;
        for (size_t i = seen_; i < boxes.size(); ++i)
            captions.push_back(boxes[i].request.caption);
        seen_ = boxes.size();
        return captions;
    }
    std::vector<ui::BoxRecord> Boxes() const { return driver_->Boxes(); }

private:
    std::shared_ptr<ui::HeadlessDriver> driver_;
    std::shared_ptr<ui::Driver> previous_;
    size_t seen_ = 0;
};

// A working copy of the repository's folder "project" checked out through svnserve, which the test
// stops and starts again on the same port.
class HostServerProjectTest : public HostProjectTest {
protected:
    void SetUp() override {
        HostProjectTest::SetUp();
        driver_.emplace();
    }
    void TearDown() override {
        // The provider goes first (its background check may be asking the server), then the server,
        // then the driver that answered the provider's boxes.
        HostProjectTest::TearDown();
        server_.reset();
        driver_.reset();
    }

    void ServeWorkingCopy(const testsupport::Tree& tree) {
        repo().Import(tree, "project");
        testsupport::SvnServeConfig config;
        config.anonAccess = testsupport::AnonAccess::Read;
        server_.emplace(repo(), config);
        svn().Checkout(server_->Url("project"), Path("swc"));
        swc_.emplace(Path("swc"), svn());
    }

    // Initialises a context (in test mode when asked) and opens the served working copy as an
    // environment does with what it stored of an earlier binding.
    void OpenServedProject(bool testMode) {
        ASSERT_EQ(env().Initialize("Zarnik Test Host").result, SCC_OK);
        if (testMode) {
            ASSERT_EQ(env().TestSetTestMode().result, 1);
        }
        host::OpenProjectResult opened = env().OpenProject(
            {"tester", "project", swc_->Root().string(), server_->Url()}, host::Comment::None(), 0);
        ASSERT_EQ(opened.result, SCC_OK);
    }

    LONG ServedFlagsOf(const std::string& rel) {
        host::StatusResult result = env().QueryInfo({swc_->Path(rel).string()});
        EXPECT_EQ(result.result, SCC_OK);
        return result.status.empty() ? host::kStatusNotWritten : result.status[0];
    }

    size_t StatusRequests(const std::string& path) { return StatusRequestsIn(server_->Log(), path); }

    testsupport::SvnServe& server() { return *server_; }
    const testsupport::WorkingCopy& swc() { return *swc_; }
    DriverScope& boxes() { return *driver_; }

private:
    std::optional<DriverScope> driver_;
    std::optional<testsupport::SvnServe> server_;
    std::optional<testsupport::WorkingCopy> swc_;
};

} // namespace providertest
