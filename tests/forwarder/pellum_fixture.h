// What the Pellum tests share: the export names, a copy of Pellum loaded from a folder of its own, the
// table of calls over all exports, the answers Pellum gives when it cannot forward, and a result of the
// fake provider's own for each export.
#pragma once

#include "tests/support/fake_provider/fake_provider.h"
#include "tests/support/sandbox.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pellumtest {

// The 43 exports in byte order of their names; a name's ordinal is its index + 1.
inline constexpr const char* kExportNames[] = {
    "SccAdd",
    "SccAddFilesFromSCC",
    "SccAddFromScc",
    "SccBackgroundGet",
    "SccBeginBatch",
    "SccCheckin",
    "SccCheckout",
    "SccCloseProject",
    "SccCreateSubProject",
    "SccDiff",
    "SccDirDiff",
    "SccDirQueryInfo",
    "SccEndBatch",
    "SccEnumChangedFiles",
    "SccGet",
    "SccGetCommandOptions",
    "SccGetEvents",
    "SccGetExtendedCapabilities",
    "SccGetParentProjectPath",
    "SccGetProjPath",
    "SccGetUserOption",
    "SccGetVersion",
    "SccHistory",
    "SccInitialize",
    "SccIsMultiCheckoutEnabled",
    "SccOpenProject",
    "SccPopulateDirList",
    "SccPopulateList",
    "SccProperties",
    "SccQueryChanges",
    "SccQueryInfo",
    "SccQueryInfoEx",
    "SccRemove",
    "SccRemoveDir",
    "SccRename",
    "SccRunScc",
    "SccSetOption",
    "SccUncheckout",
    "SccUninitialize",
    "SccWillCreateSccFile",
    "TestClearGlobSettings",
    "TestSetOptions",
    "TestSetTestMode",
};

// The exports Pellum forwards that the partial fake provider lacks (it lacks PSccProperties too).
inline constexpr const char* kPartialProviderLacks[] = {"SccGetVersion", "SccInitialize", "SccQueryInfoEx",
                                                        "TestSetOptions"};

int Ordinal(const std::string& name); // 1..43; 0 for an unknown name

// Distinct per export, alternating in sign so that a lost sign bit shows.
constexpr std::int32_t RecordedResult(int ordinal) {
    return (ordinal % 2 ? -1 : 1) * (0x7E570000 + ordinal);
}

// A sandbox in which the fake provider answers RecordedResult(Ordinal(name)) for each export.
class DistinctResultsTest : public testsupport::SandboxTest {
protected:
    void SetUp() override;
};

// What Pellum answers for an export when no provider library can be loaded, and when the loaded
// provider lacks the export.
std::int32_t AnswerWithoutProvider(const std::string& name);
std::int32_t AnswerWithoutExport(const std::string& name);

std::filesystem::path FakeProvider();
std::filesystem::path PartialProvider();
std::filesystem::path BuiltPellum();

// A copy of libpellum.so in a folder, loaded from there: a fresh instance of Pellum that has loaded no
// provider yet. Copies made in different folders are different libraries to the dynamic loader.
class PellumCopy {
public:
    explicit PellumCopy(const std::filesystem::path& folder);
    ~PellumCopy();
    PellumCopy(const PellumCopy&) = delete;
    PellumCopy& operator=(const PellumCopy&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    // Copies a provider library into the folder under the name Pellum looks for.
    void PutProvider(const std::filesystem::path& provider) const;
    // dlopen of Pellum by the path given (default: its absolute path); throws when it fails.
    void Load(const std::string& pathAsGiven = {});

    template <typename Fn> Fn* Export(const char* name) const { return reinterpret_cast<Fn*>(Symbol(name)); }

    // The provider's last recorded call and call count; false when Pellum has loaded no provider
    // from its folder.
    bool ProviderRecord(FakeCall& last, std::int32_t& calls) const;

private:
    void* Symbol(const char* name) const;

    std::filesystem::path folder_;
    void* handle_ = nullptr;
};

// Pellum's export `name` with the type that scc.h declares.
#define PELLUM_EXPORT(copy, name) (copy).Export<decltype(name)>(#name)

// One call of one export through Pellum with fixed, distinct arguments: the arguments as the provider
// should record them (widened as the fake provider widens them).
struct ExportCall {
    std::string name;
    std::function<std::int32_t(const PellumCopy&)> call;
    std::vector<std::uint64_t> args;
};

// One call per export, in the order of kExportNames.
std::vector<ExportCall> CallsOfAllExports();

} // namespace pellumtest
