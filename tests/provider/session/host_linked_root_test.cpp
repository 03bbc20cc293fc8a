// A project opened at a symbolic link to its working copy's root (~/proj leading to a checkout in
// ~/data/proj) works end to end as one opened at the folder itself, and the environment gets every
// path back as it spelt it.
#include "tests/support/host/host_server_fixture.h"
#include "tests/support/host/recorded.h"

#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace providertest {
namespace {

struct RootCase {
    std::string name;
    bool throughLink; // the project is opened at the link, else at the folder it leads to
    friend void PrintTo(const RootCase& c, std::ostream* out) { *out << c.name; }
};

class LinkedRootTest : public HostDriverProjectTest, public ::testing::WithParamInterface<RootCase> {
protected:
    void SetUp() override {
        HostDriverProjectTest::SetUp();
        repo().Import({{"a.txt", "a\n"}, {"b.txt", "b\n"}, {"sub/c.txt", "c\n"}}, "project");
        std::filesystem::create_directories(Path("data"));
        checkout_.emplace(repo().Checkout(Path("data/proj"), "project"));
        colleague_.emplace(repo().Checkout(Path("colleague"), "project"));
        std::filesystem::create_directory_symlink(checkout_->Root(), Path("proj"));
        const std::string link = Path("proj").string();
        root_ = GetParam().throughLink ? link : checkout_->Root().string();
        otherSpelling_ = GetParam().throughLink ? checkout_->Root().string() : link;
    }

    // The environment's name of a file of the project.
    std::string At(const std::string& rel) const { return root_ + "/" + rel; }

    // The output lines that name a path ("label: path" or "label : path") since `from`, with the
    // environment's project folder as "<root>".
    std::vector<std::string> PathLinesSince(size_t from) {
        std::vector<std::string> lines;
        for (const host::OutputLine& line : Recorded<host::OutputLine>(env().recorder(), from)) {
            std::string text = line.text;
            if (text.find(": ") == std::string::npos)
                continue;
            for (size_t at = text.find(root_); at != std::string::npos; at = text.find(root_))
                text.replace(at, root_.size(), "<root>");
            lines.push_back(text);
        }
        return lines;
    }

    // Every text the environment received: output lines, populated files and events.
    std::vector<std::string> Received(const std::vector<std::string>& events) {
        std::vector<std::string> texts = events;
        for (const host::OutputLine& line : Recorded<host::OutputLine>(env().recorder()))
            texts.push_back(line.text);
        for (const host::PopulateEntry& entry : Recorded<host::PopulateEntry>(env().recorder()))
            texts.push_back(entry.file);
        return texts;
    }

    std::optional<testsupport::WorkingCopy> checkout_;
    std::optional<testsupport::WorkingCopy> colleague_;
    std::string root_;
    std::string otherSpelling_;
};

TEST_P(LinkedRootTest, TheProjectWorksAsAtItsFolderAndEveryPathComesBackAsTheEnvironmentSpeltIt) {
    // Outside test mode, so that output lines reach the environment; a dialog or box nobody
    // scripted, such as the connect dialog, fails the test.
    ASSERT_EQ(env().Initialize("Zarnik Test Host").result, SCC_OK);
    host::OpenProjectResult opened =
        env().OpenProject({"tester", "project", root_, repo().Url("project")}, host::Comment::None(), 0);
    ASSERT_EQ(opened.result, SCC_OK);
    EXPECT_EQ(env().QueryInfo({At("a.txt"), At("sub/c.txt")}).status,
              (std::vector<LONG>{SCC_STATUS_CONTROLLED, SCC_STATUS_CONTROLLED}));

    // A colleague's changes come in by a get of the files, then of the whole project folder.
    colleague_->Write("b.txt", "b2\n");
    colleague_->Write("sub/c.txt", "c2\n");
    colleague_->Commit("colleague");
    size_t from = env().recorder().RecordCount();
    EXPECT_EQ(env().Get({At("b.txt"), At("sub/c.txt")}, 0), SCC_OK);
    EXPECT_EQ(PathLinesSince(from),
              (std::vector<std::string>{"Fetching status for : <root>", "Fetching status for : <root>/sub",
                                        "Getting files in: <root>", "Getting files in: <root>/sub",
                                        "Updated : proj/b.txt", "Updated : proj/sub/c.txt"}));
    colleague_->Write("sub/c.txt", "c3\n");
    colleague_->Commit("colleague again");
    from = env().recorder().RecordCount();
    EXPECT_EQ(env().Get({root_}, SCC_GET_ALL | SCC_GET_RECURSIVE), SCC_OK);
    EXPECT_EQ(PathLinesSince(from),
              (std::vector<std::string>{"Updating folder: <root>", "Updated : proj/sub/c.txt"}));
    EXPECT_EQ(checkout_->Read("b.txt"), "b2\n");
    EXPECT_EQ(checkout_->Read("sub/c.txt"), "c3\n");

    // Checked out, changed and checked in: svn sees the commit and a clean working copy.
    EXPECT_EQ(env().Checkout({At("a.txt")}, host::Comment::Of("mine"), 0), SCC_OK);
    EXPECT_EQ(env().QueryInfo({At("a.txt")}).status,
              (std::vector<LONG>{SCC_STATUS_CONTROLLED | SCC_STATUS_CHECKEDOUT | SCC_STATUS_OUTBYUSER}));
    checkout_->Write("a.txt", "a2\n");
    EXPECT_EQ(env().Checkin({At("a.txt")}, host::Comment::Of("checked in at the project"), 0), SCC_OK);
    const std::string log = svn().Log(repo().Url(), {"-v", "-l1"});
    EXPECT_NE(log.find("checked in at the project"), std::string::npos) << log;
    EXPECT_NE(log.find("   M /project/a.txt\n"), std::string::npos) << log;
    EXPECT_EQ(checkout_->Status(), "");
    EXPECT_EQ(env().QueryInfo({At("a.txt")}).status, (std::vector<LONG>{SCC_STATUS_CONTROLLED}));

    // The project folder named to the file list gives its controlled files.
    from = env().recorder().RecordCount();
    host::StatusResult listed = env().PopulateList(SCC_COMMAND_CHECKOUT, {root_}, 0, true);
    EXPECT_EQ(listed.result, SCC_OK);
    std::map<std::string, std::string> told;
    for (const host::PopulateEntry& entry : Recorded<host::PopulateEntry>(env().recorder(), from))
        told[entry.file] = (entry.add ? "+" : "-") + std::to_string(entry.status);
    EXPECT_EQ(told, (std::map<std::string, std::string>{{At("a.txt"), "+1"}, {At("b.txt"), "+1"}}));

    // A known file changed outside comes back as an event.
    checkout_->Write("a.txt", "changed outside\n");
    std::vector<std::string> events;
    EXPECT_TRUE(WaitUntil([&] {
        host::EventResult event = env().GetEvents();
        if (!event.file.empty())
            events.push_back(event.file);
        return std::set<std::string>(events.begin(), events.end()).count(At("a.txt")) != 0;
    })) << "no event for "
        << At("a.txt");

    for (const std::string& text : Received(events))
        EXPECT_EQ(text.find(otherSpelling_), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Roots, LinkedRootTest,
                         ::testing::Values(RootCase{"ThroughALinkToTheRoot", true},
                                           RootCase{"ThroughTheFolderItself", false}),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace providertest
