// What a program writes to stderr while a test looks, for messages meant for people.
#pragma once

#include "tests/support/files.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

// Collects what is written to file descriptor 2 while it lives.
class StderrCapture {
public:
    explicit StderrCapture(const std::filesystem::path& file) : file_(file) {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int fd = open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (saved_ < 0 || fd < 0) {
            if (saved_ >= 0)
                close(saved_);
            if (fd >= 0)
                close(fd);
            throw std::runtime_error("cannot capture stderr");
        }
        dup2(fd, STDERR_FILENO);
        close(fd);
    }
    ~StderrCapture() { Finish(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Ends the capture and gives what was written.
    std::string Finish() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, STDERR_FILENO);
            close(saved_);
            saved_ = -1;
            text_ = testsupport::ReadFile(file_);
        }
        return text_;
    }

private:
    std::filesystem::path file_;
    int saved_ = -1;
    std::string text_;
};

} // namespace testsupport
