// A sandbox with COM on the test's thread, the monitor's switches at their defaults, and helpers
// for trees of the old working-copy formats.
#pragma once

#include "components/components.h"
#include "monitor/scan_progress.h"
#include "monitor/settings_flags.h"
#include "platform/com/runtime.h"
#include "tests/support/testsupport.h"

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

class MonitorTest : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(com::CoInitialize(nullptr)));
        ASSERT_TRUE(components::Registered());
        ResetFlags();
    }
    void TearDown() override {
        tillet::SetScanProgressSink({});
        ResetFlags();
        com::CoUninitialize();
    }

    static void ResetFlags() {
        tillet::SettingsFlags().InversLogic = false;
        tillet::SettingsFlags().CheckSVN = true;
        tillet::SettingsFlags().CheckCVS = true;
    }

    // The path as the monitor spells folders: "/"-separated, a folder ending in "/".
    static std::string Folder(const std::filesystem::path& path) { return path.generic_string() + "/"; }
    static std::string File(const std::filesystem::path& path) { return path.generic_string(); }

    static bool IsWritable(const std::filesystem::path& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) != 0;
    }

    // Polls until the condition holds, for at most the deadline; true when it held.
    static bool WaitFor(const std::function<bool()>& condition,
                        std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
        auto end = std::chrono::steady_clock::now() + deadline;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // An entries file of the XML format listing the files (name to revision; an empty revision
    // leaves the attribute out).
    static std::string XmlEntries(const std::map<std::string, std::string>& files) {
        std::string text =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<wc-entries\n   xmlns=\"svn:\">\n"
            "<entry\n   committed-rev=\"3\"\n   name=\"\"\n   kind=\"dir\"\n   revision=\"3\"/>\n";
        for (const auto& [name, revision] : files) {
            text += "<entry\n   name=\"" + name + "\"\n   kind=\"file\"";
            if (!revision.empty())
                text += "\n   revision=\"" + revision + "\"";
            text += "/>\n";
        }
        return text + "</wc-entries>\n";
    }

    // A folder of the old format: its files (written) and .svn/entries listing them.
    static void OldWorkingFolder(const std::filesystem::path& folder,
                                 const std::map<std::string, std::string>& files) {
        std::filesystem::create_directories(folder / ".svn");
        for (const auto& [name, revision] : files)
            testsupport::WriteFile(folder / name, "content of " + name);
        testsupport::WriteFile(folder / ".svn" / "entries", XmlEntries(files));
    }
};
