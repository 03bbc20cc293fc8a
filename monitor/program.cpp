#include "monitor/program.h"

#include "components/components.h"
#include "components/vexor/vexor.h"
#include "monitor/app_state.h"
#include "monitor/autostart.h"
#include "monitor/instance_channel.h"
#include "monitor/main_dlg.h"
#include "monitor/monitors.h"
#include "monitor/progress_dlg.h"
#include "monitor/scan_progress.h"
#include "monitor/settings_flags.h"
#include "monitor/settings_store.h"
#include "platform/com/runtime.h"
#include "platform/ui/driver.h"
#include "platform/ui/mfc.h"

#include <cstdio>

namespace tillet {

namespace {

// The first instance's run, holding the lock.
int Start(InstanceLock& lock) {
    CMessageLoop loop;
    _Module.AddMessageLoop(&loop);

    CProgressDlg progress;
    progress.Create(nullptr);
    progress.ShowWindow(SW_HIDE);
    progress.InstallSink();

    std::string startup;
    if (!ReadStartupValue(startup))
        WriteStartupValue(ExePath());
    LoadSettingsFlags();

    CZarnikTilletMainDlg main;
    if (main.Create(nullptr) == nullptr) {
        SetScanProgressSink({});
        progress.DestroyWindow();
        _Module.RemoveMessageLoop();
        return 0;
    }
    HWND mainWindow = main.m_hWnd;
    main.ShowWindow(SW_HIDE);
    lock.Serve([mainWindow](Request request) {
        if (request == Request::Stop) {
            win::SendMessageA(mainWindow, WM_MOVE, 666, 666);
            return;
        }
        win::SetForegroundWindow(mainWindow);
        win::ShowWindow(mainWindow, SW_RESTORE);
        if (win::IsWindowVisible(mainWindow))
            std::fprintf(stderr, "tillet: settings window shown\n");
    });

    // The display goes away at log-out: the program ends as the stop request ends it, its
    // watchers saving their caches. Left in place to the end: the exit sequence then goes on alone.
    ui::SetDisplayLostHandler([mainWindow] {
        std::fprintf(stderr, "tillet: the display is gone\n");
        win::SendMessageA(mainWindow, WM_MOVE, 666, 666);
    });

    if (SettingsFlags().CheckSVN || SettingsFlags().CheckCVS) {
        std::vector<std::string> roots, others;
        main.SplitLocations(roots, others);
        // Each watcher says whether it watches its root.
        for (const std::string& root : roots)
            StartMonitor(root);
    }
    std::fprintf(stderr, "tillet: running\n");

    int exitCode = loop.Run();

    WriteFlag("CheckSVN", SettingsFlags().CheckSVN);
    WriteFlag("CheckCVS", SettingsFlags().CheckCVS);
    SetScanProgressSink({});
    progress.DestroyWindow();
    StopMonitor("ALL");
    if (main.IsWindow())
        main.DestroyWindow();
    // A request in hand waits for the main window, which is gone now.
    lock.StopServing();
    _Module.RemoveMessageLoop();
    std::fprintf(stderr, "tillet: ended with %d\n", exitCode);
    return exitCode;
}

} // namespace

void ChooseAdminFolderName() {
    std::string choice;
    RegReadString(HKEY_CURRENT_USER, "\\Software\\Zarnik Software\\Halvyn\\SVN\\NET_NET", choice);
    if (choice != "1")
        return;
    // The name is the process's: set through a client before any watcher reads a working copy.
    components::Registered();
    IVexorClientPtr client;
    if (SUCCEEDED(client.CreateInstance(CLSID_VexorClient)) && client)
        client->SetOption(VEXOR_OPTION_ADMIN_DIR, com::_variant_t("_svn"));
}

int RunInstance(const std::string& commandLine) {
    std::optional<std::string> folder = RuntimeFolder();
    if (!folder) {
        std::fprintf(stderr, "tillet: no private runtime folder can be used\n");
        return 0;
    }
    // An instance that ends between the look at its lock and the request makes the next look
    // find none.
    for (int attempt = 0; attempt < 3; ++attempt) {
        InstanceLock lock;
        if (lock.Acquire(*folder)) {
            if (commandLine == "stop")
                return 0;
            return Start(lock);
        }
        if (commandLine == "first")
            return 0;
        SendResult sent = SendRequest(*folder, commandLine == "stop" ? Request::Stop : Request::Show);
        if (sent == SendResult::Refused)
            std::fprintf(stderr, "tillet: the running instance refused the request\n");
        if (sent != SendResult::NoInstance || commandLine == "stop")
            return 0;
    }
    return 0;
}

std::string CommandLineOf(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    return commandLine;
}

int TilletMain(const std::string& commandLine) {
    com::CoInitialize(nullptr);
    _Module.Init(nullptr, nullptr);
    RegisterTemplates();
    SetExePathFromProcess();
    ChooseAdminFolderName();
    int exitCode = RunInstance(commandLine);
    _Module.Term();
    com::CoUninitialize();
    return exitCode;
}

} // namespace tillet
