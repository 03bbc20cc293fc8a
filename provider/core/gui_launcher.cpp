#include "provider/core/gui_launcher.h"

#include "platform/win/cmdline.h"
#include "platform/win/unique_handle.h"
#include "platform/win/process.h"

std::vector<std::string> LaunchArguments(const CStr& commandLine, const CStr& projectPath, const CStr& url) {
    return win::FillCommandTemplate(commandLine, {{"%Path", projectPath}, {"%URL", url}});
}

bool LaunchProgram(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments.front().empty())
        return false;
    win::ProcessOptions options;
    options.inheritInput = true;
    options.output = win::StdStream::Inherit;
    options.error = win::StdStream::Inherit;
    // Not waited for: the handle goes at once, the child is reaped by the platform.
    const win::UniqueHandle process(win::StartProcess(arguments, options));
    return process.Valid();
}
