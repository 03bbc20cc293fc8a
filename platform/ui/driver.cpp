#include "platform/ui/driver.h"

#include "platform/ui/headless.h"
#include "platform/win/thread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>

namespace ui {

Driver::~Driver() = default;

void Driver::DialogCreated(HWND, UINT, bool) {}

void Driver::DialogEnded(HWND, INT_PTR) {}

void Driver::ModelessDestroyed(HWND) {}

void Driver::CursorChanged(DWORD, HCURSOR) {}

void Driver::BoxRemembered(const BoxRequest&, int) {}

void Driver::CloseShown(HWND) {}

void Driver::ShutDown() {}

void Driver::Fault(const std::string& text) {
    std::fprintf(stderr, "dialog layer: %s\n", text.c_str());
    std::fflush(stderr);
}

namespace {
bool Set(const char* name);
} // namespace

bool WindowsAsked() {
    const char* asked = std::getenv("ZARNIK_WINDOWS");
    if (asked == nullptr || *asked == '\0' || std::string(asked) == "0")
        return false;
    return Set("DISPLAY") || Set("WAYLAND_DISPLAY") || Set("QT_QPA_PLATFORM");
}

namespace {

std::mutex& DriverLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<Driver>& Installed() {
    static std::shared_ptr<Driver> driver;
    return driver;
}

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The real-window driver, from its library beside this one; null (and why, on stderr) when it
// cannot be loaded.
std::shared_ptr<Driver> LoadWindowDriver() {
    Dl_info self{};
    std::string path = "libzarnik_ui_qt.so";
    if (dladdr(reinterpret_cast<void*>(&LoadWindowDriver), &self) != 0 && self.dli_fname != nullptr) {
        std::string own = self.dli_fname;
        size_t slash = own.rfind('/');
        if (slash != std::string::npos)
            path = own.substr(0, slash + 1) + path;
    }
    // Kept loaded for the life of the process: its GUI thread may outlive any one driver.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    using Make = void (*)(std::shared_ptr<Driver>*);
    auto make =
        library != nullptr ? reinterpret_cast<Make>(dlsym(library, "zarnik_ui_qt_make_driver")) : nullptr;
    if (make == nullptr) {
        std::fprintf(stderr, "dialog layer: no real windows (%s); dialogs stay headless\n", dlerror());
        std::fflush(stderr);
        return nullptr;
    }
    std::shared_ptr<Driver> driver;
    make(&driver);
    return driver;
}

std::atomic<bool>& DefaultMade() {
    static std::atomic<bool> made{false};
    return made;
}

std::shared_ptr<Driver> DefaultDriver() {
    // Real windows when they are asked for and there is a display; otherwise the headless
    // driver, failing fast (and saying so on stderr) on whatever has no script.
    static std::shared_ptr<Driver> chosen = [] {
        std::shared_ptr<Driver> driver;
        if (WindowsAsked())
            driver = LoadWindowDriver();
        DefaultMade() = true;
        return driver ? driver : std::make_shared<HeadlessDriver>();
    }();
    return chosen;
}

} // namespace

std::shared_ptr<Driver> CurrentDriver() {
    {
        std::lock_guard<std::mutex> hold(DriverLock());
        if (Installed())
            return Installed();
    }
    return DefaultDriver();
}

std::shared_ptr<Driver> SetDriver(std::shared_ptr<Driver> driver) {
    std::lock_guard<std::mutex> hold(DriverLock());
    std::shared_ptr<Driver> previous = Installed();
    Installed() = std::move(driver);
    return previous;
}

namespace {

std::mutex& DisplayLostLock() {
    static auto* lock = new std::mutex(); // used by the windows' thread up to the end
    return *lock;
}

std::function<void()>& DisplayLostSlot() {
    static auto* handler = new std::function<void()>();
    return *handler;
}

std::atomic<bool> DisplayGone{false};

// Ends the process without its exit handlers. Only the program's own output is flushed: a thread
// may be reading the standard input, whose lock a flush of every stream would wait for.
[[noreturn]] void EndNow(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

} // namespace

void SetDisplayLostHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> hold(DisplayLostLock());
    DisplayLostSlot() = std::move(handler);
}

void DisplayLost() {
    DisplayGone = true;
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> hold(DisplayLostLock());
        handler = DisplayLostSlot();
    }
    if (!handler)
        EndNow(1);
    handler();
}

void ShutDownWindows() {
    // Threads that ended may still be on their way out: none is left to do so while the windows'
    // thread and its libraries' state go.
    win::JoinEndedThreads();
    std::shared_ptr<Driver> installed;
    {
        std::lock_guard<std::mutex> hold(DriverLock());
        installed = Installed();
    }
    if (installed)
        installed->ShutDown();
    // Only a default driver already made: asking for it now would start real windows.
    if (DefaultMade())
        DefaultDriver()->ShutDown();
}

void ShutDownWindows(int code) {
    ShutDownWindows();
    if (DisplayGone)
        EndNow(code);
}

} // namespace ui
