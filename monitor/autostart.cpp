/*
 * Keeps the start-up value in a desktop entry in the user's configuration folder. Writing quotes
 * the value in two layers, builds the whole text in memory and swaps the file in by a rename;
 * reading scans the lines and undoes the layers in the reverse order. An empty value is stored as
 * a hidden entry, so that it reads back as present but empty. Nothing is kept between calls: the
 * path is worked out from the environment each time.
 */
#include "monitor/autostart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tillet {

namespace {

constexpr const char* kExecKey = "Exec=";
constexpr const char* kHiddenKey = "Hidden=";

std::string ConfigHome() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the base directory standard asks.
    if (config != nullptr && config[0] == '/')
        return config;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.config";
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Writes the whole file beside its place and renames it over, so a reader never sees half of it.
bool ReplaceFile(const std::string& path, const std::string& content) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::string temporary = path + ".new";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // A short write counts as a failure, so cut text is unlinked and never renamed over the old
    // entry.
    bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    written = ::close(fd) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

std::string AutostartEntryPath() {
    return ConfigHome() + "/autostart/ZarnikTillet.desktop";
}

// For the path /a$b% the first pass gives "/a\$b%%" and the second, which doubles backslashes,
// gives "/a\\$b%%".
std::string QuoteExecArgument(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string escaped;
    for (char c : quoted) {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string UnquoteExecArgument(const std::string& exec) {
    std::string quoted;
    for (size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size() && exec[i + 1] == '\\')
            ++i;
        quoted += exec[i];
    }
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        return {};
    std::string path;
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        char c = quoted[i];
        // An escape needs a character before the closing quote; without one it stays as it is.
        if ((c == '\\' || c == '%') && i + 2 < quoted.size())
            c = quoted[++i];
        path += c;
    }
    return path;
}

bool ReadStartupValue(std::string& value) {
    std::ifstream in(AutostartEntryPath());
    if (!in)
        return false;
    std::string line, exec;
    bool hidden = false;
    while (std::getline(in, line)) {
        if (StartsWith(line, kExecKey))
            exec = line.substr(std::string(kExecKey).size());
        else if (StartsWith(line, kHiddenKey))
            hidden = line.substr(std::string(kHiddenKey).size()) == "true";
    }
    // A hidden entry gives an empty value whatever its Exec line says.
    value = hidden ? std::string() : UnquoteExecArgument(exec);
    return true;
}

bool WriteStartupValue(const std::string& value) {
    // A line break would end the Exec line and turn the rest of the path into a line of its own.
    if (value.find_first_of("\r\n") != std::string::npos)
        return false;
    std::ostringstream entry;
    entry << "[Desktop Entry]\n"
          << "Type=Application\n"
          << "Name=Zarnik Tillet\n"
          << "Comment=Keeps the read-only flag of files in working copies in step with their state\n";
    if (value.empty())
        entry << "Exec=tillet\n" << kHiddenKey << "true\n";
    else
        entry << kExecKey << QuoteExecArgument(value) << "\n";
    entry << "NoDisplay=true\n";
    return ReplaceFile(AutostartEntryPath(), entry.str());
}

} // namespace tillet
