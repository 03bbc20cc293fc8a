// Pellum passes every call on unchanged: the provider sees the arguments the environment passed, in
// their order, and the environment gets the provider's result and out-values.
#include "tests/forwarder/pellum_fixture.h"

#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace pellumtest {
namespace {

// Drives the exports through a Pellum copy that has a fake provider beside it. SetUp places the
// provider and loads Pellum but calls no export itself, so the first call is left to the test. The
// provider records its last call and a running call count, which ProviderRecord reads back; the
// tests compare these with what they passed, and the results and out-values with the fake's known
// ones. CallsOfAllExports supplies the prepared calls, and a test of its own confirms that they
// cover the export list.
class Forwarding : public DistinctResultsTest {
protected:
    void SetUp() override {
        DistinctResultsTest::SetUp();
        pellum_ = std::make_unique<PellumCopy>(Path("pellum"));
        pellum_->PutProvider(FakeProvider());
        pellum_->Load();
    }

    PellumCopy& pellum() { return *pellum_; }

private:
    std::unique_ptr<PellumCopy> pellum_;
};

TEST(ExportCalls, CoverEveryExportOnceInOrder) {
    std::vector<std::string> names;
    for (const auto& call : CallsOfAllExports())
        names.push_back(call.name);
    EXPECT_EQ(names, std::vector<std::string>(std::begin(kExportNames), std::end(kExportNames)));
    // The comparison above only ties the calls to kExportNames; the order and the count of 43 pin
    // that list itself.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(names.size(), 43u);
}

// Covers the longest lists too (SccOpenProject, SccAddFilesFromSCC: nine arguments, the last ones on
// the stack), with 32-bit values whose sign bit is set.
TEST_F(Forwarding, EveryExportReachesTheProviderWithItsArgumentsAndResult) {
    std::int32_t callsBefore = 0;
    for (const auto& call : CallsOfAllExports()) {
        SCOPED_TRACE(call.name);
        std::int32_t result = call.call(pellum());
        EXPECT_EQ(result, RecordedResult(Ordinal(call.name)));

        FakeCall last{};
        std::int32_t calls = 0;
        ASSERT_TRUE(pellum().ProviderRecord(last, calls));
        EXPECT_EQ(calls, callsBefore + 1) << "the provider is called exactly once per call";
        callsBefore = calls;
        EXPECT_STREQ(last.name, call.name.c_str());
        // The count is capped at FAKE_MAX_ARGS so that the copy stays within the recorded slots.
        std::vector<std::uint64_t> received(last.args, last.args + std::min(last.argCount, FAKE_MAX_ARGS));
        EXPECT_EQ(received, call.args);
    }
}

TEST_F(Forwarding, SccInitializeOutValuesComeBack) {
    LPVOID context = nullptr;
    char sccName[SCC_NAME_SIZE] = {};
    char auxLabel[SCC_AUXLABEL_SIZE] = {};
    LONG caps = 0, checkoutCommentLen = 0, commentLen = 0;
    auto initialize = PELLUM_EXPORT(pellum(), SccInitialize);
    ASSERT_EQ(
        initialize(&context, nullptr, "Caller", sccName, &caps, auxLabel, &checkoutCommentLen, &commentLen),
        RecordedResult(Ordinal("SccInitialize")));
    EXPECT_STREQ(static_cast<const char*>(context), FAKE_CONTEXT_TEXT);
    EXPECT_STREQ(sccName, FAKE_SCC_NAME);
    EXPECT_STREQ(auxLabel, FAKE_AUX_LABEL);
    EXPECT_EQ(caps, FAKE_CAPS);
    EXPECT_EQ(checkoutCommentLen, FAKE_CHECKOUT_COMMENT_LEN);
    EXPECT_EQ(commentLen, FAKE_COMMENT_LEN);

    // The context handed out goes back to the provider as it came.
    auto uninitialize = PELLUM_EXPORT(pellum(), SccUninitialize);
    uninitialize(context);
    FakeCall last{};
    std::int32_t calls = 0;
    ASSERT_TRUE(pellum().ProviderRecord(last, calls));
    // Compared as a number, since the record holds arguments as integers: the pointer value itself
    // must survive, not just the text it points to.
    EXPECT_EQ(last.args[0], reinterpret_cast<std::uintptr_t>(context));
}

TEST_F(Forwarding, OutArraysAndBuffersAreTheEnvironmentsOwn) {
    char fileName[MAX_PATH] = {};
    LONG status = 0, remaining = 0;
    ASSERT_EQ(PELLUM_EXPORT(pellum(), SccGetEvents)(nullptr, fileName, &status, &remaining),
              RecordedResult(Ordinal("SccGetEvents")));
    EXPECT_STREQ(fileName, FAKE_EVENT_FILE);
    EXPECT_EQ(status, FAKE_EVENT_STATUS);
    EXPECT_EQ(remaining, FAKE_EVENTS_REMAINING);

    LPCSTR paths[] = {"/r/a.c", "/r/b.c", "/r/c.c"};
    // 7 is neither TRUE nor FALSE, so an element the provider left alone is recognisable; the
    // fourth lies beyond the count of 3 passed below and must keep it.
    BOOL results[4] = {7, 7, 7, 7};
    char user[SCC_USER_SIZE] = "me";
    char aux[SCC_PRJPATH_SIZE] = "svn://aux";
    PELLUM_EXPORT(pellum(), SccAddFilesFromSCC)
    (nullptr, nullptr, user, aux, 3, paths, "/dest", "comment", results);
    EXPECT_EQ(results[0], TRUE);
    EXPECT_EQ(results[1], FALSE);
    EXPECT_EQ(results[2], TRUE);
    EXPECT_EQ(results[3], 7) << "the provider wrote beyond the count it was given";

    // One byte longer than the provider may fill. With 'x' everywhere and no terminator, the text
    // matches only if the provider ends it, and the last byte shows a write past the end.
    char version[TEST_VERSION_TEXT_SIZE + 1];
    std::memset(version, 'x', sizeof version);
    EXPECT_EQ(PELLUM_EXPORT(pellum(), TestSetTestMode)(version), RecordedResult(Ordinal("TestSetTestMode")));
    EXPECT_STREQ(version, FAKE_VERSION_TEXT);
    EXPECT_EQ(version[TEST_VERSION_TEXT_SIZE], 'x');
}

// Threads that make their first calls together all reach the one provider.
TEST_F(Forwarding, SimultaneousFirstCallsAllReachTheProvider) {
    constexpr int kThreads = 8;
    auto getVersion = PELLUM_EXPORT(pellum(), SccGetVersion);
    // Each thread counts down and waits; the eighth arrival releases them all, which brings the
    // first calls close together.
    std::latch start(kThreads);
    std::vector<LONG> results(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // i is captured by value because the loop goes on changing it; each thread then writes its
        // own element, so results needs no lock.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            results[i] = getVersion();
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (LONG result : results)
        EXPECT_EQ(result, RecordedResult(Ordinal("SccGetVersion")));
    FakeCall last{};
    std::int32_t calls = 0;
    ASSERT_TRUE(pellum().ProviderRecord(last, calls));
    EXPECT_EQ(calls, kThreads);
}

} // namespace
} // namespace pellumtest
