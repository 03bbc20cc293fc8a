// Where Pellum finds its provider, and what it answers while it has none or the provider lacks an
// export: an SCC error code, never a call through a null pointer.
#include "tests/forwarder/pellum_fixture.h"

#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

namespace pellumtest {
namespace {

namespace fs = std::filesystem;

// Changes the process's working folder for one test and puts it back.
class WorkingFolder {
public:
    explicit WorkingFolder(const fs::path& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~WorkingFolder() { fs::current_path(previous_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path previous_;
};

using Loading = DistinctResultsTest;

bool Lacks(const std::string& name) {
    return std::find(std::begin(kPartialProviderLacks), std::end(kPartialProviderLacks), name) !=
           std::end(kPartialProviderLacks);
}

TEST_F(Loading, WithoutProviderEveryExportAnswersAnErrorAndWritesNothing) {
    PellumCopy pellum(Path("alone"));
    pellum.Load();
    for (const auto& call : CallsOfAllExports()) {
        SCOPED_TRACE(call.name);
        EXPECT_EQ(call.call(pellum), AnswerWithoutProvider(call.name));
    }
    // Nothing reached an out-parameter either.
    char version[TEST_VERSION_TEXT_SIZE] = "unset";
    EXPECT_EQ(PELLUM_EXPORT(pellum, TestSetTestMode)(version), 0);
    EXPECT_STREQ(version, "unset");
    LPVOID context = nullptr;
    LONG caps = 0;
    char name[SCC_NAME_SIZE] = {}, label[SCC_AUXLABEL_SIZE] = {};
    LONG len1 = 0, len2 = 0;
    EXPECT_EQ(
        PELLUM_EXPORT(pellum, SccInitialize)(&context, nullptr, "Caller", name, &caps, label, &len1, &len2),
        SCC_E_INITIALIZEFAILED);
    EXPECT_EQ(context, nullptr);
}

TEST_F(Loading, AProviderPutInAfterAFailedCallIsLoadedByTheNextCall) {
    PellumCopy pellum(Path("late"));
    pellum.Load();
    auto getVersion = PELLUM_EXPORT(pellum, SccGetVersion);
    auto queryInfo = PELLUM_EXPORT(pellum, SccQueryInfo);
    EXPECT_EQ(getVersion(), 0);
    EXPECT_EQ(queryInfo(nullptr, 0, nullptr, nullptr), SCC_E_NONSPECIFICERROR);

    pellum.PutProvider(FakeProvider());
    EXPECT_EQ(queryInfo(nullptr, 0, nullptr, nullptr), RecordedResult(Ordinal("SccQueryInfo")));
    EXPECT_EQ(getVersion(), RecordedResult(Ordinal("SccGetVersion")));
}

TEST_F(Loading, AMissingExportAnswersItsErrorAndTheOthersStillForward) {
    PellumCopy pellum(Path("partial"));
    pellum.PutProvider(PartialProvider());
    pellum.Load();
    std::int32_t callsBefore = 0;
    for (const auto& call : CallsOfAllExports()) {
        SCOPED_TRACE(call.name);
        std::int32_t result = call.call(pellum);
        FakeCall last{};
        std::int32_t calls = 0;
        ASSERT_TRUE(pellum.ProviderRecord(last, calls));
        if (Lacks(call.name)) {
            EXPECT_EQ(result, AnswerWithoutExport(call.name));
            EXPECT_EQ(calls, callsBefore);
        } else {
            EXPECT_EQ(result, RecordedResult(Ordinal(call.name)));
            EXPECT_EQ(calls, callsBefore + 1);
        }
        callsBefore = calls;
    }
}

// The working folder holds a provider that lacks SccGetVersion: Pellum must take the one beside it.
TEST_F(Loading, FindsTheProviderBesideItselfNotInTheWorkingFolder) {
    fs::path decoy = sandbox().MakeDir("work");
    fs::copy_file(PartialProvider(), decoy / "ZarnikBrindle.so");
    WorkingFolder cwd(decoy);

    PellumCopy pellum(Path("lib"));
    pellum.PutProvider(FakeProvider());
    pellum.Load();
    EXPECT_EQ(PELLUM_EXPORT(pellum, SccGetVersion)(), RecordedResult(Ordinal("SccGetVersion")));
}

// Loaded by a relative path, Pellum still knows its folder after the working folder has changed.
TEST_F(Loading, LoadedByARelativePathFindsItsProviderAfterTheWorkingFolderChanged) {
    PellumCopy pellum(Path("base/lib"));
    pellum.PutProvider(FakeProvider());
    fs::path decoy = sandbox().MakeDir("work");
    fs::copy_file(PartialProvider(), decoy / "ZarnikBrindle.so");
    {
        WorkingFolder base(Path("base"));
        pellum.Load("./lib/libpellum.so");
    }
    WorkingFolder cwd(decoy);
    EXPECT_EQ(PELLUM_EXPORT(pellum, SccGetVersion)(), RecordedResult(Ordinal("SccGetVersion")));
}

// A link named as the provider that leads back to Pellum would forward each call to itself forever.
TEST_F(Loading, APellumInThePlaceOfItsProviderCountsAsNoProvider) {
    PellumCopy pellum(Path("self"));
    fs::create_symlink("libpellum.so", pellum.Folder() / "ZarnikBrindle.so");
    pellum.Load();
    EXPECT_EQ(PELLUM_EXPORT(pellum, SccGetVersion)(), 0);
    EXPECT_EQ(PELLUM_EXPORT(pellum, SccQueryInfo)(nullptr, 0, nullptr, nullptr), SCC_E_NONSPECIFICERROR);
}

} // namespace
} // namespace pellumtest
