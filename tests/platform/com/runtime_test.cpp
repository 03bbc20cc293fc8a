/*
 * Checks the parts of the COM layer that depend on the thread and on the class id: counted
 * initialisation, the class registry, instance creation and the translation of factory failures
 * into HRESULTs. Creation needs both a registered class and an initialised thread; the fixture
 * supplies the first, a ComInit local the second. The fixture also checks that the thread's
 * initialisation count and Square::live are zero before and after each test, so a test has to
 * balance both.
 */
#include "test_objects.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

// registration_ is built before SetUp and destroyed after TearDown, so CLSID_TestSquare is
// registered for the whole of each test.
class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Square::live.load(), 0);
        ASSERT_EQ(com::ThreadInitCountForTesting(), 0u);
    }
    void TearDown() override {
        EXPECT_EQ(Square::live.load(), 0) << "an object was leaked";
        EXPECT_EQ(com::ThreadInitCountForTesting(), 0u) << "CoInitialize not balanced";
    }

    com::ClassRegistration registration_{CLSID_TestSquare, "Test.Square", &com::CreateObject<Square>};
};

TEST_F(RuntimeTest, InitialisationIsCountedPerThread) {
    EXPECT_EQ(com::CoInitialize(nullptr), S_OK);
    EXPECT_EQ(com::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    // The three calls give a count of 2. S_FALSE is a success that needs its own CoUninitialize,
    // while RPC_E_CHANGED_MODE is a failure that must not be balanced.
    EXPECT_EQ(com::CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE) << "and not counted";
    EXPECT_EQ(com::ThreadInitCountForTesting(), 2u);

    HRESULT other = E_FAIL;
    ULONG otherCount = 99;
    // The values are only stored here and checked after join, which orders the thread's writes
    // before the reads.
    std::thread([&] {
        otherCount = com::ThreadInitCountForTesting();
        other = com::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        com::CoUninitialize();
    }).join();
    EXPECT_EQ(otherCount, 0u) << "another thread starts uninitialised";
    EXPECT_EQ(other, S_OK) << "and may choose its own model";

    com::CoUninitialize();
    EXPECT_EQ(com::ThreadInitCountForTesting(), 1u);
    com::CoUninitialize();
    com::CoUninitialize(); // one too many does nothing
    EXPECT_EQ(com::ThreadInitCountForTesting(), 0u);
    EXPECT_EQ(com::CoInitialize(nullptr), S_OK) << "first again after the last CoUninitialize";
    com::CoUninitialize();
}

TEST_F(RuntimeTest, CreatesARegisteredClass) {
    ComInit init;
    ITestSquare* square = nullptr;
    ASSERT_EQ(com::CoCreateInstance(CLSID_TestSquare, nullptr, CLSCTX_ALL, com::uuidof<ITestSquare>(),
                                    reinterpret_cast<void**>(&square)),
              S_OK);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(com::OleRun(square), S_OK);
    EXPECT_EQ(square->SetSide(3), S_OK);
    LONG area = 0;
    EXPECT_EQ(square->Area(&area), S_OK);
    EXPECT_EQ(area, 9);
    EXPECT_EQ(square->Release(), 0u) << "the caller holds the only reference";
}

TEST_F(RuntimeTest, CreationFailures) {
    ComInit init;
    const CLSID unknown = com::GuidFromText("{15853D9D-436B-4B24-B299-45DAAB9CFB4E}");
    // Serves as the outer object of the aggregation row. It also keeps Square::live at 1 for the
    // whole table, so a higher value after a call means that the call left an object behind.
    auto outer = com::MakeObject<Square>();
    // In the last row the class and the context are acceptable and only the interface is lacking,
    // so an object has been made by the time the query fails, and it must be destroyed again.
    struct Case {
        const char* what;
        CLSID clsid;
        IUnknown* outer;
        DWORD context;
        IID iid;
        HRESULT expected;
    } cases[] = {
        {"unknown class", unknown, nullptr, CLSCTX_ALL, IID_IUnknown, REGDB_E_CLASSNOTREG},
        {"out of process only", CLSID_TestSquare, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
         REGDB_E_CLASSNOTREG},
        {"aggregation", CLSID_TestSquare, outer->GetUnknown(), CLSCTX_INPROC_SERVER, IID_IUnknown,
         CLASS_E_NOAGGREGATION},
        {"missing interface", CLSID_TestSquare, nullptr, CLSCTX_INPROC_SERVER, com::uuidof<ITestAbsent>(),
         E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(com::CoCreateInstance(c.clsid, c.outer, c.context, c.iid, &out), c.expected) << c.what;
        EXPECT_EQ(out, nullptr) << c.what;
        EXPECT_EQ(Square::live.load(), 1) << c.what << ": an object made for a failed call was freed";
    }
    EXPECT_EQ(com::CoCreateInstance(CLSID_TestSquare, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(com::OleRun(nullptr), E_INVALIDARG);
}

TEST_F(RuntimeTest, ThreadWithoutInitialisationCannotCreate) {
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(com::CoCreateInstance(CLSID_TestSquare, nullptr, CLSCTX_ALL, IID_IUnknown, &out),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(out, nullptr);

    // Initialising this thread does not initialise another.
    ComInit init;
    HRESULT other = S_OK;
    std::thread([&] {
        void* p = nullptr;
        other = com::CoCreateInstance(CLSID_TestSquare, nullptr, CLSCTX_ALL, IID_IUnknown, &p);
    }).join();
    EXPECT_EQ(other, CO_E_NOTINITIALIZED);
}

TEST_F(RuntimeTest, LaterRegistrationHidesEarlierUntilRevoked) {
    ComInit init;
    int made = 0;
    // The factory holds made by reference, so it must be revoked before that variable goes out of
    // scope. Creating a runs it once; b is created after the revocation and leaves the counter at
    // 1.
    DWORD cookie = com::RegisterClassObject(CLSID_TestSquare, "Test.Override", [&made](IUnknown** out) {
        ++made;
        return com::CreateObject<Square>(out);
    });
    ASSERT_NE(cookie, 0u);
    com::_com_ptr_t<ITestSquare> a(CLSID_TestSquare);
    EXPECT_EQ(made, 1);

    EXPECT_TRUE(com::RevokeClassObject(cookie));
    EXPECT_FALSE(com::RevokeClassObject(cookie)) << "a cookie is revoked once";
    com::_com_ptr_t<ITestSquare> b(CLSID_TestSquare);
    EXPECT_EQ(made, 1) << "the fixture's registration serves again";

    // Cookie 0 means that the registration was refused, here for a null class id and then for an
    // empty factory.
    EXPECT_EQ(com::RegisterClassObject(GUID_NULL, "x", &com::CreateObject<Square>), 0u);
    EXPECT_EQ(com::RegisterClassObject(CLSID_TestSquare, "x", nullptr), 0u);
}

TEST_F(RuntimeTest, RegistrationObjectRevokesAtItsEnd) {
    const CLSID scoped = com::GuidFromText("{B92A656A-9481-477F-AE7E-9067B38E7410}");
    {
        com::ClassRegistration r(scoped, "Test.Scoped", &com::CreateObject<Square>);
        EXPECT_TRUE(com::IsClassRegistered(scoped));
    }
    EXPECT_FALSE(com::IsClassRegistered(scoped));
    // The registry could be asked without initialisation, but creation cannot do without it: the
    // result would be CO_E_NOTINITIALIZED instead of the code expected here.
    ComInit init;
    void* out = nullptr;
    EXPECT_EQ(com::CoCreateInstance(scoped, nullptr, CLSCTX_ALL, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
}

TEST_F(RuntimeTest, FactoryExceptionsBecomeCodes) {
    ComInit init;
    const CLSID throwing = com::GuidFromText("{400F3A23-3149-491A-84B6-E40F58752D3A}");
    // The order of the rows matters: the third leaves a description and the fourth expects none,
    // so text surviving from an earlier failure would show there.
    struct Case {
        const char* what;
        std::function<void()> raise;
        HRESULT expected;
        const char* description;
    } cases[] = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY, ""},
        {"COM error", [] { throw com::_com_error(CLASS_E_CLASSNOTAVAILABLE); }, CLASS_E_CLASSNOTAVAILABLE,
         ""},
        {"std exception", [] { throw std::runtime_error("libsvn said no"); }, E_FAIL, "libsvn said no"},
        {"anything else", [] { throw 42; }, E_FAIL, ""},
    };
    for (const Case& c : cases) {
        // Registered afresh for each row and revoked when the iteration ends, so the captured
        // reference to c does not outlive its row. The return statement only satisfies the
        // signature, as each raise throws.
        com::ClassRegistration r(throwing, "Test.Throwing", [&c](IUnknown**) -> HRESULT {
            c.raise();
            return S_OK;
        });
        com::_com_ptr_t<IUnknown> p;
        EXPECT_EQ(p.CreateInstance(throwing), c.expected) << c.what;
        IErrorInfo* info = nullptr;
        std::string description;
        // Without an error object the description stays empty, as the rows with "" expect. With
        // one, the caller owns both the BSTR and the reference to info and has to free them.
        if (com::GetErrorInfo(0, &info) == S_OK) {
            BSTR text = nullptr;
            info->GetDescription(&text);
            description = com::StringFromBstr(text);
            com::SysFreeString(text);
            info->Release();
        }
        EXPECT_EQ(description, c.description) << c.what;
    }
}

TEST_F(RuntimeTest, SmartPointerCreatesByClassId) {
    ComInit init;
    com::_com_ptr_t<ITestSquare> square;
    EXPECT_EQ(square.CreateInstance(CLSID_TestSquare), S_OK);
    EXPECT_TRUE(square);
    EXPECT_EQ(square.CreateInstance(com::GuidFromText("{15853D9D-436B-4B24-B299-45DAAB9CFB4E}")),
              REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(square) << "what was held is released first";

    // A constructor cannot return the HRESULT, so it throws. E_NOINTERFACE is the exception, as
    // the last lines of the test show: it yields a null pointer.
    try {
        com::_com_ptr_t<ITestSquare> missing(com::GuidFromText("{15853D9D-436B-4B24-B299-45DAAB9CFB4E}"));
        ADD_FAILURE() << "creating an unknown class must throw";
    } catch (const com::_com_error& e) {
        EXPECT_EQ(e.Error(), REGDB_E_CLASSNOTREG);
    }
    com::_com_ptr_t<ITestAbsent> lacking(CLSID_TestSquare);
    EXPECT_FALSE(lacking) << "E_NOINTERFACE gives a null pointer, no exception";
}

} // namespace
