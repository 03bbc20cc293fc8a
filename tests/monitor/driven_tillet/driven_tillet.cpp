// The program as `tillet` runs it, with a driver that a test talks to. Each box and chooser is
// written to the error output as it opens ("driven: box "CAPTION" shown", "driven: folder chooser
// shown") and as its owner's end closes it ("driven: closed"). Without real windows a box or
// chooser stays open until then or until the test answers it; with real windows asked for, the
// real driver shows it. Lines on the standard input: "click ID" clicks that button of the
// settings window, "answer ID" answers the box that is open with that button (a chooser: cancel).
#include "monitor/program.h"
#include "monitor/resource.h"
#include "tests/support/ui/test_driver.h"
#include "platform/ui/mfc.h"
#include "platform/win/sync.h"

#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace {

void Say(const std::string& text) {
    std::fprintf(stderr, "driven: %s\n", text.c_str());
    std::fflush(stderr);
}

class DrivenDriver : public ui::Driver {
public:
    explicit DrivenDriver(std::shared_ptr<ui::Driver> real)
        : hold_(real == nullptr), inner_(real ? real : std::make_shared<testui::HeadlessDriver>()),
          changed_(win::CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

    HWND MainWindow() {
        std::lock_guard<std::mutex> lock(lock_);
        return main_;
    }

    void RunModal(ui::ModalRun& run) override { inner_->RunModal(run); }
    void DialogCreated(HWND dialog, UINT templateId, bool modal) override {
        if (templateId == IDD_MAINDLG) {
            std::lock_guard<std::mutex> lock(lock_);
            main_ = dialog;
        }
        inner_->DialogCreated(dialog, templateId, modal);
    }
    void DialogEnded(HWND dialog, INT_PTR result) override { inner_->DialogEnded(dialog, result); }
    ui::BoxResponse ShowBox(const ui::BoxRequest& request) override {
        Say("box \"" + request.caption + "\" shown");
        if (!hold_)
            return inner_->ShowBox(request);
        return {Hold(request.window).value_or(IDCANCEL), false};
    }
    std::vector<std::string> ChooseFiles(const ui::FileRequest& request) override {
        Say("file chooser shown");
        if (!hold_)
            return inner_->ChooseFiles(request);
        Hold(request.window);
        return {};
    }
    std::optional<std::string> ChooseFolder(const ui::FolderRequest& request) override {
        Say("folder chooser shown");
        if (!hold_)
            return inner_->ChooseFolder(request);
        Hold(request.window);
        return std::nullopt;
    }
    // The test's answer to the box or chooser that is open.
    void Answer(int id) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            answer_ = id;
        }
        win::SetEvent(changed_);
    }
    void CloseShown(HWND window) override {
        Say("closed");
        if (!hold_) {
            inner_->CloseShown(window);
            return;
        }
        {
            std::lock_guard<std::mutex> lock(lock_);
            gone_.insert(window);
        }
        win::SetEvent(changed_);
    }
    void CursorChanged(DWORD thread, HCURSOR cursor) override { inner_->CursorChanged(thread, cursor); }
    void BoxRemembered(const ui::BoxRequest& request, int answer) override {
        inner_->BoxRemembered(request, answer);
    }
    void Fault(const std::string& text) override { inner_->Fault(text); }
    void ShutDown() override { inner_->ShutDown(); }

private:
    // Open until the test answers or its owner's end closes it (nothing then), handling what other
    // threads send meanwhile.
    std::optional<int> Hold(HWND window) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            answer_.reset();
        }
        for (;;) {
            {
                std::lock_guard<std::mutex> lock(lock_);
                if (window != nullptr && gone_.count(window) != 0)
                    return std::nullopt;
                if (answer_) {
                    Say("answered");
                    return std::exchange(answer_, std::nullopt);
                }
            }
            win::MsgWaitForMultipleObjects(1, &changed_, FALSE, INFINITE, 0);
        }
    }

    const bool hold_;
    std::shared_ptr<ui::Driver> inner_;
    HANDLE changed_;
    std::optional<int> answer_;
    std::mutex lock_;
    HWND main_ = nullptr;
    std::set<HWND> gone_;
};

// Clicks what the test names, as the button's click reaches the window.
void ReadClicks(std::shared_ptr<DrivenDriver> driver) {
    std::string word;
    int id = 0;
    while (std::cin >> word >> id) {
        if (word == "answer")
            driver->Answer(id);
        if (word != "click")
            continue;
        HWND main = driver->MainWindow();
        win::PostMessageA(main, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                          reinterpret_cast<LPARAM>(win::GetDlgItem(main, id)));
    }
}

} // namespace

int main(int argc, char** argv) {
    std::shared_ptr<ui::Driver> real = ui::WindowsAsked() ? ui::CurrentDriver() : nullptr;
    auto driver = std::make_shared<DrivenDriver>(real);
    ui::SetDriver(driver);
    std::thread(ReadClicks, driver).detach();
    const int code = tillet::TilletMain(tillet::CommandLineOf(argc, argv));
    ui::ShutDownWindows(code);
    return code;
}
