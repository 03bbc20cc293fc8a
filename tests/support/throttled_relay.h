// A slow line in front of a server on 127.0.0.1: a TCP relay whose own port on 127.0.0.1 passes each
// connection on to the server, what the client sends at once and what the server sends at a given
// number of bytes a second, in small pieces, as a slow network would. For an svnserve, the URL
// svn://127.0.0.1:<Port()>/... reaches the same repositories slowly.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testsupport {

class ThrottledRelay {
public:
    // Listens at once; throws std::system_error when it cannot.
    ThrottledRelay(int serverPort, size_t bytesPerSecond);
    // Ends every connection and joins its threads.
    ~ThrottledRelay();
    ThrottledRelay(const ThrottledRelay&) = delete;
    ThrottledRelay& operator=(const ThrottledRelay&) = delete;

    int Port() const { return port_; }
    // svn://127.0.0.1:<Port()>/rel
    std::string Url(std::string_view rel) const;

private:
    void Accept();
    // Copies from one socket to the other until either ends; throttled at bytesPerSecond_.
    void Pump(int from, int to, bool throttled);

    int serverPort_;
    size_t bytesPerSecond_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1}; // readable once the relay stops
    std::mutex lock_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::vector<int> sockets_;
    std::vector<std::thread> threads_;
};

} // namespace testsupport
