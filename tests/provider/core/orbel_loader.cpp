#include "tests/provider/core/orbel_loader.h"

#include "tests/support/artifacts.h"
#include "tests/support/files.h"

#include <cstdio>
#include <stdexcept>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace orbeltest {

const std::vector<std::string> kExportNames = {
#define ORBEL_NAME(name) #name,
    ORBEL_EXPORTS(ORBEL_NAME)
#undef ORBEL_NAME
};

LoadedOrbel::LoadedOrbel(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    path_ = folder / "liborbel.so";
    std::filesystem::copy_file(testsupport::BuildArtifact("liborbel.so"), path_,
                               std::filesystem::copy_options::overwrite_existing);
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

StderrCapture::StderrCapture(const std::filesystem::path& file) : file_(file) {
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

void OrbelTest::SetUp() {
    SandboxTest::SetUp();
    driver_ = std::make_shared<ui::HeadlessDriver>();
    driver_->SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
    previousDriver_ = ui::SetDriver(driver_);
    orbel_ = std::make_unique<LoadedOrbel>(Path("provider"));
}

void OrbelTest::TearDown() {
    for (LPVOID session : sessions_)
        EXPECT_EQ(orbel_->SccUninitialize(session), SCC_OK);
    sessions_.clear();
    orbel_.reset();
    ui::SetDriver(previousDriver_);
    EXPECT_EQ(driver_->PendingBoxAnswers(), 0u) << "a box the test answered was never shown";
    driver_.reset();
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
    if (context != nullptr)
        sessions_.push_back(context);
    return context;
}

void OrbelTest::SetTestMode() {
    char version[TEST_VERSION_TEXT_SIZE] = {};
    ASSERT_EQ(orbel_->TestSetTestMode(version), 1);
}

} // namespace orbeltest
