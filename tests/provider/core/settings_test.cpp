// The settings store on the file-backed registry, and the in-memory settings of test mode.
#include "provider/core/process_state.h"
#include "provider/core/settings.h"

#include "platform/win/registry.h"
#include "tests/support/files.h"
#include "tests/support/sandbox.h"

#include "scc/scc.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

const std::string kSvnKey = std::string(SettingsRoot) + "\\SVN";

bool KeyExists(const std::string& key) {
    HKEY handle = nullptr;
    if (win::RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    win::RegCloseKey(handle);
    return true;
}

std::optional<std::string> Stored(const std::string& key, const char* value) {
    return win::RegistryReadString(HKEY_CURRENT_USER, key, value);
}

class SettingsStore : public testsupport::SandboxTest {
protected:
    void TearDown() override {
        TestMode = 0;
        ClearTestSettings();
    }
};

TEST_F(SettingsStore, AReadNeverCreatesAMissingKey) {
    CStr value = "1000";
    EXPECT_FALSE(ReadSetting("/SVN/PLUGINSESSION_TIME", value));
    EXPECT_EQ(value, "1000");
    EXPECT_FALSE(KeyExists(kSvnKey));
    EXPECT_FALSE(KeyExists(SettingsRoot));
}

TEST_F(SettingsStore, AMissingValueOfAnExistingKeyGetsTheDefault) {
    ASSERT_EQ(win::RegistryWriteString(HKEY_CURRENT_USER, kSvnKey, "OTHER", "x"), ERROR_SUCCESS);
    CStr value = "1000";
    EXPECT_FALSE(ReadSetting("/SVN/PLUGINSESSION_TIME", value));
    EXPECT_EQ(value, "1000");
    EXPECT_EQ(Stored(kSvnKey, "PLUGINSESSION_TIME"), "1000");

    // From now on every reader gets the stored value, whatever its own default.
    CStr other = "5";
    EXPECT_TRUE(ReadSetting("/SVN/PLUGINSESSION_TIME", other));
    EXPECT_EQ(other, "1000");
}

TEST_F(SettingsStore, AnEmptyValueKeepsTheCallersDefaultAndStays) {
    ASSERT_EQ(win::RegistryWriteString(HKEY_CURRENT_USER, kSvnKey, "CHECKOUTREADONLY", ""), ERROR_SUCCESS);
    CStr value = "1";
    EXPECT_FALSE(ReadSetting("/SVN/CHECKOUTREADONLY", value));
    EXPECT_EQ(value, "1");
    EXPECT_EQ(Stored(kSvnKey, "CHECKOUTREADONLY"), "");
}

TEST_F(SettingsStore, WrittenValuesAreReadBackAndLandWhereThePathSays) {
    EXPECT_TRUE(WriteSetting("/DIFF/DIFFEXE", "/usr/bin/meld"));
    EXPECT_TRUE(WriteSetting("/LAUNCHEXE", "gui %Path"));
    EXPECT_TRUE(WriteSetting("/A/B/C", "deep"));
    EXPECT_EQ(Stored(std::string(SettingsRoot) + "\\DIFF", "DIFFEXE"), "/usr/bin/meld");
    EXPECT_EQ(Stored(SettingsRoot, "LAUNCHEXE"), "gui %Path");
    EXPECT_EQ(Stored(std::string(SettingsRoot) + "\\A\\B", "C"), "deep");
    CStr value = "default";
    EXPECT_TRUE(ReadSetting("/DIFF/DIFFEXE", value));
    EXPECT_EQ(value, "/usr/bin/meld");
}

TEST_F(SettingsStore, TestModeKeepsEverythingInMemory) {
    TestMode = 1;
    EXPECT_TRUE(WriteSetting("/SVN/ASKMESSAGE", "0"));
    EXPECT_TRUE(WriteSetting("/SVN/EMPTY", ""));
    CStr value = "1";
    EXPECT_TRUE(ReadSetting("/SVN/ASKMESSAGE", value));
    EXPECT_EQ(value, "0");
    // An empty text is an answer in test mode.
    value = "default";
    EXPECT_TRUE(ReadSetting("/SVN/EMPTY", value));
    EXPECT_EQ(value, "");
    // A missing one is not, and is not stored either.
    value = "default";
    EXPECT_FALSE(ReadSetting("/SVN/MISSING", value));
    EXPECT_EQ(value, "default");
    // Keys compare byte for byte.
    EXPECT_FALSE(ReadSetting("/svn/askmessage", value));

    EXPECT_FALSE(KeyExists(SettingsRoot));
}

TEST_F(SettingsStore, TestOptionsBuildAndShortenLists) {
    const char* path = "/SVN/KNOWNROOTS";
    auto apply = [&](int operation, const char* value) {
        LPCSTR paths[] = {path};
        LPCSTR values[] = {value};
        int operations[] = {operation};
        return ::TestSetOptions(1, paths, values, operations);
    };
    auto text = [&]() -> std::optional<std::string> {
        CStr value;
        if (!FindTestSetting(path, value))
            return std::nullopt;
        return value;
    };
    EXPECT_EQ(apply(2, "a"), 1);
    EXPECT_EQ(apply(2, "b"), 1);
    EXPECT_EQ(text(), "a;b;");
    EXPECT_EQ(apply(3, "x"), 1); // not there: nothing changes
    EXPECT_EQ(text(), "a;b;");
    EXPECT_EQ(apply(3, "a"), 1);
    EXPECT_EQ(text(), "b;");
    EXPECT_EQ(apply(3, "b"), 1);
    EXPECT_EQ(text(), std::nullopt);
    EXPECT_EQ(apply(0, "v"), 1);
    EXPECT_EQ(text(), "v");
    EXPECT_EQ(apply(1, nullptr), 1);
    EXPECT_EQ(text(), std::nullopt);

    LPCSTR paths[] = {path, path, path};
    LPCSTR values[] = {"first", "x", "never"};
    int operations[] = {0, 7, 0};
    EXPECT_EQ(::TestSetOptions(3, paths, values, operations), 0);
    EXPECT_EQ(text(), "first"); // the entries before the refused one stay applied
    EXPECT_EQ(::TestClearGlobSettings(), 1);
    EXPECT_EQ(text(), std::nullopt);
}

int g_tableResets = 0;

void CountTableReset() {
    ++g_tableResets;
}

TEST_F(SettingsStore, ClearingEmptiesEveryPartsSharedTablesButKeepsTestMode) {
    static const bool registered = (RegisterSharedTableReset(&CountTableReset), true);
    ASSERT_TRUE(registered);
    TestMode = 1;
    ASSERT_TRUE(WriteSetting("/SVN/X", "1"));
    {
        CLockHolder hold(ProviderLock);
        LastProjectUrl = "svn://h/r";
        LastProjectPath = "/w";
    }
    int resetsBefore = g_tableResets;
    EXPECT_EQ(::TestClearGlobSettings(), 1);
    EXPECT_EQ(g_tableResets, resetsBefore + 1);
    CStr value = "default";
    EXPECT_FALSE(ReadSetting("/SVN/X", value));
    EXPECT_EQ(TestMode, 1);
    CLockHolder hold(ProviderLock);
    EXPECT_EQ(LastProjectUrl, "");
    EXPECT_EQ(LastProjectPath, "");
}

} // namespace
