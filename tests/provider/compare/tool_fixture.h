// What the tool tests share: a copy of a small library loaded from the sandbox's "provider" folder
// stands for the provider's own file, so the tools a test writes there are the ones the provider
// starts; and a test tool, a script that records its arguments and ends with a chosen code.
#pragma once

#include "platform/win/module.h"
#include "provider/core/process_state.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace comparetest {

// While it lives, the provider's tool folder is a folder of the test's.
class ToolFolderScope {
public:
    explicit ToolFolderScope(const std::filesystem::path& folder) : folder_(folder) {
        std::filesystem::create_directories(folder_);
        const std::filesystem::path copy = folder_ / "libcompare_tool_module.so";
        std::filesystem::copy_file(COMPARE_TOOL_MODULE, copy,
                                   std::filesystem::copy_options::overwrite_existing);
        handle_ = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle_, nullptr) << dlerror();
        if (handle_ != nullptr)
            ModuleHandle = win::ModuleOfAddress(dlsym(handle_, "compare_tool_module_marker"));
        EXPECT_EQ(win::ModuleFolder(ModuleHandle), folder_.string());
    }
    ~ToolFolderScope() {
        ModuleHandle = nullptr;
        if (handle_ != nullptr)
            dlclose(handle_);
    }
    ToolFolderScope(const ToolFolderScope&) = delete;
    ToolFolderScope& operator=(const ToolFolderScope&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    void* handle_ = nullptr;
};

// A test tool at path: writes its arguments, one a line, to record (whole, once it has them all),
// runs the shell lines of `then` with the arguments still in "$@", and ends with exitCode.
inline void WriteTestTool(const std::filesystem::path& path, const std::filesystem::path& record,
                          const std::string& then = {}, int exitCode = 0) {
    std::string script = "#!/bin/sh\n";
    script += "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.string() + ".part'\n";
    script += "mv '" + record.string() + ".part' '" + record.string() + "'\n";
    script += then + "\n";
    script += "exit " + std::to_string(exitCode) + "\n";
    testsupport::WriteFile(path, script);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// The arguments a test tool recorded (argv[1] on); empty when it has not run.
inline std::vector<std::string> RecordedArguments(const std::filesystem::path& record) {
    std::vector<std::string> arguments;
    if (!std::filesystem::exists(record))
        return arguments;
    const std::string text = testsupport::ReadFile(record);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        arguments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

} // namespace comparetest
