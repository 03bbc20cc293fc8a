#include "platform/win/error.h"
#include "platform/win/module.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

std::string Executable() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(ModuleNames, AnAddressInsideThePlatformLibraryNamesIt) {
    const HMODULE module = win::ModuleOfAddress(reinterpret_cast<const void*>(&win::ModuleOfAddress));
    ASSERT_NE(module, nullptr);
    char name[MAX_PATH];
    const DWORD n = win::GetModuleFileNameA(module, name, MAX_PATH);
    ASSERT_GT(n, 0u);
    const std::string path(name, n);
    EXPECT_EQ(path[0], '/');
    EXPECT_TRUE(EndsWith(path, "/libzarnik_platform.so")) << path;
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    if (const char* out = getenv("ZARNIK_BUILD_OUT")) {
        EXPECT_TRUE(std::filesystem::equivalent(path, std::string(out) + "/libzarnik_platform.so"));
    }
    EXPECT_EQ(win::ModuleFolder(module), path.substr(0, path.rfind('/')));
}

TEST(ModuleNames, NullAndAddressesOfTheProgramNameTheExecutable) {
    const std::string exe = Executable();
    ASSERT_FALSE(exe.empty());
    char name[PATH_MAX];
    const DWORD n = win::GetModuleFileNameA(nullptr, name, sizeof name);
    EXPECT_EQ(std::string(name, n), exe);

    static int inThisProgram = 0;
    const HMODULE program = win::ModuleOfAddress(&inThisProgram);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(win::ModuleFileName(program), exe);
    EXPECT_EQ(win::CallerModule(), program);
    EXPECT_EQ(win::CallerModuleFolder(), exe.substr(0, exe.rfind('/')));
}

TEST(ModuleNames, SmallBufferIsCutAndReported) {
    const std::string exe = Executable();
    char name[8];
    win::SetLastError(0);
    EXPECT_EQ(win::GetModuleFileNameA(nullptr, name, sizeof name), static_cast<DWORD>(sizeof name));
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(name), exe.substr(0, 7));
}

TEST(ModuleNames, AddressesOutsideEveryModuleAreUnknown) {
    const auto heap = std::make_unique<int>(0);
    EXPECT_EQ(win::ModuleOfAddress(heap.get()), nullptr);
    char name[MAX_PATH];
    EXPECT_EQ(win::GetModuleFileNameA(reinterpret_cast<HMODULE>(heap.get()), name, MAX_PATH), 0u);
    EXPECT_EQ(win::GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(win::ModuleFolder(reinterpret_cast<HMODULE>(heap.get())), "");
}

} // namespace
