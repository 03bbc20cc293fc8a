// The removed and renamed file questions in-process, with the queues in view: the monitor settings
// are on, and the monitor worker that opening a project starts leaves the queues to the test.
#pragma once

#include "provider/dialogs/dialogs.h"
#include "provider/session/change_queues.h"
#include "provider/session/monitor_worker.h"
#include "tests/support/host/host_server_fixture.h"
#include "tests/support/provider/project_fixture.h"
#include "tests/support/files.h"

#include <filesystem>
#include <optional>
#include <string>

namespace providertest {

class InProcessChooserTest : public sessiontest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        InstallDialogsPart();
        ASSERT_TRUE(WriteSetting("/SVN/RENAMEMONITOR", "1"));
        ASSERT_TRUE(WriteSetting("/SVN/REMOVEMONITOR", "1"));
        SetMonitorChoosers({[] {}, [] {}});
        driver_.emplace();
    }
    void TearDown() override {
        ProjectTest::TearDown();
        SetMonitorChoosers({});
        ClearChangeQueues();
        driver_.reset();
    }

    // The removals queued once the watcher has taken in every change made so far: a known marker in
    // `folder` is deleted last, and its news settles no sooner than any news before it.
    static PathSet SettledRemovals(const std::filesystem::path& folder) {
        const std::string marker = (folder / "settle.marker").generic_string();
        testsupport::WriteFile(marker, "m");
        {
            CLockHolder hold(ProviderLock);
            KnownPaths.insert(marker);
        }
        std::filesystem::remove(marker);
        EXPECT_TRUE(sessiontest::WaitUntil([&] {
            CLockHolder hold(ProviderLock);
            return RemovedSet.count(marker) != 0;
        })) << "the watcher never reported the marker";
        CLockHolder hold(ProviderLock);
        KnownPaths.erase(marker);
        RemovedSet.erase(marker);
        return RemovedSet;
    }

    testui::HeadlessDriver& driver() { return driver_->driver(); }

private:
    std::optional<DriverScope> driver_;
};

} // namespace providertest
