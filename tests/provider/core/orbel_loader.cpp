/*
 * Loads a private copy of liborbel.so, fills one function pointer for each exported name, and
 * builds the test fixture on top of it. ORBEL_EXPORTS produces both the name list and the
 * pointers, so the two cannot drift apart. The fixture loads the copy after the sandbox is set up,
 * remembers the sessions it makes, and releases them before it unloads the library.
 */
#include "tests/provider/core/orbel_loader.h"

#include <stdexcept>

#include <dlfcn.h>

namespace orbeltest {

const std::vector<std::string> kExportNames = {
#define ORBEL_NAME(name) #name,
    ORBEL_EXPORTS(ORBEL_NAME)
#undef ORBEL_NAME
};

LoadedOrbel::LoadedOrbel(const std::filesystem::path& folder) {
    path_ = providertest::CopyArtifact("liborbel.so", folder);
    // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL
    // keeps the copy's symbols from serving libraries loaded later.
    handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr)
        throw std::runtime_error(std::string("cannot load the provider: ") + dlerror());
#define ORBEL_RESOLVE(name)                                                                                  \
    name = reinterpret_cast<decltype(name)>(dlsym(handle_, #name));                                          \
    if (name == nullptr)                                                                                     \
        throw std::runtime_error("the provider lacks " #name);
    ORBEL_EXPORTS(ORBEL_RESOLVE)
#undef ORBEL_RESOLVE
}

LoadedOrbel::~LoadedOrbel() {
    if (handle_ != nullptr)
        dlclose(handle_);
}

void OrbelTest::SetUp() {
    DriverSandboxTest::SetUp();
    orbel_ = std::make_unique<LoadedOrbel>(Path("provider"));
}

void OrbelTest::TearDown() {
    // Sessions go first, since SccUninitialize is code inside the library that the reset below
    // unloads.
    for (LPVOID session : sessions_)
        EXPECT_EQ(orbel_->SccUninitialize(session), SCC_OK);
    sessions_.clear();
    orbel_.reset();
    DriverSandboxTest::TearDown();
}

LPVOID OrbelTest::Initialize(const char* caller) {
    LPVOID context = nullptr;
    char name[SCC_NAME_SIZE] = {};
    char label[SCC_AUXLABEL_SIZE] = {};
    LONG caps = 0, checkoutComment = 0, comment = 0;
    EXPECT_EQ(
        orbel_->SccInitialize(&context, nullptr, caller, name, &caps, label, &checkoutComment, &comment),
        SCC_OK);
    EXPECT_NE(context, nullptr);
    // Only a real session is kept, so TearDown never passes a null one on.
    if (context != nullptr)
        sessions_.push_back(context);
    return context;
}

void OrbelTest::SetTestMode() {
    char version[TEST_VERSION_TEXT_SIZE] = {};
    ASSERT_EQ(orbel_->TestSetTestMode(version), 1);
}

} // namespace orbeltest
