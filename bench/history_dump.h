// What the history benchmarks share: the number of revisions to make, an output that says nothing,
// and the pieces of a Subversion dump file (property blocks and revision dates) that load thousands
// of revisions in seconds.
#pragma once

#include "provider/core/ikwsccout.h"

#include <cstdio>
#include <cstdlib>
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
