// What the end-to-end tests of the session cache, the on-line state and letter case share beyond
// the served project: svnserve's count of status requests and a pause longer than a given time.
#pragma once

#include "tests/support/host/host_server_fixture.h"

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

} // namespace providertest
