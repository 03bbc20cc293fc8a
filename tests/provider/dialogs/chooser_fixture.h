// The removed and renamed file questions end to end: a fresh liborbel.so through the host, files
// removed or renamed outside the environment while the monitor settings are on, and the questions
// answered on the monitor worker's thread by the headless driver.
#pragma once

#include "tests/support/ui/test_driver.h"
#include "provider/dialogs/properties_sheet.h"
#include "tests/provider/operations/file_ops_fixture.h"

#include <string>
#include <vector>

namespace providertest {

inline constexpr UINT kRenamedDialog = 1033;
inline constexpr UINT kRemovedDialog = 1035;
inline constexpr int kTree = 1115;
inline constexpr int kComment = 1042;
inline constexpr int kLog = 1041;
inline constexpr int kDisable = 1049;

inline std::vector<std::string> TreeTexts(const ui::WindowState& shown) {
    std::vector<std::string> texts;
    for (const ui::TreeItemState& item : shown.Find(kTree)->tree)
        texts.push_back(item.text);
    return texts;
}

// A showing that lists `items`, does the work with OK and closes with the second OK; `log` gets
// the log as the work left it.
inline testui::Script ListedThenDone(std::vector<std::string> items, std::string& log) {
    return testui::Script()
        .Expect([items](const ui::WindowState& shown) { return TreeTexts(shown) == items; }, "the list")
        .SetText(kComment, "Changed outside")
        .Click(IDOK)
        .Expect(
            [&log](const ui::WindowState& shown) {
                log = shown.Find(kLog)->text;
                return true;
            },
            "the log after the work")
        .Click(IDOK);
}

// The lines of a dialog's log.
inline std::vector<std::string> LogLines(const std::string& log) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find("\r\n", start);
        if (end == std::string::npos)
            end = log.size();
        lines.push_back(log.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

class ChooserTest : public FileOpsTest {
protected:
    // How often the dialog has opened and ended.
    size_t TimesShown(UINT id) {
        size_t ended = 0;
        for (const ui::DialogRecord& record : ui().driver().Dialogs())
            ended += record.templateId == id && record.ended ? 1 : 0;
        return ended;
    }
    // Waits until the dialog has opened and ended `times` times in all.
    bool WaitForDialogs(UINT id, size_t times) {
        return WaitUntil([&] { return TimesShown(id) >= times; });
    }
    // What a dialog left queued is asked about again only while the environment's project answers
    // on-line within a call: the environment holds one open (its options sheet) until the dialog
    // has been shown `times` times in all.
    void HoldACallUntilShown(UINT id, size_t times) {
        ui().driver().OnDialog(IDD_PROPERTIES_SHEET,
                               testui::Script()
                                   .WaitUntil([this, id, times](HWND) { return TimesShown(id) >= times; },
                                              "the question asked again", 60000)
                                   .Click(IDCANCEL));
        env().GetCommandOptions(SCC_COMMAND_OPTIONS);
    }
    std::string LogOf(UINT id) {
        const ui::DialogRecord record = ui().driver().LastDialog(id);
        return record.closed.Find(kLog) != nullptr ? record.closed.Find(kLog)->text : std::string();
    }
    std::string HeadLog() { return svn().Run({"log", "-v", "-r", "HEAD", repo().Url()}); }
    // Known to the environment, so the watcher reports what happens to them.
    void Know(const std::vector<std::string>& rels) {
        std::vector<std::string> files;
        for (const std::string& rel : rels)
            files.push_back(P(rel));
        env().QueryInfo(files);
    }
    // The item text of a rename.
    std::string Pair(const std::string& from, const std::string& to) { return P(from) + "  -->>  " + P(to); }
};

} // namespace providertest
