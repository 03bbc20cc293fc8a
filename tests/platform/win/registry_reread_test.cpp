// A hive read once is not read again while its file stays the same; whatever another process does to
// the file is still seen by the next read.
#include "tests/platform/win/registry_fixture.h"

#include <sys/stat.h>

#include <thread>

using namespace regtest;
namespace fs = std::filesystem;

namespace {

const char* const kKey = "Software\\Zarnik Software\\Halvyn64\\SVN";

// Waits (bounded) until the hive file was last changed long enough ago for its identity to be
// trusted, so that the next reads may take the tree they remember.
void WaitUntilSettled(const fs::path& hive) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        struct stat st {};
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        if (::stat(hive.c_str(), &st) == 0) {
            const auto age = [&](const timespec& t) {
                return (now.tv_sec - t.tv_sec) * 1000LL + (now.tv_nsec - t.tv_nsec) / 1000000LL;
            };
            if (age(st.st_mtim) > 300 && age(st.st_ctim) > 300)
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::optional<std::string> ReadValue() {
    return win::RegistryReadString(HKEY_CURRENT_USER, kKey, "CHECKEXTREV");
}

struct ForeignChange {
    const char* what;
    // Changes the hive's text from old to new (both given whole), as another process would.
    void (*apply)(const fs::path& hive, const std::string& text);
};

const ForeignChange kChanges[] = {
    {"a new file renamed over the hive",
     [](const fs::path& hive, const std::string& text) {
         const fs::path temp = hive.string() + ".other";
         testsupport::WriteFile(temp, text);
         fs::rename(temp, hive);
     }},
    {"the same file rewritten in place, same size",
     [](const fs::path& hive, const std::string& text) { testsupport::WriteFile(hive, text); }},
};

} // namespace

TEST_F(RegistryTest, AHiveChangedByAnotherProcessIsSeenByTheNextRead) {
    for (const ForeignChange& change : kChanges) {
        SCOPED_TRACE(change.what);
        ASSERT_EQ(win::RegistryWriteString(HKEY_CURRENT_USER, kKey, "CHECKEXTREV", "first"), ERROR_SUCCESS);
        WaitUntilSettled(HiveFile());
        // Read twice: the second read may come from what the first one remembered.
        ASSERT_EQ(ReadValue(), "first");
        ASSERT_EQ(ReadValue(), "first");
        std::string text = testsupport::ReadFile(HiveFile());
        const size_t at = text.find("first");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 5, "other");
        change.apply(HiveFile(), text);
        EXPECT_EQ(ReadValue(), "other");
        EXPECT_EQ(ReadValue(), "other");
    }
}

TEST_F(RegistryTest, AHiveRemovedByAnotherProcessReadsAsEmpty) {
    ASSERT_EQ(win::RegistryWriteString(HKEY_CURRENT_USER, kKey, "CHECKEXTREV", "first"), ERROR_SUCCESS);
    WaitUntilSettled(HiveFile());
    ASSERT_EQ(ReadValue(), "first");
    ASSERT_EQ(ReadValue(), "first");
    fs::remove(HiveFile());
    EXPECT_EQ(ReadValue(), std::nullopt);
    // And one made again afterwards is read as it now is.
    ASSERT_EQ(win::RegistryWriteString(HKEY_CURRENT_USER, kKey, "CHECKEXTREV", "again"), ERROR_SUCCESS);
    EXPECT_EQ(ReadValue(), "again");
}
