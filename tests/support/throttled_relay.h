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

    // Once the client sends `request`, the server's answers stop just before the `occurrence`th
    // appearance of `pattern` in them, until LetGo(): a line that stalls at that point of the answer.
    void HoldAnswer(std::string request, std::string pattern, int occurrence);
    // Whether the answers have stopped there.
    bool Holding();
    void LetGo();
    // svn://127.0.0.1:<Port()>/rel
    std::string Url(std::string_view rel) const;

private:
    void Accept();
    // Copies from one socket to the other until either ends; throttled at bytesPerSecond_.
    void Pump(int from, int to, bool throttled);
    // With a hold asked for: how many of the `size` bytes at `data` go on before it (all when it is
    // not due in them). `tail` keeps the direction's last bytes, for a text split between two reads.
    size_t BeforeHold(bool answer, std::string& tail, const char* data, size_t size);

    int serverPort_;
    size_t bytesPerSecond_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1}; // readable once the relay stops
    std::mutex lock_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    // The hold: armed until it has stopped the answers once.
    bool armed_ = false;
    bool requested_ = false;
    std::string request_;
    std::string pattern_;
    int left_ = 0;
    bool holding_ = false;
    std::vector<int> sockets_;
    std::vector<std::thread> threads_;
};

} // namespace testsupport
