/*
 * Builds and takes down the surroundings for two kinds of tests. Host tests get their own copy of
 * the library, a provider loaded from it and an environment on top. In-process tests share the
 * program's globals, which one routine resets before and after each test.
 */
#include "tests/provider/core/exports_fixture.h"

#include "provider/core/export_state.h"
#include "provider/core/process_state.h"

namespace exportstest {

void HostTest::SetUp() {
    DriverSandboxTest::SetUp();
    provider_ = std::make_unique<host::Provider>(CopyArtifact("liborbel.so", Path("provider")));
    env_ = std::make_unique<host::Environment>(*provider_);
}

void HostTest::TearDown() {
    // The environment was built on the provider, so it has to go first.
    env_.reset();
    provider_.reset();
    DriverSandboxTest::TearDown();
}

void HostTest::Initialize(const std::string& caller) {
    // A failed ASSERT here leaves only this helper; the calling test runs on.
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
    // The remaining two values are reset with the provider's lock held; the holder releases it on
    // return.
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
