// The options sheet and the progress window end to end: a fresh liborbel.so through the host, as an
// environment loads it, with the headless driver answering the sheet.
#include "platform/win/registry.h"
#include "provider/dialogs/properties_sheet.h"
#include "tests/support/host/host_server_fixture.h"

#include <functional>
#include <map>
#include <string>
#include <vector>
#include <optional>

namespace {

using providertest::DriverScope;

// The driver scope is created after the host's own set-up and dropped after its tear-down, so
// dialogs and boxes have a driver for the whole time between, tear-down of the base included.
class DialogExportsTest : public providertest::HostProjectTest {
protected:
    void SetUp() override {
        providertest::HostProjectTest::SetUp();
        driver_.emplace();
    }
    void TearDown() override {
        providertest::HostProjectTest::TearDown();
        driver_.reset();
    }

    static std::string Stored(const char* key, const char* name) {
        win::UniqueKey opened;
        const std::string path = std::string("Software\\Zarnik Software\\Halvyn64\\") + key;
        if (win::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, opened.Out()) != ERROR_SUCCESS)
            return "<none>";
        char buffer[256] = {};
        // One byte is held back from the zeroed buffer, so up to 255 stored bytes still end in a
        // null even when the stored data has none.
        DWORD size = sizeof buffer - 1;
        if (win::RegQueryValueExA(opened.Get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                                  &size) != ERROR_SUCCESS)
            return "<none>";
        return buffer;
    }

    testui::HeadlessDriver& driver() { return driver_->driver(); }

private:
    std::optional<DriverScope> driver_;
};

TEST_F(DialogExportsTest, EveryExportThatShowsTheSheetStartsAtItsFirstPageAndWritesWhatIsChosen) {
    ASSERT_EQ(env().Initialize("Zarnik Test Host").result, SCC_OK);
    // Each row ticks a different check box, so a value left by an earlier row cannot make a later
    // one pass. Only the row that is given a file expects five pages, with "File info" in front;
    // the other two start at "SVN executables".
    const struct {
        const char* what;
        const char* setting;
        size_t pages;
        std::vector<std::string> firstPages;
        std::function<void()> show;
    } rows[] = {
        {"SccProperties",
         "RENAMEMONITOR",
         5,
         {"File info", "SVN executables"},
         [&] { EXPECT_EQ(env().Properties("/nowhere/a.c"), SCC_OK); }},
        {"SccGetCommandOptions",
         "REMOVEMONITOR",
         4,
         {"SVN executables", "SVN options"},
         [&] { EXPECT_EQ(env().GetCommandOptions(SCC_COMMAND_OPTIONS), SCC_OK); }},
        {"PSccProperties",
         "CHECKEXTREV",
         4,
         {"SVN executables", "SVN options"},
         [&] { env().ProviderProperties(); }},
    };
    const std::map<std::string, int> boxes = {
        {"RENAMEMONITOR", 1049}, {"REMOVEMONITOR", 1050}, {"CHECKEXTREV", 1311}};
    // The File info page of a file with no project asks whether the repository is off-line.
    driver().AnswerBox(testui::BoxAnswer::Press(IDYES).ForCaption("Offline mode"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The script must be queued before the export is called, because it is what answers the
        // sheet while the call runs.
        driver().OnDialog(IDD_PROPERTIES_SHEET,
                          testui::Script()
                              .Expect(
                                  [&](const ui::WindowState& s) {
                                      // The page count is compared first, so the two-element range
                                      // is built only when the tab control has that many items.
                                      const ui::ControlState* tabs = s.Find(AFX_IDC_TAB_CONTROL);
                                      return tabs->items.size() == row.pages &&
                                             std::vector<std::string>(tabs->items.begin(),
                                                                      tabs->items.begin() + 2) ==
                                                 row.firstPages &&
                                             tabs->selection == std::vector<int>{0};
                                  },
                                  "the pages, the first shown")
                              .Select(AFX_IDC_TAB_CONTROL, "SVN options")
                              .Check(boxes.at(row.setting))
                              .Click(IDOK));
        row.show();
        // An export that returned without opening the sheet would leave its script queued, and
        // this count would be 1.
        EXPECT_EQ(driver().PendingScripts(IDD_PROPERTIES_SHEET), 0u);
        EXPECT_EQ(Stored("SVN", row.setting), "1");
    }
}

TEST_F(DialogExportsTest, TheOutputOfTheSheetsVersionQueryReachesTheProgressWindowsLog) {
    driver().Clock(); // no timer fires by itself: the log stays as the call left it
    // The sheet is cancelled at once, so the logged text comes from showing it and not from saving
    // a choice.
    driver().OnDialog(IDD_PROPERTIES_SHEET, testui::Script().Click(IDCANCEL));
    env().ProviderProperties();
    // The progress window is found by its template among the recorded dialogs; if there were
    // several, the last would be taken.
    HWND progress = nullptr;
    for (const ui::DialogRecord& record : driver().Dialogs())
        if (record.templateId == 1004)
            progress = record.hwnd;
    ASSERT_NE(progress, nullptr) << "made at the first output line";
    const std::string log = ui::Snapshot(progress).Find(1018)->text;
    EXPECT_NE(log.find("Get version for svn\r\n"), std::string::npos) << log;
}

} // namespace
