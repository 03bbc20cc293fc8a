// SccGetEvents end to end: a known file changed outside the environment reaches it through the
// folder watcher, and asking again always comes to an end.
#include "tests/support/host/host_project_fixture.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace providertest {
namespace {

class EventsTest : public HostProjectTest {
protected:
    // Calls SccGetEvents until it hands out nothing; the files it handed out. Bounded: the queue
    // never grows here, so more calls than files would mean a path handed out again and again.
    std::vector<host::EventResult> Drain(size_t atMost) {
        std::vector<host::EventResult> events;
        for (size_t i = 0; i <= atMost; ++i) {
            host::EventResult event = env().GetEvents();
            EXPECT_EQ(event.result, SCC_OK);
            if (event.file.empty())
                return events;
            events.push_back(event);
        }
        ADD_FAILURE() << "SccGetEvents did not come to an end";
        return events;
    }
};

TEST_F(EventsTest, AKnownFileChangedOutsideArrives) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"b.txt", "b\n"}, {"sub/c.txt", "c\n"}});
    OpenProject();
    // Nothing is known yet: nothing to report.
    EXPECT_EQ(env().GetEvents().file, "");
    EXPECT_EQ(FlagsOf("a.txt"), SCC_STATUS_CONTROLLED);
    EXPECT_EQ(FlagsOf("sub/c.txt"), SCC_STATUS_CONTROLLED);

    wc().Write("a.txt", "changed outside\n");
    wc().Write("sub/c.txt", "changed outside\n");
    // b.txt was never asked about: its change is not the environment's business.
    wc().Write("b.txt", "changed outside\n");

    std::set<std::string> seen;
    ASSERT_TRUE(WaitUntil([&] {
        host::EventResult event = env().GetEvents();
        EXPECT_EQ(event.result, SCC_OK);
        if (!event.file.empty()) {
            seen.insert(event.file);
            EXPECT_NE(event.status & SCC_STATUS_CONTROLLED, 0) << event.file;
        }
        return seen.size() >= 2;
    })) << "events seen: "
        << seen.size();
    const std::set<std::string> changed = {wc().Path("a.txt").string(), wc().Path("sub/c.txt").string()};
    EXPECT_EQ(seen, changed);
    // One write can reach the watcher as more than one notification; a late one hands the same
    // file out again, never another.
    for (const host::EventResult& late : Drain(4))
        EXPECT_EQ(changed.count(late.file), 1u) << late.file;
}

TEST_F(EventsTest, AChangeMadeRightAfterOpeningArrivesInADeepTree) {
    // Known files in several folders, each with hundreds of unversioned folders below it, so that
    // watching the whole tree takes a while.
    testsupport::Tree tree;
    for (int i = 0; i < 6; ++i)
        tree["d" + std::to_string(i) + "/f.txt"] = "f\n";
    MakeWorkingCopy(tree);
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) {
        const std::string folder = "d" + std::to_string(i);
        for (int j = 0; j < 200; ++j)
            std::filesystem::create_directories(wc().Path(folder + "/bulk/" + std::to_string(j)));
        files.push_back(wc().Path(folder + "/f.txt").string());
    }
    OpenProject();
    host::StatusResult known = env().QueryInfo(files);
    ASSERT_EQ(known.status, std::vector<LONG>(files.size(), SCC_STATUS_CONTROLLED));
    // Opened again, the watcher starts anew; every write made once the opening returned counts.
    ASSERT_EQ(env().CloseProject(), SCC_OK);
    host::OpenProjectResult opened = env().OpenProject(
        {"tester", "project", wc().Root().string(), repo().Url("project")}, host::Comment::None(), 0);
    ASSERT_EQ(opened.result, SCC_OK);
    for (int i = 0; i < 6; ++i)
        wc().Write("d" + std::to_string(i) + "/f.txt", "changed right after opening\n");

    std::set<std::string> seen;
    EXPECT_TRUE(WaitUntil([&] {
        host::EventResult event = env().GetEvents();
        if (!event.file.empty())
            seen.insert(event.file);
        return seen.size() >= files.size();
    })) << "events seen: "
        << seen.size();
    EXPECT_EQ(seen, std::set<std::string>(files.begin(), files.end()));
}

TEST_F(EventsTest, EveryChangedFileIsHandedOutOnceAndTheCountGoesDown) {
    MakeWorkingCopy({{"a.txt", "a\n"}, {"b.txt", "b\n"}, {"c.txt", "c\n"}});
    OpenProject();
    host::StatusResult known = env().QueryInfo(
        {wc().Path("a.txt").string(), wc().Path("b.txt").string(), wc().Path("c.txt").string()});
    ASSERT_EQ(known.status, (std::vector<LONG>{1, 1, 1}));
    wc().Write("a.txt", "a2\n");
    wc().Write("b.txt", "b2\n");
    wc().Write("c.txt", "c2\n");
    // Each write may reach the watcher as more than one notification, so a file handed out can be
    // queued again by a late one: asking goes on until all three were seen, then must end.
    std::set<std::string> files;
    host::EventResult last;
    ASSERT_TRUE(WaitUntil([&] {
        host::EventResult event = env().GetEvents();
        if (!event.file.empty()) {
            files.insert(event.file);
            last = event;
        }
        return files.size() >= 3;
    }));
    for (const host::EventResult& event : Drain(6)) {
        files.insert(event.file);
        last = event;
    }
    EXPECT_EQ(files, (std::set<std::string>{wc().Path("a.txt").string(), wc().Path("b.txt").string(),
                                            wc().Path("c.txt").string()}));
    EXPECT_EQ(last.remaining, 0); // the count went down to nothing behind the last file
}

} // namespace
} // namespace providertest
