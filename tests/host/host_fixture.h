// What the host tests share: the fake provider (tests/support/fake_provider) loaded through the host's own
// loader, its call log, and the built scc-host.
#pragma once

#include "host/environment.h"
#include "host/provider.h"
#include "tests/support/artifacts.h"
#include "tests/support/fake_provider/fake_provider.h"
#include "tests/support/host/recorded.h"
#include "tests/support/runner.h"
#include "tests/support/sandbox.h"

#include <cstddef>
#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace hosttest {

inline std::filesystem::path FakeProviderPath() {
    return FAKE_PROVIDER;
}

inline std::filesystem::path PartialProviderPath() {
    return FAKE_PROVIDER_PARTIAL;
}

inline std::filesystem::path SccHostProgram() {
    return HOST_SCC_HOST_PROGRAM;
}

// Runs the built scc-host on script with the real provider, liborbel.so.
inline testsupport::RunResult RunOrbelScript(const std::filesystem::path& script,
                                             const testsupport::RunOptions& options = {}) {
    return testsupport::RunProgram({SccHostProgram().string(), "--provider",
                                    testsupport::BuildArtifact("liborbel.so").string(), script.string()},
                                   options);
}

// A symbol of a library the provider loaded (the fake provider's own controls); null when there is none.
inline void* SymbolOf(const host::Provider& provider, const char* name) {
    // The library is loaded already: this only finds it, and leaves it loaded as the provider holds it.
    void* handle = dlopen(provider.path().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return nullptr;
    void* address = dlsym(handle, name);
    dlclose(handle);
    return address;
}

// The log lines the fake provider wrote since the last take.
inline std::vector<std::string> TakeLog(const host::Provider& provider) {
    auto take = reinterpret_cast<FakeProviderTakeLogFn>(SymbolOf(provider, "FakeProviderTakeLog"));
    if (take == nullptr)
        return {"(the provider has no FakeProviderTakeLog)"};
    std::vector<char> buffer(1 << 16);
    take(buffer.data(), buffer.size());
    std::vector<std::string> lines;
    std::string text(buffer.data());
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A sandbox, the fake provider loaded and an environment on it, with the log emptied.
class RecorderTest : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        provider_ = std::make_unique<host::Provider>(FakeProviderPath());
        env_ = std::make_unique<host::Environment>(*provider_);
        TakeLog(*provider_);
    }
    void TearDown() override {
        env_.reset();
        provider_.reset();
    }

    host::Provider& provider() { return *provider_; }
    host::Environment& env() { return *env_; }
    std::vector<std::string> Log() { return TakeLog(*provider_); }
    // The records of one kind that arrived since the last SkipRecords.
    template <typename T> std::vector<T> Recorded() const {
        return providertest::Recorded<T>(env_->recorder(), skipped_);
    }
    void SkipRecords() { skipped_ = env_->recorder().RecordCount(); }
    // Initializes and empties the log and skips the records so far.
    void Initialized() {
        ASSERT_EQ(env_->Initialize("Host Test").result, SCC_OK);
        Log();
        SkipRecords();
    }
    // Opens a project (which registers the text-out procedure), empties the log and skips the records.
    void OpenedProject() {
        Initialized();
        ASSERT_EQ(env_->OpenProject({"u", "p", "/w", "file:///r"}, host::Comment::None(), 0).result, SCC_OK);
        Log();
        SkipRecords();
    }

    std::unique_ptr<host::Provider> provider_;
    std::unique_ptr<host::Environment> env_;
    size_t skipped_ = 0;
};

} // namespace hosttest
