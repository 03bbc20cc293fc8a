#include "platform/ui/driver.h"

#include "platform/ui/headless.h"

#include <cstdio>
#include <mutex>

namespace ui {

Driver::~Driver() = default;

void Driver::DialogCreated(HWND, UINT, bool) {}

void Driver::DialogEnded(HWND, INT_PTR) {}

void Driver::CursorChanged(DWORD, HCURSOR) {}

void Driver::BoxRemembered(const BoxRequest&, int) {}

void Driver::Fault(const std::string& text) {
    std::fprintf(stderr, "dialog layer: %s\n", text.c_str());
    std::fflush(stderr);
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

std::shared_ptr<Driver> DefaultDriver() {
    // No display driver is built: the headless one serves every process, failing fast (and
    // saying so on stderr) on whatever has no script.
    static std::shared_ptr<Driver> headless = std::make_shared<HeadlessDriver>();
    return headless;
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

} // namespace ui
