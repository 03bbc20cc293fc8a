// Several contexts of one process with the same project open, each on its own threads working on
// its own files: every check-in answered SCC_OK is in the repository with the content it had, none
// answered otherwise landed, and no working-copy lock stays behind.
#include "host/environment.h"
#include "host/provider.h"
#include "tests/support/host/host_project_fixture.h"
#include "tests/support/testsupport.h"

#include "scc/scc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs eight threads against one provider and one working copy, each with its own Environment, and
// then compares what they were told with what the repository holds. Work returns a record for each
// check-in it made; once all threads have joined, the test looks up each record's message in the
// log and compares file contents at that revision. With two rounds this gives 16 check-ins of two
// files each. The comparison relies on messages being unique and on no file being shared between
// contexts.
constexpr int kContexts = 8;
constexpr int kRounds = 2;
constexpr int kFilesPerContext = 2;

// The pair of numbers makes the name unique: context 3, file 1 gives "c3_f1.txt". This is what
// keeps one context from ever editing another's file.
std::string FileName(int context, int file) {
    return "c" + std::to_string(context) + "_f" + std::to_string(file) + ".txt";
}

// One text with three uses: the line appended to the files, the check-in comment, and the key that
// finds the revision afterwards. It must stay unique for each context and round.
std::string Message(int context, int round) {
    return "context " + std::to_string(context) + " round " + std::to_string(round);
}

struct CheckinRecord {
    int context = 0;
    int round = 0;
    SCCRTN result = 0;
    // What each file held when it was checked in.
    std::map<std::string, std::string> contents;
};

class SharedWorkingCopyTest : public providertest::HostProjectTest {
protected:
    void SetUp() override {
        HostProjectTest::SetUp();
        testsupport::Tree tree;
        for (int c = 0; c < kContexts; ++c)
            for (int f = 0; f < kFilesPerContext; ++f)
                tree[FileName(c, f)] = "start " + FileName(c, f) + "\n";
        MakeWorkingCopy(tree);
    }

    // One context's whole session: open, then each round check out, append, check in and query.
    std::vector<CheckinRecord> Work(int context) {
        // Giving up early returns an empty list, which the test notices because it expects kRounds
        // records from each context.
        std::vector<CheckinRecord> records;
        host::Environment env(provider());
        if (env.Initialize("Zarnik Test Host").result != SCC_OK)
            return records;
        env.TestSetTestMode();
        host::OpenProjectResult opened = env.OpenProject(
            {"tester", "project", wc().Root().string(), repo().Url("project")}, host::Comment::None(), 0);
        if (opened.result != SCC_OK)
            return records;
        std::vector<std::string> files;
        for (int f = 0; f < kFilesPerContext; ++f)
            files.push_back(wc().Path(FileName(context, f)).string());
        for (int round = 0; round < kRounds; ++round) {
            CheckinRecord record;
            record.context = context;
            record.round = round;
            env.Checkout(files, host::Comment::None(), 0);
            for (int f = 0; f < kFilesPerContext; ++f) {
                const std::string name = FileName(context, f);
                // Appending makes every round a real change. After round 0, c3_f1.txt holds "start
                // c3_f1.txt" and "context 3 round 0"; round 1 adds a third line.
                wc().Write(name, wc().Read(name) + Message(context, round) + "\n");
                // Read back from disk before the check-in, so the record holds what the commit
                // should carry.
                record.contents[name] = wc().Read(name);
            }
            record.result = env.Checkin(files, host::Comment::Of(Message(context, round)), 0);
            env.QueryInfo(files);
            records.push_back(record);
        }
        return records;
    }

    // The log message of each revision.
    std::map<std::string, long> RevisionsByMessage() {
        // Should two revisions have the same message, the later one would replace the earlier
        // here.
        std::map<std::string, long> revisions;
        // Revision 0 is the empty repository, so the count starts at 1.
        for (long rev = 1; rev <= repo().Head(); ++rev) {
            // --strict stops svn from adding a newline of its own, which would keep the key from
            // matching Message().
            std::string message = svn().Run(
                {"propget", "--revprop", "-r", std::to_string(rev), "--strict", "svn:log", repo().Url()});
            revisions[message] = rev;
        }
        return revisions;
    }
};

TEST_F(SharedWorkingCopyTest, EightContextsCheckInTheirOwnFilesAndEveryCheckinLandsExactlyWhenItSaysSo) {
    // Sized before any thread starts: each thread assigns only its own element and the vector
    // never reallocates, so no lock is needed.
    std::vector<std::vector<CheckinRecord>> results(kContexts);
    {
        std::vector<std::thread> threads;
        // The index is captured by value because the loop goes on changing c while the threads
        // run.
        for (int c = 0; c < kContexts; ++c)
            threads.emplace_back([this, c, &results] { results[c] = Work(c); });
        for (std::thread& thread : threads)
            thread.join();
    }

    const std::map<std::string, long> revisions = RevisionsByMessage();
    for (const std::vector<CheckinRecord>& records : results) {
        EXPECT_EQ(records.size(), static_cast<size_t>(kRounds));
        for (const CheckinRecord& record : records) {
            const std::string message = Message(record.context, record.round);
            auto landed = revisions.find(message);
            EXPECT_EQ(record.result, SCC_OK) << message;
            if (record.result != SCC_OK) {
                EXPECT_EQ(landed, revisions.end()) << message << " landed but was answered " << record.result;
                continue;
            }
            // An assertion, not an expectation, because landed is dereferenced below.
            ASSERT_NE(landed, revisions.end()) << message << " answered SCC_OK but is not in the log";
            // Read at the landed revision, not at HEAD: round 1 changes the same files again, so
            // round 0's content is no longer the newest.
            for (const auto& [name, content] : record.contents)
                EXPECT_EQ(
                    svn().Run({"cat", "-r", std::to_string(landed->second), repo().Url("project/" + name)}),
                    content)
                    << message;
        }
    }
    // No working-copy lock is left: `svn status` shows no L in its third column.
    const std::string status = wc().Status();
    // Walks the status line by line. Lines too short to have a third column are passed over, and a
    // last line without a newline ends the loop by moving start to the end.
    for (size_t start = 0; start < status.size();) {
        size_t end = status.find('\n', start);
        const std::string line = status.substr(start, end - start);
        EXPECT_FALSE(line.size() > 2 && line[2] == 'L') << status;
        start = end == std::string::npos ? status.size() : end + 1;
    }
}

} // namespace
