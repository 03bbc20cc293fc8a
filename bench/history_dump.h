// What the history benchmarks share: the number of revisions to make, a session whose output says
// nothing, and the pieces of a Subversion dump file (property blocks and revision dates) that load
// thousands of revisions in seconds.
#pragma once

#include "bench/bench_world.h"
#include "platform/com/com.h"
#include "provider/core/ikwscc.h"
#include "provider/core/ikwsccout.h"
#include "provider/core/iroot.h"
#include "provider/provider.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Revisions of the file; ZARNIK_BENCH_REVISIONS changes it.
inline int Revisions() {
    const char* text = std::getenv("ZARNIK_BENCH_REVISIONS");
    return text != nullptr && std::atoi(text) > 2 ? std::atoi(text) : 5000;
}

class SilentOutput : public IKwSccOut {
public:
    bool WriteError(const char*) override { return true; }
    bool WriteWarning(const char*) override { return true; }
    bool WriteInfo(const char*) override { return true; }
    bool WriteStatus(const char*) override { return true; }
    bool ShowProgress(bool, HWND) override { return true; }
    bool Progress(int, int) override { return true; }
    bool GetInterface(int32_t, void** out) override {
        if (out != nullptr)
            *out = nullptr;
        return false;
    }
    void OnRelease(int32_t) override {}
    void OnAddRef(int32_t) override {}
    virtual ~SilentOutput() = default;
};

// A provider session that reports nothing, inside COM's lifetime.
class SilentSession {
public:
    SilentSession() {
        com::CoInitialize(nullptr);
        AssembleOrbel();
        auto* output = new CRoot<SilentOutput>();
        output->AddRef();
        const bool made = CreateProviderContextWithOutput(output, &session_);
        output->Release();
        if (!made) {
            com::CoUninitialize();
            throw std::runtime_error("cannot make a session");
        }
    }
    ~SilentSession() {
        session_->Release();
        com::CoUninitialize();
    }
    SilentSession(const SilentSession&) = delete;
    SilentSession& operator=(const SilentSession&) = delete;
    IKwScc* operator->() const { return session_; }
    IKwScc* get() const { return session_; }

private:
    IKwScc* session_ = nullptr;
};

// A sandbox folder that goes when the benchmark ends (after everything declared after it).
struct Sandbox {
    explicit Sandbox(const char* name) : path(MakeSandbox(name)) {}
    ~Sandbox() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// A new repository at `repo` holding what `dump` describes.
inline void LoadDump(const std::filesystem::path& repo, const std::string& dump) {
    Run({"svnadmin", "create", "--fs-type", "fsfs", repo.string()});
    const std::filesystem::path dumpFile = repo.parent_path() / "history.dump";
    std::ofstream(dumpFile, std::ios::binary) << dump;
    Run({"svnadmin", "load", "--quiet", "--file", dumpFile.string(), repo.string()});
}

// A dump file's property block.
inline std::string Props(const std::vector<std::pair<std::string, std::string>>& props) {
    std::string block;
    for (const auto& [key, value] : props)
        block += "K " + std::to_string(key.size()) + "\n" + key + "\nV " + std::to_string(value.size()) +
                 "\n" + value + "\n";
    return block + "PROPS-END\n";
}

// A revision's date: one second after the one before.
inline std::string Date(int revision) {
    char text[64];
    std::snprintf(text, sizeof text, "2020-01-%02dT%02d:%02d:%02d.000000Z", 1 + revision / 86400,
                  revision / 3600 % 24, revision / 60 % 60, revision % 60);
    return text;
}

} // namespace bench
