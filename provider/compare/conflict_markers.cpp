/*
 * Takes conflict-marked text apart, tidies what diff3 merged, and reads and replaces whole files.
 * Both text jobs cut their input into Line views and walk them in order: SplitConflictText with a
 * state that says which side a line belongs to, TwoSidedMarkers with an index that can jump over a
 * base section. They work on strings alone; the callers pair them with ReadWholeFile and
 * ReplaceFileContent. Splitting finds a marker anywhere in a line, while TwoSidedMarkers wants the
 * opening and middle markers at its start.
 */
#include "provider/compare/conflict_markers.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Owns one file descriptor and closes it when the scope ends; a negative value, as a failed open
// gives, owns nothing.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    bool Valid() const { return fd_ >= 0; }
    int Get() const { return fd_; }
    // False when the close reports a failed write.
    bool Close() {
        // fd_ is cleared before the close, so the destructor cannot close the same number again
        // after an explicit Close().
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || close(fd) == 0;
    }

private:
    int fd_;
};

constexpr std::string_view kOpen = "<<<<<<<";
constexpr std::string_view kBase = "|||||||";
constexpr std::string_view kMiddle = "=======";
constexpr std::string_view kClose = ">>>>>>>";

struct Line {
    std::string_view content; // without its line end
    std::string_view end;     // "\n", "\r\n", or empty for a last line without one
};

// The views point into text, which must outlive the result and stay unchanged. "a\r\nb" gives
// {"a", "\r\n"} and {"b", ""}; an empty text gives no lines.
std::vector<Line> Lines(const std::string& text) {
    std::vector<Line> lines;
    std::string_view all(text);
    size_t start = 0;
    while (start < all.size()) {
        size_t newline = all.find('\n', start);
        if (newline == std::string_view::npos) {
            lines.push_back({all.substr(start), {}});
            break;
        }
        size_t contentEnd = newline > start && all[newline - 1] == '\r' ? newline - 1 : newline;
        lines.push_back(
            {all.substr(start, contentEnd - start), all.substr(contentEnd, newline + 1 - contentEnd)});
        start = newline + 1;
    }
    return lines;
}

size_t MarkerAt(std::string_view content, std::string_view marker) {
    return content.find(marker);
}

bool BeginsWith(std::string_view content, std::string_view marker) {
    return MarkerAt(content, marker) == 0;
}

void Put(std::string& out, std::string_view content, std::string_view end) {
    out.append(content);
    out.append(end);
}

} // namespace

// first and second are cleared before text is read, so neither may be the same string as text. For
// the lines a, <<<<<<<, b, =======, c, >>>>>>> the result is a, b in first and a, c in second.
bool SplitConflictText(const std::string& text, std::string& first, std::string& second) {
    first.clear();
    second.clear();
    if (text.find(kOpen) == std::string::npos)
        return false;
    enum class State { Outside, First, Base, Second } state = State::Outside;
    for (const Line& line : Lines(text)) {
        size_t at = std::string_view::npos;
        switch (state) {
        case State::Outside:
            if ((at = MarkerAt(line.content, kOpen)) != std::string_view::npos) {
                if (at > 0) {
                    Put(first, line.content.substr(0, at), line.end);
                    Put(second, line.content.substr(0, at), line.end);
                }
                state = State::First;
            } else {
                Put(first, line.content, line.end);
                Put(second, line.content, line.end);
            }
            break;
        case State::First:
            if ((at = MarkerAt(line.content, kMiddle)) != std::string_view::npos) {
                if (at > 0)
                    Put(first, line.content.substr(0, at), line.end);
                state = State::Second;
            } else if ((at = MarkerAt(line.content, kBase)) != std::string_view::npos) {
                if (at > 0)
                    Put(first, line.content.substr(0, at), line.end);
                state = State::Base;
            } else {
                Put(first, line.content, line.end);
            }
            break;
        // Base text belongs to neither side, so what stands before "=======" in its line is
        // dropped too.
        case State::Base:
            if (MarkerAt(line.content, kMiddle) != std::string_view::npos)
                state = State::Second;
            break;
        // Only a closing marker ends this side; a further "=======" is kept as ordinary text.
        case State::Second:
            if ((at = MarkerAt(line.content, kClose)) != std::string_view::npos) {
                if (at > 0)
                    Put(second, line.content.substr(0, at), line.end);
                state = State::Outside;
            } else {
                Put(second, line.content, line.end);
            }
            break;
        }
    }
    return true;
}

std::string TwoSidedMarkers(const std::string& diff3Output, const std::string& basePath) {
    const std::vector<Line> lines = Lines(diff3Output);
    std::string out;
    bool sameChange = false;
    // Skips from line i to the first line that begins with "=======", inclusive; gives the index
    // of the line after it and that line's end.
    auto skipPastMiddle = [&](size_t i, std::string_view& end) {
        for (; i < lines.size(); ++i) {
            // A "=======" in the middle of a base line is text and does not end the section.
            if (BeginsWith(lines[i].content, kMiddle)) {
                end = lines[i].end;
                return i + 1;
            }
        }
        return i;
    };
    for (size_t i = 0; i < lines.size();) {
        std::string_view content = lines[i].content;
        std::string_view end = lines[i].end;
        if (BeginsWith(content, kOpen)) {
            sameChange = false;
            // With basePath "old.c", the lines "<<<<<<< old.c", x, "=======", y, ">>>>>>> new.c"
            // come out as y alone: x is skipped here and sameChange drops the closing marker
            // later.
            if (!basePath.empty() && content.find(basePath) != std::string_view::npos) {
                // Only the base differs: the block keeps its last lines, without markers.
                sameChange = true;
                std::string_view ignored;
                i = skipPastMiddle(i + 1, ignored);
                continue;
            }
        }
        size_t at = MarkerAt(content, kClose);
        if (at != std::string_view::npos) {
            if (sameChange) {
                if (at == 0) {
                    ++i;
                    continue;
                }
                // The text before the marker is real content; it is written with the line's end by
                // the last Put below.
                content = content.substr(0, at);
            } else if (at > 0) {
                Put(out, content.substr(0, at), end);
                content = content.substr(at);
            }
        }
        at = MarkerAt(content, kBase);
        if (at != std::string_view::npos) {
            // Text before the marker ends the first side; the base section goes whole.
            if (at > 0)
                Put(out, content.substr(0, at), end);
            std::string_view middleEnd = end;
            // The skip also consumes the "=======" line, so it is written again with that line's
            // own end. If none follows, i reaches the end of the lines and the marker takes the
            // end of the base marker's line.
            i = skipPastMiddle(i + 1, middleEnd);
            Put(out, kMiddle, middleEnd);
            continue;
        }
        Put(out, content, end);
        ++i;
    }
    return out;
}

// text is left alone when the open fails, but may hold part of the file when a later read does.
bool ReadWholeFile(const std::string& path, std::string& text) {
    Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid())
        return false;
    text.clear();
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        text.append(buffer, static_cast<size_t>(got));
    }
}

bool ReplaceFileContent(const std::string& path, const std::string& content) {
    mode_t mode = 0644;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        // The rename would put a plain file in place of a folder or device, so anything but a
        // regular file is refused.
        if (!S_ISREG(info.st_mode))
            return false;
        // A read-only 0444 file becomes 0644; a file that does not exist yet gets 0644.
        mode = (info.st_mode & 07777) | S_IWUSR;
    }
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // "src/a.c" gives "src/.a.c.XXXXXX". The same folder keeps both names on one file system,
    // which rename needs. mkostemp fills in the X characters in place, so temp then holds the real
    // name.
    std::string temp = folder + "/." + name + ".XXXXXX";
    Descriptor fd(mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.Valid())
        return false;
    bool written = true;
    // write may take only part of the data, so done moves on by what was accepted; empty content
    // skips the loop.
    for (size_t done = 0; done < content.size() && written;) {
        ssize_t put = write(fd.Get(), content.data() + done, content.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            written = false;
        else
            done += static_cast<size_t>(put);
    }
    // mkostemp creates the file for its owner alone, hence the fchmod. The fsync comes before the
    // rename so that the final name does not reach a file whose data is not yet on disk.
    written = written && fchmod(fd.Get(), mode) == 0 && fsync(fd.Get()) == 0;
    // Close() stands first so that it runs even after a failed write.
    written = fd.Close() && written;
    if (!written || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return false;
    }
    return true;
}
