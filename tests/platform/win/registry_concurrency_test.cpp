// Several processes and threads changing one hive at once lose nothing.
#include "tests/platform/win/registry_fixture.h"

#include <atomic>

using namespace regtest;

namespace {

// Races several writers on one key of the current-user hive, first in forked processes that each
// run threads, then in threads beside a reader, and checks that nothing is missing afterwards.
// Each writer has its own number, so no two use the same value name or sub-key, and a shortfall in
// the final count means a lost update. WriteRounds runs inside the racing threads and reports by
// return code; ExpectAllWritten asserts in the test's own process, and must run after all writers
// have finished.
const char* const kRace = "Software\\Race";

std::string ValueName(int writer, int round) {
    return "w" + std::to_string(writer) + "-" + std::to_string(round);
}

// Writes its own values in rounds, each time reading its previous one back;
// 0 when every call did as it should.
int WriteRounds(int writer, int rounds) {
    for (int n = 0; n < rounds; ++n) {
        if (win::RegistryWriteString(HKEY_CURRENT_USER, kRace, ValueName(writer, n), std::to_string(n)) !=
            ERROR_SUCCESS)
            return 1;
        // Reads back the value from the round before, which other writers have had time to
        // overwrite with a stale copy of the hive. Round 0 has nothing earlier to read.
        if (n > 0 && win::RegistryReadString(HKEY_CURRENT_USER, kRace, ValueName(writer, n - 1)) !=
                         std::to_string(n - 1))
            return 2;
        // Rounds 0, 10, 20 and so on also add a sub-key, so key creation races with value writes.
        if (n % 10 == 0) {
            HKEY sub = nullptr;
            const std::string path = std::string(kRace) + "\\Sub" + ValueName(writer, n);
            if (win::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                     &sub, nullptr) != ERROR_SUCCESS)
                return 3;
            win::RegCloseKey(sub);
        }
    }
    return 0;
}

void ExpectAllWritten(int writers, int rounds) {
    Key key;
    ASSERT_EQ(Open(HKEY_CURRENT_USER, kRace, key), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key).size(), static_cast<size_t>(writers * rounds));
    DWORD subkeys = 0;
    ASSERT_EQ(win::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // Rounds up, because round 0 already makes a sub-key: 60 rounds give 69 / 10 = 6 per writer,
    // 50 give 5.
    EXPECT_EQ(subkeys, static_cast<DWORD>(writers * ((rounds + 9) / 10)));
    for (int w = 0; w < writers; ++w)
        for (int n = 0; n < rounds; ++n)
            ASSERT_EQ(win::RegistryReadString(HKEY_CURRENT_USER, kRace, ValueName(w, n)), std::to_string(n))
                << ValueName(w, n);
}

} // namespace

TEST_F(RegistryTest, ProcessesWritingAtOnceLoseNothing) {
    constexpr int kProcesses = 3, kThreadsEach = 2, kRounds = 60;
    // All children wait on a pipe so that they start together.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        children.push_back(StartChild([&, p] {
            ::close(gate[1]);
            char c;
            // Nothing is ever written to the pipe. The read blocks until the parent and all
            // children have closed their write ends, then returns 0.
            while (::read(gate[0], &c, 1) > 0) {
            }
            std::atomic<int> failures{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreadsEach; ++t)
                threads.emplace_back([&, t] {
                    // Numbers the writers 0 to 5 across processes: process 2, thread 1 is 2 * 2 +
                    // 1 = 5.
                    if (WriteRounds(p * kThreadsEach + t, kRounds) != 0)
                        ++failures;
                });
            for (std::thread& th : threads)
                th.join();
            // The child's counter is its own copy, so the result travels to the parent as the exit
            // status.
            return failures == 0 ? 0 : 1;
        }));
        ASSERT_GT(children.back(), 0);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (pid_t child : children)
        EXPECT_EQ(WaitChild(child), 0);

    ExpectAllWritten(kProcesses * kThreadsEach, kRounds);
    // Nothing but the hive and its lock is left behind.
    EXPECT_EQ(FolderEntries(),
              (std::set<std::string>{"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
}

TEST_F(RegistryTest, ThreadsWritingAndReadingAtOnceLoseNothing) {
    constexpr int kThreads = 4, kRounds = 50;
    std::atomic<bool> done{false};
    std::atomic<int> readerErrors{0};
    // A reader enumerates through one handle the whole time: it must always
    // see a whole hive.
    std::thread reader([&] {
        Key key;
        // Creates the key because the reader may get here before any writer; done also ends the
        // retries.
        while (!done && Create(HKEY_CURRENT_USER, kRace, key, nullptr, KEY_READ) != ERROR_SUCCESS) {
        }
        while (!done) {
            for (DWORD i = 0;; ++i) {
                char name[64];
                DWORD len = sizeof name, type = 0, size = 0;
                const LONG rc = win::RegEnumValueA(key, i, name, &len, nullptr, &type, nullptr, &size);
                if (rc == ERROR_NO_MORE_ITEMS)
                    break;
                // The shortest data written is one digit and its zero, hence at least 2 bytes.
                if (rc != ERROR_SUCCESS || type != REG_SZ || size < 2) {
                    ++readerErrors;
                    break;
                }
            }
        }
    });
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            if (WriteRounds(t, kRounds) != 0)
                ++failures;
        });
    for (std::thread& th : writers)
        th.join();
    // Must come after the writers are joined and before the reader is, since the reader loops
    // until it sees this.
    done = true;
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(readerErrors, 0);
    ExpectAllWritten(kThreads, kRounds);
}
