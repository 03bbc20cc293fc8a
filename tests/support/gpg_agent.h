// A gpg-agent of the test's own: the encrypted password store that Subversion's client reads on
// Linux. It runs in the foreground as the test's child, with its home in a folder of the test.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class GpgAgent {
public:
    // Whether the gpg-agent programs are on the PATH.
    static bool Installed();

    // Makes home (mode 0700), starts gpg-agent there and waits (bounded) until it answers.
    // Throws std::runtime_error with the agent's log when it does not come up.
    explicit GpgAgent(std::filesystem::path home);
    // Stops and reaps the agent.
    ~GpgAgent();
    GpgAgent(const GpgAgent&) = delete;
    GpgAgent& operator=(const GpgAgent&) = delete;

    const std::filesystem::path& Home() const { return home_; }
    // What GPG_AGENT_INFO holds for a client to find this agent.
    std::string AgentInfo() const;
    // Caches passphrase under id, as the agent does once a person has typed it at its prompt.
    void Preset(const std::string& id, const std::string& passphrase) const;

private:
    void Stop();
    std::string Log() const;

    std::filesystem::path home_;
    std::filesystem::path socket_;
    int pid_ = -1;
};

} // namespace testsupport
