/*
 * Sets up and takes down what the export tests run on. HostTest installs a headless driver, loads
 * a copy of the library and builds an environment on it, then undoes these steps in reverse;
 * InProcessTest resets a set of process-wide globals before and after the test body. The helpers
 * beside them turn recorded output into strings a test can compare and send descriptor 2 into a
 * file until the capture ends.
 */
#include "tests/provider/exports/exports_fixture.h"

#include "provider/core/export_state.h"
#include "provider/core/process_state.h"
#include "tests/support/artifacts.h"
#include "tests/support/files.h"

#include <cstdio>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

#include <variant>

namespace exportstest {

std::filesystem::path CopyArtifact(const std::string& name, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::path copy = folder / name;
    std::filesystem::copy_file(testsupport::BuildArtifact(name), copy,
                               std::filesystem::copy_options::overwrite_existing);
    return copy;
}

// The numeric type leads each text, so a line of type 2 reading "done" becomes "2:done".
std::vector<std::string> OutputTexts(const host::Recorder& recorder) {
    std::vector<std::string> texts;
    for (const host::OutputLine& line : recorder.All<host::OutputLine>())
        texts.push_back(std::to_string(line.type) + ":" + line.text);
    return texts;
}

StderrCapture::StderrCapture(const std::filesystem::path& file) : file_(file) {
    // Text still buffered from before the capture has to reach the old stderr, not the file.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int fd = open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (saved_ < 0 || fd < 0)
        throw std::runtime_error("cannot capture stderr");
    dup2(fd, STDERR_FILENO);
    close(fd);
}

StderrCapture::~StderrCapture() {
    Finish();
}

// Only the first call restores descriptor 2 and reads the file. It sets saved_ to -1, so later
// calls, the destructor's included, just return the kept text.
std::string StderrCapture::Finish() {
    if (saved_ >= 0) {
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
        text_ = testsupport::ReadFile(file_);
    }
    return text_;
}

void HostTest::SetUp() {
    SandboxTest::SetUp();
    driver_ = std::make_shared<ui::HeadlessDriver>();
    driver_->SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
    previousDriver_ = ui::SetDriver(driver_);
    provider_ = std::make_unique<host::Provider>(CopyArtifact("liborbel.so", Path("provider")));
    env_ = std::make_unique<host::Environment>(*provider_);
}

void HostTest::TearDown() {
    // The environment was built on a reference to the provider, so it goes first; the driver stays
    // installed until both are gone.
    env_.reset();
    provider_.reset();
    ui::SetDriver(previousDriver_);
    EXPECT_EQ(driver_->PendingBoxAnswers(), 0u) << "a box the test answered was never shown";
    driver_.reset();
}

void HostTest::Initialize(const std::string& caller) {
    ASSERT_EQ(env_->Initialize(caller).result, SCC_OK);
}

void HostTest::SetTestMode() {
    ASSERT_EQ(env_->TestSetTestMode().result, 1);
}

void HostTest::SetOption(const std::string& path, const std::string& value) {
    ASSERT_EQ(env_->TestSetOptions({{0, path, value}}), 1);
}

namespace {

void ResetProcessState() {
    TestMode = 0;
    CallerIsSlickEditOrLabView = 0;
    CallerIsVssProvider = 0;
    CallerIsPowerBuilder = 0;
    ChangedFilesEnumerated = false;
    SharedGetOptions = CAdvancedGetOptions();
    // Held until the function returns, so the two resets below happen under the provider's lock.
    CLockHolder hold(ProviderLock);
    LastAuxProjPath.Empty();
    RememberedOptionsPresent = false;
}

} // namespace

void InProcessTest::SetUp() {
    SandboxTest::SetUp();
    ResetProcessState();
}

void InProcessTest::TearDown() {
    ResetProcessState();
}

} // namespace exportstest
