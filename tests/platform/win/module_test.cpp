/*
 * Checks how code addresses map to loaded modules, and modules to file paths. Each test takes a
 * handle from an address, or casts one, then asks for its file name or folder and compares the
 * answer with what the system itself reports.
 */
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
    // readlink writes no terminating NUL, so the string is built from the returned length. A
    // failure gives an empty string, which the caller asserts against.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(ModuleNames, AnAddressInsideThePlatformLibraryNamesIt) {
    const HMODULE module = win::ModuleOfAddress(reinterpret_cast<const void*>(&win::ModuleOfAddress));
    ASSERT_NE(module, nullptr);
    const std::string path = win::ModuleFileName(module);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    EXPECT_TRUE(EndsWith(path, "/libzarnik_platform.so")) << path;
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
    if (const char* out = getenv("ZARNIK_BUILD_OUT")) {
        // Compares file identity rather than spelling, so a build folder reached through a
        // symbolic link still matches.
        EXPECT_TRUE(std::filesystem::equivalent(path, std::string(out) + "/libzarnik_platform.so"));
    }
    EXPECT_EQ(win::ModuleFolder(module), path.substr(0, path.rfind('/')));
}

TEST(ModuleNames, NullAndAddressesOfTheProgramNameTheExecutable) {
    const std::string exe = Executable();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(win::ModuleFileName(nullptr), exe);

    static int inThisProgram = 0;
    const HMODULE program = win::ModuleOfAddress(&inThisProgram);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(win::ModuleFileName(program), exe);
    EXPECT_EQ(win::ModuleFolder(program), exe.substr(0, exe.rfind('/')));
}

TEST(ModuleNames, AddressesOutsideEveryModuleAreUnknown) {
    const auto heap = std::make_unique<int>(0);
    EXPECT_EQ(win::ModuleOfAddress(heap.get()), nullptr);
    // A heap pointer passed off as a module handle must give empty names.
    EXPECT_EQ(win::ModuleFileName(reinterpret_cast<HMODULE>(heap.get())), "");
    EXPECT_EQ(win::ModuleFolder(reinterpret_cast<HMODULE>(heap.get())), "");
}

} // namespace
