// A fresh liborbel.so through the host library with a project on a working copy served by svnserve
// on 127.0.0.1, which a test can stop and start again, and a headless driver that answers the
// provider's boxes and dialogs.
#pragma once

#include "platform/ui/driver.h"
#include "tests/support/ui/test_driver.h"
#include "tests/support/host/host_project_fixture.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace providertest {

// A headless driver in force for the test: a box without an answer fails it.
class DriverScope {
public:
    DriverScope() : driver_(std::make_shared<testui::HeadlessDriver>()) {
        driver_->SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
        previous_ = ui::SetDriver(driver_);
    }
    // Answers no box took are not a failure here: the tests compare the boxes shown instead, and
    // may answer a box that only some outcomes show.
    ~DriverScope() { ui::SetDriver(previous_); }
    DriverScope(const DriverScope&) = delete;
    DriverScope& operator=(const DriverScope&) = delete;

    testui::HeadlessDriver& driver() { return *driver_; }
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
    // The text of the last box with the caption, empty when none was shown.
    std::string LastBoxText(const std::string& caption) const {
        std::string text;
        for (const ui::BoxRecord& box : driver_->Boxes())
            if (box.request.caption == caption)
                text = box.request.text;
        return text;
    }

private:
    std::shared_ptr<testui::HeadlessDriver> driver_;
    std::shared_ptr<ui::Driver> previous_;
    size_t seen_ = 0;
};

// A project through a fresh liborbel.so with a headless driver in force for each test, made after the
// project's fixture and gone after it.
class HostDriverProjectTest : public HostProjectTest {
protected:
    void SetUp() override {
        HostProjectTest::SetUp();
        driver_.emplace();
    }
    void TearDown() override {
        HostProjectTest::TearDown();
        driver_.reset();
    }

    std::optional<DriverScope> driver_;
};

// A working copy of the repository's folder "project" checked out through svnserve, which the test
// stops and starts again on the same port.
class HostServerProjectTest : public HostDriverProjectTest {
protected:
    void TearDown() override {
        // The provider goes first (its background check may be asking the server), then the server,
        // then the driver that answered the provider's boxes.
        HostProjectTest::TearDown();
        server_.reset();
        driver_.reset();
    }

    // Anonymous users may read, or also write when `writable`.
    void ServeWorkingCopy(const testsupport::Tree& tree, bool writable = false) {
        repo().Import(tree, "project");
        testsupport::SvnServeConfig config;
        config.anonAccess = writable ? testsupport::AnonAccess::Write : testsupport::AnonAccess::Read;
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

    testsupport::SvnServe& server() { return *server_; }
    const testsupport::WorkingCopy& swc() { return *swc_; }
    DriverScope& boxes() { return *driver_; }

private:
    std::optional<testsupport::SvnServe> server_;
    std::optional<testsupport::WorkingCopy> swc_;
};

} // namespace providertest
