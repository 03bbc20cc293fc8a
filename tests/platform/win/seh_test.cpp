/*
 * Raises real processor faults on purpose and checks that win::RunTranslated turns them into C++
 * exceptions with the matching Windows codes. Small helpers cause the faults, and Translate runs
 * them in a frame and hands the caught exception back for inspection. Other tests cover nested
 * frames, cleanups that a fault abandons, fault addresses, the host's own signal handlers, several
 * threads, translators and stack overflow. Signal handlers belong to the whole process, while
 * frame depth and translators belong to a thread, so the order of installing and restoring matters
 * throughout.
 */
#include "platform/win/seh.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <fenv.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The faults are hidden from the optimizer (pointers and operands come through volatiles) and
// from the sanitizers, which would otherwise report them before the processor does.
#define FAULTING __attribute__((noinline, no_sanitize("address", "undefined")))

// Being volatile, these are loaded at run time. The compiler cannot know that a pointer is null or
// a divisor zero, so it cannot drop or rewrite the faulting operation.
volatile uintptr_t g_zero = 0;
volatile int g_intZero = 0;
volatile double g_doubleZero = 0.0;
// Out of reach in practice, but the compiler has to assume that Recurse may end.
volatile long g_recursionLimit = LONG_MAX;

// Kept out of line so that the faulting instruction lies inside this function: two tests check
// that the fault address falls within 256 bytes of its start.
FAULTING int ReadThrough(const volatile int* pointer) {
    return *pointer;
}

FAULTING void WriteThrough(volatile int* pointer) {
    *pointer = 1;
}

FAULTING int ReadNull() {
    return ReadThrough(reinterpret_cast<const volatile int*>(g_zero));
}

volatile int g_sink = 0;

FAULTING void DivideByZero() {
    volatile int numerator = 7;
    g_sink = numerator / g_intZero; // stored, so the division cannot be left out
}

// On x86 the trap is an undefined instruction, which arrives as SIGILL.
FAULTING void IllegalInstruction() {
    __builtin_trap();
}

// Every call takes at least the 512 bytes of pad. Adding pad[0] after the inner call returns keeps
// the frame in use, so the recursion cannot be turned into a loop that needs no stack.
FAULTING long Recurse(long depth) {
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    if (depth >= g_recursionLimit)
        return pad[0];
    return Recurse(depth + 1) + pad[0];
}

std::string ProgramPath() {
    std::error_code ec;
    // The link leads to the running program's full path. An error goes to ec and leaves the text
    // empty.
    return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}

// dli_fbase is where the module is loaded, so an address minus this base is its offset in the
// module. Zero means that no module holds the address.
uintptr_t ModuleBase(const void* address) {
    Dl_info info{};
    return dladdr(address, &info) ? reinterpret_cast<uintptr_t>(info.dli_fbase) : 0;
}

// Runs f in a frame and hands back the exception it turned into (nullopt when none).
std::optional<win::StructuredException> Translate(const std::function<void()>& f) {
    // Exceptions of other types, such as one thrown by a translator or by f itself, pass through
    // to the caller.
    try {
        win::RunTranslated(f);
    } catch (const win::StructuredException& e) {
        return e;
    }
    return std::nullopt;
}

// A page of its own, mapped from a file of the given length.
struct MappedFile {
    // One page is mapped whatever the length. With length 0 the mapping itself succeeds but has no
    // file data behind it, so touching it raises SIGBUS.
    explicit MappedFile(size_t fileLength, int protection) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zarnik-seh-XXXXXX";
        // mkstemp writes the chosen name into its argument, which therefore has to be writable and
        // end in a zero.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        fd = ::mkstemp(buffer.data());
        path = buffer.data();
        // If either step fails, memory keeps its start value MAP_FAILED, which is what the tests
        // check before they use the page.
        if (fd >= 0 && ::ftruncate(fd, static_cast<off_t>(fileLength)) == 0)
            memory = ::mmap(nullptr, Page(), protection, MAP_SHARED, fd, 0);
    }
    ~MappedFile() {
        if (memory != MAP_FAILED)
            ::munmap(memory, Page());
        if (fd >= 0)
            ::close(fd);
        ::unlink(path.c_str());
    }
    static size_t Page() { return static_cast<size_t>(sysconf(_SC_PAGESIZE)); }
    int fd = -1;
    std::string path;
    void* memory = MAP_FAILED;
};

// signal, code and label together select how the fault is provoked; code is also the result
// expected from it.
struct FaultCase {
    const char* label;
    DWORD code;
    int signal;
};

// gtest finds this overload by the argument's type and prints the label instead of raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.label;
}

class SehFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(SehFaultTest, FaultBecomesItsWindowsCode) {
    const FaultCase& param = GetParam();
    std::optional<win::StructuredException> fault;
    // Both access violations share code and signal, so the label has to tell the write from the
    // read. This branch must stand before the plain SIGSEGV one, which would otherwise take both.
    if (param.code == EXCEPTION_ACCESS_VIOLATION && param.signal == SIGSEGV &&
        std::string(param.label) == "Write") {
        MappedFile readOnly(MappedFile::Page(), PROT_READ);
        ASSERT_NE(readOnly.memory, MAP_FAILED);
        // Eight bytes in is still within the page and aligned for an int.
        const auto target = reinterpret_cast<uintptr_t>(readOnly.memory) + 8;
        fault = Translate([&] { WriteThrough(reinterpret_cast<volatile int*>(target)); });
    } else if (param.signal == SIGSEGV) {
        fault = Translate([] { ReadNull(); });
    } else if (param.signal == SIGBUS) {
        // Past the end of the file a mapped page has nothing to read from.
        MappedFile empty(0, PROT_READ);
        ASSERT_NE(empty.memory, MAP_FAILED);
        fault = Translate([&] { ReadThrough(static_cast<const volatile int*>(empty.memory)); });
    } else if (param.code == EXCEPTION_INT_DIVIDE_BY_ZERO) {
        fault = Translate([] { DivideByZero(); });
    } else if (param.code == EXCEPTION_FLT_DIVIDE_BY_ZERO) {
        // Flags left over from earlier arithmetic could trap as soon as trapping is switched on,
        // so they are cleared first.
        feclearexcept(FE_ALL_EXCEPT);
        // By default 1.0 / 0.0 quietly gives infinity. With this trap enabled it raises SIGFPE
        // instead.
        feenableexcept(FE_DIVBYZERO);
        fault = Translate([] {
            volatile double result = 1.0 / g_doubleZero;
            (void)result;
        });
        // Later tests on this thread need the usual arithmetic without traps.
        fedisableexcept(FE_ALL_EXCEPT);
        feclearexcept(FE_ALL_EXCEPT);
    } else {
        fault = Translate([] { IllegalInstruction(); });
    }
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->Code(), param.code) << std::hex << fault->Code();
    EXPECT_STREQ(fault->what(), win::ExceptionCodeName(param.code));
    // A depth above 0 would mean that the frame left by the fault still counts as open.
    EXPECT_EQ(win::SehFrameDepthForTesting(), 0);
}

// The label becomes part of the test's name, so it may hold letters, digits and underscores but no
// spaces.
INSTANTIATE_TEST_SUITE_P(Faults, SehFaultTest,
                         testing::Values(FaultCase{"NullRead", EXCEPTION_ACCESS_VIOLATION, SIGSEGV},
                                         FaultCase{"Write", EXCEPTION_ACCESS_VIOLATION, SIGSEGV},
                                         FaultCase{"MappedPastTheFile", EXCEPTION_IN_PAGE_ERROR, SIGBUS},
                                         FaultCase{"IntegerDivide", EXCEPTION_INT_DIVIDE_BY_ZERO, SIGFPE},
                                         FaultCase{"FloatDivide", EXCEPTION_FLT_DIVIDE_BY_ZERO, SIGFPE},
                                         FaultCase{"Illegal", EXCEPTION_ILLEGAL_INSTRUCTION, SIGILL}),
                         [](const testing::TestParamInfo<FaultCase>& info) { return info.param.label; });

TEST(Seh, NullDereferenceNamesTheProgramAndTheOffset) {
    auto fault = Translate([] { ReadNull(); });
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->Code(), EXCEPTION_ACCESS_VIOLATION);
    EXPECT_STREQ(fault->what(), "Access Violation");
    // The instruction lies in the helper that read through the pointer, in this program.
    const auto helper = reinterpret_cast<uintptr_t>(&ReadThrough);
    EXPECT_GE(fault->Address(), helper);
    EXPECT_LT(fault->Address(), helper + 256);
    const win::ModuleLocation where = win::LocateAddress(fault->Address());
    EXPECT_EQ(where.Module, ProgramPath());
    EXPECT_TRUE(where.Module.ends_with("/test_platform_win")) << where.Module;
    // A fault at 0x555555556130 in a module loaded at 0x555555554000 has the offset 0x2130, which
    // stays the same wherever the module is loaded.
    EXPECT_EQ(where.Offset, fault->Address() - ModuleBase(reinterpret_cast<const void*>(&ReadThrough)));
    EXPECT_GT(where.Offset, 0u);
}

TEST(Seh, FaultInALibraryNamesTheLibrary) {
    // libc's own strlen (not a sanitizer's stand-in), reached through a pointer.
    void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD loads nothing: it returns a handle on the libc already in the process, or null
    // when there is none under that name.
    ASSERT_NE(libc, nullptr);
    auto strlenInLibc = reinterpret_cast<size_t (*)(const char*)>(dlsym(libc, "strlen"));
    ASSERT_NE(strlenInLibc, nullptr);
    auto fault = Translate([&] { strlenInLibc(reinterpret_cast<const char*>(g_zero)); });
    // This gives back the reference taken above. The library stays loaded for the program itself,
    // so the fault address can still be looked up.
    dlclose(libc);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->Code(), EXCEPTION_ACCESS_VIOLATION);
    const win::ModuleLocation where = win::LocateAddress(fault->Address());
    EXPECT_TRUE(where.Module.ends_with("/libc.so.6")) << where.Module;
    // The base is found from the fault address itself, since the instruction may lie anywhere in
    // the library.
    EXPECT_EQ(where.Offset, fault->Address() - ModuleBase(reinterpret_cast<void*>(fault->Address())));
}

TEST(Seh, LaterFramesTranslateAgainAndResultsPassThrough) {
    // Repeated because a signal left blocked after the first fault would let the next one kill the
    // process.
    for (int round = 0; round < 3; ++round) {
        auto fault = Translate([] { ReadNull(); });
        ASSERT_TRUE(fault.has_value()) << round;
        EXPECT_EQ(fault->Code(), EXCEPTION_ACCESS_VIOLATION);
        auto divide = Translate([] { DivideByZero(); });
        ASSERT_TRUE(divide.has_value()) << round;
        EXPECT_EQ(divide->Code(), EXCEPTION_INT_DIVIDE_BY_ZERO);
    }
    // Without a fault the frame is transparent: a result comes back unchanged, and an ordinary C++
    // exception leaves with its own type.
    EXPECT_EQ(win::RunTranslated([] { return 42; }), 42);
    EXPECT_THROW(win::RunTranslated([] { throw std::runtime_error("plain"); }), std::runtime_error);
    EXPECT_EQ(win::SehFrameDepthForTesting(), 0);
}

TEST(Seh, NestedFramesEachCatchTheirOwnFaults) {
    std::vector<DWORD> caught;
    auto outer = Translate([&] {
        EXPECT_EQ(win::SehFrameDepthForTesting(), 1);
        auto inner = Translate([&] {
            EXPECT_EQ(win::SehFrameDepthForTesting(), 2);
            DivideByZero();
        });
        if (inner)
            caught.push_back(inner->Code());
        // The inner fault has ended one frame, not both: the depth falls from 2 to 1.
        EXPECT_EQ(win::SehFrameDepthForTesting(), 1);
        // A fault in an inner frame that the inner code does not catch reaches the outer frame.
        win::RunTranslated([] { return win::RunTranslated([] { return ReadNull(); }); });
        // The exception passes through both inner frames, where nothing catches it, and leaves
        // this lambda on the line above.
        ADD_FAILURE() << "not reached";
    });
    ASSERT_TRUE(outer.has_value());
    EXPECT_EQ(outer->Code(), EXCEPTION_ACCESS_VIOLATION);
    EXPECT_EQ(caught, std::vector<DWORD>{EXCEPTION_INT_DIVIDE_BY_ZERO});
    EXPECT_EQ(win::SehFrameDepthForTesting(), 0);
}

TEST(Seh, AFaultRunsTheCleanupsItAbandonedNewestFirstAndOnlyThose) {
    std::vector<std::string> ran;
    // step builds a callback that appends its name, so ran records which cleanups ran and also
    // their order.
    auto step = [&ran](const char* name) { return [&ran, name] { ran.push_back(name); }; };
    win::FaultCleanup outside(step("outside")); // set up before the frame: not the frame's to run
    auto fault = Translate([&] {
        win::FaultCleanup first(step("first"));
        {
            win::FaultCleanup finished(step("finished")); // ended normally: forgotten, never run
        }
        win::FaultCleanup second(step("second"));
        // An inner frame that ends normally leaves the outer frame's steps alone.
        win::RunTranslated([&] { win::FaultCleanup inner(step("inner")); });
        // An inner frame's fault runs the inner frame's steps only.
        EXPECT_TRUE(Translate([&] {
                        // At this fault first and second are pending in the outer frame as well,
                        // so running too much would show up in ran.
                        win::FaultCleanup deep(step("deep"));
                        DivideByZero();
                    }).has_value());
        EXPECT_EQ(ran, std::vector<std::string>{"deep"});
        win::FaultCleanup third(step("third"));
        ReadNull();
    });
    ASSERT_TRUE(fault.has_value());
    // After deep come the outer frame's own steps, newest first. finished and inner ended normally
    // and outside precedes the frame, so none of those three appears.
    EXPECT_EQ(ran, (std::vector<std::string>{"deep", "third", "second", "first"}));
    // The frame is usable again and nothing of the abandoned steps is left behind.
    ran.clear();
    win::RunTranslated([&] { win::FaultCleanup again(step("again")); });
    EXPECT_TRUE(ran.empty());
}

// A host's own handler: counts and recovers by jumping back to where the test set it.
sigjmp_buf g_hostJump;
std::atomic<int> g_hostCalls{0};
void HostHandler(int, siginfo_t*, void*) {
    g_hostCalls.fetch_add(1);
    // Returning from the handler would run the faulting instruction again, so the jump is the way
    // out.
    siglongjmp(g_hostJump, 1);
}

bool SameAction(const struct sigaction& a, const struct sigaction& b) {
    if (a.sa_flags != b.sa_flags)
        return false;
    // The two handler members may share storage, and SA_SIGINFO says which one is in use. The
    // flags are equal by now, so testing those of a is enough.
    if ((a.sa_flags & SA_SIGINFO) ? a.sa_sigaction != b.sa_sigaction : a.sa_handler != b.sa_handler)
        return false;
    // Compared signal by signal, because a sigset_t may have bits that stand for no signal.
    for (int s = 1; s < NSIG; ++s)
        if (sigismember(&a.sa_mask, s) != sigismember(&b.sa_mask, s))
            return false;
    return true;
}

// Installs HostHandler for the fault signals for the test's duration, then puts back what was.
class HostHandlerTest : public testing::Test {
protected:
    static constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
    void SetUp() override {
        struct sigaction host {};
        host.sa_sigaction = HostHandler;
        host.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&host.sa_mask);
        // With an extra signal in the mask and SA_RESTART in the flags, a restore that brought
        // back the handler pointer alone would fail the comparison.
        sigaddset(&host.sa_mask, SIGUSR1);
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(sigaction(kSignals[i], &host, &original_[i]), 0);
            // Read back instead of copied from host, so that later comparisons hold even if the
            // system reports an action differently from how it was given.
            ASSERT_EQ(sigaction(kSignals[i], nullptr, &installed_[i]), 0);
        }
        g_hostCalls = 0;
    }
    void TearDown() override {
        for (int i = 0; i < 4; ++i)
            sigaction(kSignals[i], &original_[i], nullptr);
    }
    void ExpectHostHandlersInPlace() {
        for (int i = 0; i < 4; ++i) {
            struct sigaction now {};
            ASSERT_EQ(sigaction(kSignals[i], nullptr, &now), 0);
            EXPECT_TRUE(SameAction(now, installed_[i])) << "signal " << kSignals[i];
        }
    }
    struct sigaction original_[4]{};
    struct sigaction installed_[4]{};
};

TEST_F(HostHandlerTest, HostHandlersAreBackExactlyAfterTheOutermostFrame) {
    win::RunTranslated([&] {
        struct sigaction during {};
        sigaction(SIGSEGV, nullptr, &during);
        EXPECT_FALSE(SameAction(during, installed_[0])) << "the frame's handler is in force";
        auto inner = Translate([] { ReadNull(); });
        EXPECT_TRUE(inner.has_value());
        // Still inside the outer frame: ours stay.
        sigaction(SIGSEGV, nullptr, &during);
        EXPECT_FALSE(SameAction(during, installed_[0]));
    });
    ExpectHostHandlersInPlace();
    EXPECT_EQ(g_hostCalls.load(), 0) << "faults inside frames never reach the host";
}

TEST_F(HostHandlerTest, FaultOutsideAnyFrameGoesToTheHostHandler) {
    // Another thread holds a frame open, so the frame handlers are installed process-wide.
    std::atomic<bool> inFrame{false};
    // Must be set before the join below, which would otherwise wait forever for the holder to
    // leave its frame.
    std::atomic<bool> release{false};
    std::thread holder([&] {
        win::RunTranslated([&] {
            inFrame = true;
            while (!release)
                std::this_thread::yield();
        });
    });
    while (!inFrame)
        std::this_thread::yield();

    volatile int recovered = 0;
    // The first return is 0 and leads to the faulting read. The jump from the handler makes it
    // return 1, which takes the else branch. The second argument saves the signal mask, so the
    // jump also unblocks SIGSEGV.
    if (sigsetjmp(g_hostJump, 1) == 0)
        ReadNull();
    else
        recovered = 1;
    EXPECT_EQ(recovered, 1);
    // This thread has no frame of its own, so the fault must reach the host's handler, and exactly
    // once.
    EXPECT_EQ(g_hostCalls.load(), 1);

    release = true;
    holder.join();
    ExpectHostHandlersInPlace();
}

TEST(SehDeathTest, FaultOutsideFramesStillKillsWithTheDefaultAction) {
    // In this style the child starts the program afresh rather than continuing from a fork, which
    // suits a process that has run threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            signal(SIGSEGV, SIG_DFL);
            std::atomic<bool> inFrame{false};
            std::thread holder([&] {
                // This thread does not leave its frame, so a frame is open in the process when the
                // main thread faults outside one.
                win::RunTranslated([&] {
                    inFrame = true;
                    for (;;)
                        std::this_thread::yield();
                });
            });
            holder.detach();
            while (!inFrame)
                std::this_thread::yield();
            ReadNull();
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGSEGV), "");
}

TEST(Seh, TwoThreadsFaultingAtOnceEachGetTheirOwn) {
    constexpr int kRounds = 20;
    std::barrier sync(2);
    std::vector<DWORD> codes[2];
    std::vector<int> depths[2];
    // Each thread appends to the vectors chosen by which, so the two share no container and need
    // no lock.
    auto run = [&](int which) {
        for (int round = 0; round < kRounds; ++round) {
            // Both threads are let go together in every round, so their faults come close to each
            // other and a fault record shared between threads could mix up the codes.
            sync.arrive_and_wait();
            auto fault = Translate([&] {
                if (which == 0)
                    ReadNull();
                else
                    DivideByZero();
            });
            // Zero stands for no fault and equals neither expected code.
            codes[which].push_back(fault ? fault->Code() : 0);
            depths[which].push_back(win::SehFrameDepthForTesting());
        }
    };
    std::thread first(run, 0);
    std::thread second(run, 1);
    first.join();
    second.join();
    EXPECT_EQ(codes[0], std::vector<DWORD>(kRounds, EXCEPTION_ACCESS_VIOLATION));
    EXPECT_EQ(codes[1], std::vector<DWORD>(kRounds, EXCEPTION_INT_DIVIDE_BY_ZERO));
    EXPECT_EQ(depths[0], std::vector<int>(kRounds, 0));
    EXPECT_EQ(depths[1], std::vector<int>(kRounds, 0));
}

// The provider's kind of translator: its own exception type, with the code and the address.
struct OwnException {
    DWORD code;
    LPVOID address;
    // The data that the access touched, whereas address is the instruction that touched it.
    ULONG_PTR dataAddress;
};
void ThrowOwn(unsigned int code, EXCEPTION_POINTERS* pointers) {
    // The values are copied into the exception, as the record need not outlive the translator.
    throw OwnException{code, pointers->ExceptionRecord->ExceptionAddress,
                       pointers->ExceptionRecord->ExceptionInformation[1]};
}
void ReturnQuietly(unsigned int, EXCEPTION_POINTERS*) {}

TEST(Seh, TranslatorOfTheThreadThrowsItsOwnException) {
    // The call returns the translator it replaces, so null shows that this thread starts with
    // none. The later calls check the same chain: ThrowOwn, then ReturnQuietly.
    EXPECT_EQ(win::_set_se_translator(ThrowOwn), nullptr);
    std::optional<OwnException> own;
    try {
        win::RunTranslated([] { ReadNull(); });
    } catch (const OwnException& e) {
        own = e;
    }
    // The record of a refused write names the address written to.
    MappedFile readOnly(MappedFile::Page(), PROT_READ);
    ASSERT_NE(readOnly.memory, MAP_FAILED);
    const auto target = reinterpret_cast<uintptr_t>(readOnly.memory) + 8;
    std::optional<OwnException> write;
    try {
        win::RunTranslated([&] { WriteThrough(reinterpret_cast<volatile int*>(target)); });
    } catch (const OwnException& e) {
        write = e;
    }
    // A translator that returns leaves the frame's own exception.
    EXPECT_EQ(win::_set_se_translator(ReturnQuietly), ThrowOwn);
    auto fallback = Translate([] { DivideByZero(); });
    // Removed before the assertions below, because a failing ASSERT returns from the test and
    // would leave the translator set for later tests on this thread.
    EXPECT_EQ(win::_set_se_translator(nullptr), ReturnQuietly);

    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->code, EXCEPTION_ACCESS_VIOLATION);
    // The read went through a null pointer, so the data address is 0, while the instruction
    // address checked next lies in ReadThrough.
    EXPECT_EQ(own->dataAddress, 0u);
    const auto helper = reinterpret_cast<uintptr_t>(&ReadThrough);
    EXPECT_GE(reinterpret_cast<uintptr_t>(own->address), helper);
    EXPECT_LT(reinterpret_cast<uintptr_t>(own->address), helper + 256);
    ASSERT_TRUE(write.has_value());
    EXPECT_EQ(write->code, EXCEPTION_ACCESS_VIOLATION);
    EXPECT_EQ(write->dataAddress, target);
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(fallback->Code(), EXCEPTION_INT_DIVIDE_BY_ZERO);

    // Translators are per thread.
    std::thread([] { EXPECT_EQ(win::_set_se_translator(nullptr), nullptr); }).join();
}

TEST(Seh, StackOverflowIsReported) {
    // On a thread with a small stack, so the recursion meets its guard quickly.
    struct Result {
        std::optional<win::StructuredException> fault;
        // Not a possible depth, so the 0 expected later proves that the thread's body ran to its
        // end.
        int depthAfter = -1;
    } result;
    // Plain pthread calls, because std::thread has no way to set a stack size.
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // With at least 512 bytes a call, 256 KiB are used up in at most 512 calls.
    pthread_attr_setstacksize(&attr, 256 * 1024);
    pthread_t thread;
    auto body = [](void* arg) -> void* {
        auto* out = static_cast<Result*>(arg);
        out->fault = Translate([] { Recurse(0); });
        out->depthAfter = win::SehFrameDepthForTesting();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, &result), 0);
    // result lives on this function's stack and is filled in by the thread, so it may be read only
    // after the join.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
    ASSERT_TRUE(result.fault.has_value());
    // Running into the guard raises SIGSEGV just as a null read does, so this code shows that the
    // two are told apart.
    EXPECT_EQ(result.fault->Code(), EXCEPTION_STACK_OVERFLOW);
    EXPECT_STREQ(result.fault->what(), "Stack Overflow");
    EXPECT_EQ(result.depthAfter, 0);
}

TEST(Seh, CodeNamesAndUnknownAddresses) {
    EXPECT_STREQ(win::ExceptionCodeName(EXCEPTION_INT_DIVIDE_BY_ZERO), "Integer Division by Zero");
    EXPECT_STREQ(win::ExceptionCodeName(EXCEPTION_DATATYPE_MISALIGNMENT), "Datatype Misalignment");
    EXPECT_STREQ(win::ExceptionCodeName(0x12345678u), "Unknown");
    // No module holds address 16, so the address itself comes back as the offset.
    win::ModuleLocation nowhere = win::LocateAddress(16);
    EXPECT_EQ(nowhere.Module, "Unknown?");
    EXPECT_EQ(nowhere.Offset, 16u);
}

} // namespace
