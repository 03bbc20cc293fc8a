/*
 * Gives a test its own loaded copy of Pellum and the expected values to compare its behaviour
 * with. A PellumCopy is used in order: the constructor copies the library into a folder,
 * PutProvider may place a provider beside it, Load opens it, and only then can exports be looked
 * up by name. Each ExportCall pairs a callable that goes through such a copy with the 64-bit
 * values its arguments should arrive as, which a test can hold against what ProviderRecord reads
 * back. Every copy keeps its own handle, while the argument memory in g_slots is shared by all
 * calls.
 */
#include "tests/forwarder/pellum_fixture.h"

#include "tests/support/artifacts.h"

#include <dlfcn.h>

#include <stdexcept>
#include <type_traits>

namespace pellumtest {
namespace fs = std::filesystem;

// Linear search by exact, case-sensitive match; the position is shifted by one so that 0 stays
// free for "not found". "SccAdd" at index 0 gives 1 and "TestSetTestMode" at index 42 gives 43.
int Ordinal(const std::string& name) {
    for (size_t i = 0; i < std::size(kExportNames); ++i) {
        if (name == kExportNames[i])
            return static_cast<int>(i) + 1;
    }
    return 0;
}

// Passes the results as one comma-separated list of name=value in decimal, which begins
// "SccAdd=-2119630849,SccAddFilesFromSCC=2119630850". The base SetUp comes first because sandbox()
// is used right after it.
void DistinctResultsTest::SetUp() {
    SandboxTest::SetUp();
    std::string results;
    for (const char* name : kExportNames)
        results += std::string(results.empty() ? "" : ",") + name + "=" +
                   std::to_string(RecordedResult(Ordinal(name)));
    sandbox().Env().Set("FAKE_PROVIDER_RESULTS", results);
}

// Differs from AnswerWithoutExport only in the final fallback, so a test can tell a missing
// library from a missing function for most exports, but not for SccInitialize, SccGetVersion or
// the Test exports.
std::int32_t AnswerWithoutProvider(const std::string& name) {
    if (name == "SccInitialize")
        return SCC_E_INITIALIZEFAILED;
    if (name == "SccGetVersion" || name.starts_with("Test"))
        return 0;
    return SCC_E_NONSPECIFICERROR;
}

std::int32_t AnswerWithoutExport(const std::string& name) {
    if (name == "SccInitialize")
        return SCC_E_INITIALIZEFAILED;
    if (name == "SccGetVersion" || name.starts_with("Test"))
        return 0;
    return SCC_E_OPNOTSUPPORTED;
}

fs::path FakeProvider() {
    return FAKE_PROVIDER;
}

fs::path PartialProvider() {
    return FAKE_PROVIDER_PARTIAL;
}

fs::path BuiltPellum() {
    return testsupport::BuildArtifact("libpellum.so");
}

// Overwriting lets a folder that already holds a copy be used again. Nothing is loaded yet, so
// handle_ stays null until Load.
PellumCopy::PellumCopy(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder_);
    fs::copy_file(BuiltPellum(), folder_ / "libpellum.so", fs::copy_options::overwrite_existing);
}

// The handle is null when Load was not called or threw, and there is then nothing to close.
PellumCopy::~PellumCopy() {
    if (handle_ != nullptr)
        dlclose(handle_);
}

// The file name must stay the same as the one ProviderRecord opens, whichever provider is copied
// in.
void PellumCopy::PutProvider(const fs::path& provider) const {
    fs::copy_file(provider, folder_ / "ZarnikBrindle.so", fs::copy_options::overwrite_existing);
}

// Call it once per copy: handle_ is overwritten, and the destructor gives back a single reference.
// A path without a slash is looked up through the loader's search path instead of being taken as a
// file.
void PellumCopy::Load(const std::string& pathAsGiven) {
    std::string path = pathAsGiven.empty() ? (folder_ / "libpellum.so").string() : pathAsGiven;
    // RTLD_NOW makes unresolved symbols fail here and not in the middle of a test. RTLD_LOCAL
    // keeps the exports out of the global scope, so copies that define the same names do not serve
    // each other's lookups.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr)
        throw std::runtime_error("dlopen " + path + ": " + dlerror());
}

void* PellumCopy::Symbol(const char* name) const {
    // Checked first because a null handle equals RTLD_DEFAULT on Linux, and dlsym would then
    // search the whole process. Wrong call order is a logic_error, a missing export a
    // runtime_error.
    if (handle_ == nullptr)
        throw std::logic_error("Pellum is not loaded");
    void* symbol = dlsym(handle_, name);
    if (symbol == nullptr)
        throw std::runtime_error(std::string("Pellum lacks ") + name);
    return symbol;
}

// When it returns false, last and calls keep whatever the caller had put in them.
bool PellumCopy::ProviderRecord(FakeCall& last, std::int32_t& calls) const {
    // Only finds the library when Pellum has it loaded already; takes one more reference, given back.
    void* provider = dlopen((folder_ / "ZarnikBrindle.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (provider == nullptr)
        return false;
    auto read = reinterpret_cast<FakeProviderLastCallFn>(dlsym(provider, "FakeProviderLastCall"));
    if (read != nullptr)
        read(&last, &calls);
    dlclose(provider);
    // Only compares the pointer, so it may follow dlclose; the function itself must not be called
    // any more.
    return read != nullptr;
}

namespace {

// Distinct memory for every pointer argument of a call, so that two arguments swapped show up. The
// fake provider writes into some of them (never more than a few dozen bytes).
alignas(16) char g_slots[12][256];

// Slot k starts 256 * k bytes into g_slots, so Slot(3) lies 768 bytes after Slot(0). k must be
// below 12; the table uses the argument's position, at most 8.
template <typename T> T Slot(int k) {
    return reinterpret_cast<T>(&g_slots[k][0]);
}

// 32-bit values with the sign bit set, so that a value widened or cut on the way shows up.
LONG Long(int k) {
    // Added as unsigned and then converted, which gives a negative LONG: Long(2) is 0x80A5C302.
    return static_cast<LONG>(0x80A5C300u + static_cast<unsigned>(k));
}

// Callback arguments are real functions and not slots, so a provider that calls one runs code and
// gets a fixed "go on" answer. Their addresses serve as the recorded values.
LONG TextOut(LPSTR, LONG) {
    return SCC_MSG_RTN_OK;
}
BOOL PopList(LPVOID, BOOL, LONG, LPSTR) {
    return TRUE;
}
BOOL PopDirList(LPVOID, BOOL, LPCSTR) {
    return TRUE;
}
BOOL QueryChanges(LPVOID, QUERYCHANGESDATA*) {
    return TRUE;
}
BOOL QueryInfoEx(LPVOID, QueryInfoExRecord*) {
    return TRUE;
}

// Sign-extends integers, so Long(2) becomes 0xFFFFFFFF80A5C302; an argument that lost its sign on
// the way would show 0x0000000080A5C302. The choice is made at compile time because neither cast
// compiles for the other kind of type.
template <typename T> std::uint64_t Widen(T value) {
    if constexpr (std::is_pointer_v<T>)
        return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(value));
    else
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
}

template <typename Fn> struct CallOf;

// Splits a function type into result and parameters. Make takes its arguments as the declared
// parameter types, so conversions happen before both the call and the widening, and a wrong
// argument type fails to compile.
template <typename R, typename... P> struct CallOf<R(P...)> {
    static ExportCall Make(const char* name, P... args) {
        return ExportCall{
            name,
            [name, args...](const PellumCopy& pellum) -> std::int32_t {
                // The export is looked up when the call runs, so the table can be built before any
                // copy is loaded, and one entry works with several copies.
                return pellum.Export<R(P...)>(name)(args...);
            },
            {Widen(args)...},
        };
    }
};

// decltype takes only the declared type and needs no definition to link against. __VA_OPT__ drops
// the comma when there are no arguments: CALL(SccBeginBatch) becomes Make("SccBeginBatch") with an
// empty args list.
#define CALL(name, ...) CallOf<decltype(name)>::Make(#name __VA_OPT__(, ) __VA_ARGS__)

} // namespace

// Entry i belongs to ordinal i + 1. The number given to Slot or Long is the argument's position,
// so a mismatch shows which argument ended up where; positions taken by a callback or a command
// constant skip their number.
std::vector<ExportCall> CallsOfAllExports() {
    return {
        CALL(SccAdd, Slot<LPVOID>(0), Slot<HWND>(1), Long(2), Slot<LPCSTR*>(3), Slot<LPCSTR>(4),
             Slot<LONG*>(5), Slot<LPCMDOPTS>(6)),
        CALL(SccAddFilesFromSCC, Slot<LPVOID>(0), Slot<HWND>(1), Slot<LPSTR>(2), Slot<LPSTR>(3), Long(4),
             Slot<LPCSTR*>(5), Slot<LPCSTR>(6), Slot<LPCSTR>(7), Slot<LPBOOL>(8)),
        CALL(SccAddFromScc, Slot<LPVOID>(0), Slot<HWND>(1), Slot<LPLONG>(2), Slot<LPCSTR**>(3)),
        CALL(SccBackgroundGet, Slot<LPVOID>(0), Long(1), Slot<LPCSTR*>(2), Long(3), Long(4)),
        CALL(SccBeginBatch),
        CALL(SccCheckin, Slot<LPVOID>(0), Slot<HWND>(1), Long(2), Slot<LPSTR*>(3), Slot<LPCSTR>(4), Long(5),
             Slot<LPCMDOPTS>(6)),
        CALL(SccCheckout, Slot<LPVOID>(0), Slot<HWND>(1), Long(2), Slot<LPCSTR*>(3), Slot<LPCSTR>(4), Long(5),
             Slot<LPCMDOPTS>(6)),
        CALL(SccCloseProject, Slot<LPVOID>(0)),
        CALL(SccCreateSubProject, Slot<LPVOID>(0), Slot<HWND>(1), Slot<LPSTR>(2), Slot<LPCSTR>(3),
             Slot<LPCSTR>(4), Slot<LPSTR>(5), Slot<LPSTR>(6)),
        CALL(SccDiff, Slot<LPVOID>(0), Slot<HWND>(1), Slot<LPCSTR>(2), Long(3), Slot<LPCMDOPTS>(4)),
        CALL(SccDirDiff, Slot<LPVOID>(0), Slot<HWND>(1), Slot<LPCSTR>(2), Long(3), Slot<LPCMDOPTS>(4)),
        CALL(SccDirQueryInfo, Slot<LPVOID>(0), Long(1), Slot<LPCSTR*>(2), Slot<LPLONG>(3)),
        CALL(SccEndBatch),
        CALL(SccEnumChangedFiles, Slot<LPVOID>(0), Slot<HWND>(1), Long(2), Slot<LPCSTR*>(3), Slot<LONG*>(4)),
        CALL(SccGet, Slot<LPVOID>(0), Slot<HWND>(1), Long(2), Slot<LPCSTR*>(3), Long(4), Slot<LPCMDOPTS>(5)),
        CALL(SccGetCommandOptions, Slot<LPVOID>(0), Slot<HWND>(1), SCC_COMMAND_HISTORY, Slot<LPCMDOPTS*>(3)),
        CALL(SccGetEvents, Slot<LPVOID>(0), Slot<LPSTR>(1), Slot<LPLONG>(2), Slot<LPLONG>(3)),
        CALL(SccGetExtendedCapabilities, Slot<LPVOID>(0), Long(1), Slot<LPBOOL>(2)),
        CALL(SccGetParentProjectPath, Slot<LPVOID>(0), Slot<HWND>(1), Slot<LPSTR>(2), Slot<LPCSTR>(3),
             Slot<LPSTR>(4), Slot<LPSTR>(5)),
        CALL(SccGetProjPath, Slot<LPVOID>(0), Slot<HWND>(1), Slot<LPSTR>(2), Slot<LPSTR>(3), Slot<LPSTR>(4),
             Slot<LPSTR>(5), Long(6), Slot<LPBOOL>(7)),
        CALL(SccGetUserOption, Slot<LPVOID>(0), Long(1), Slot<LPLONG>(2)),
        CALL(SccGetVersion),
        CALL(SccHistory, Slot<LPVOID>(0), Slot<HWND>(1), Long(2), Slot<LPCSTR*>(3), Long(4),
             Slot<LPCMDOPTS>(5)),
        CALL(SccInitialize, Slot<LPVOID*>(0), Slot<HWND>(1), Slot<LPCSTR>(2), Slot<LPSTR>(3), Slot<LPLONG>(4),
             Slot<LPSTR>(5), Slot<LPLONG>(6), Slot<LPLONG>(7)),
        CALL(SccIsMultiCheckoutEnabled, Slot<LPVOID>(0), Slot<LPBOOL>(1)),
        CALL(SccOpenProject, Slot<LPVOID>(0), Slot<HWND>(1), Slot<LPSTR>(2), Slot<LPCSTR>(3), Slot<LPCSTR>(4),
             Slot<LPSTR>(5), Slot<LPCSTR>(6), &TextOut, Long(8)),
        CALL(SccPopulateDirList, Slot<LPVOID>(0), Long(1), Slot<LPCSTR*>(2), &PopDirList, Slot<LPVOID>(4),
             Long(5)),
        CALL(SccPopulateList, Slot<LPVOID>(0), SCC_COMMAND_OPTIONS, Long(2), Slot<LPCSTR*>(3), &PopList,
             Slot<LPVOID>(5), Slot<LPLONG>(6), Long(7)),
        CALL(SccProperties, Slot<LPVOID>(0), Slot<HWND>(1), Slot<LPCSTR>(2)),
        CALL(SccQueryChanges, Slot<LPVOID>(0), Long(1), Slot<LPCSTR*>(2), &QueryChanges, Slot<LPVOID>(4)),
        CALL(SccQueryInfo, Slot<LPVOID>(0), Long(1), Slot<LPCSTR*>(2), Slot<LPLONG>(3)),
        CALL(SccQueryInfoEx, Slot<LPVOID>(0), Long(1), Slot<LPCSTR*>(2), Slot<LPLONG>(3), &QueryInfoEx,
             Slot<LPVOID>(5)),
        CALL(SccRemove, Slot<LPVOID>(0), Slot<HWND>(1), Long(2), Slot<LPCSTR*>(3), Slot<LPCSTR>(4), Long(5),
             Slot<LPCMDOPTS>(6)),
        CALL(SccRemoveDir, Slot<LPVOID>(0), Slot<HWND>(1), Long(2), Slot<LPCSTR*>(3), Slot<LPCSTR>(4),
             Long(5), Slot<LPCMDOPTS>(6)),
        CALL(SccRename, Slot<LPVOID>(0), Slot<HWND>(1), Slot<LPCSTR>(2), Slot<LPCSTR>(3)),
        CALL(SccRunScc, Slot<LPVOID>(0), Slot<HWND>(1), Long(2), Slot<LPCSTR*>(3)),
        CALL(SccSetOption, Slot<LPVOID>(0), Long(1), Long(2)),
        CALL(SccUncheckout, Slot<LPVOID>(0), Slot<HWND>(1), Long(2), Slot<LPCSTR*>(3), Long(4),
             Slot<LPCMDOPTS>(5)),
        CALL(SccUninitialize, Slot<LPVOID>(0)),
        CALL(SccWillCreateSccFile, Slot<LPVOID>(0), Long(1), Slot<LPCSTR*>(2), Slot<LPBOOL>(3)),
        CALL(TestClearGlobSettings),
        CALL(TestSetOptions, Long(0), Slot<LPCSTR*>(1), Slot<LPCSTR*>(2), Slot<const int*>(3)),
        CALL(TestSetTestMode, Slot<LPSTR>(0)),
    };
}

} // namespace pellumtest
