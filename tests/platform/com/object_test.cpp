/*
 * Checks the object side of the COM layer: reference counting, QueryInterface, object identity,
 * error-info support and the smart pointer that automates them. Static assertions settle at
 * compile time which types may serve as interfaces. The tests share the counter Square::live,
 * which rises in Square's constructor and falls in its destructor, and so shows when a Release
 * destroyed an object. The fixture checks it for zero around each test, hence a test must give
 * back the references it takes.
 */
#include "test_objects.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// An interface that forgot to name its own id would pass for its base: it is refused.
struct ITestForgotId : ITestNamed {
    virtual HRESULT Extra() = 0;
};
static_assert(!com::ComInterface<ITestForgotId>);
static_assert(!com::InterfaceEntry<ITestForgotId>);
static_assert(com::InterfaceEntry<ITestNamed>);
static_assert(com::InterfaceEntry<com::DispatchImpl<ITestSquare>>);

class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Square::live.load(), 0); }
    void TearDown() override { EXPECT_EQ(Square::live.load(), 0) << "an object was leaked"; }
};

TEST_F(ObjectTest, DiesExactlyAtTheLastRelease) {
    // A new object starts at count 0, so the first AddRef returns 1. The query below raises the
    // count to 3, and the three releases bring it to 2, 1 and 0.
    Square* square = new Square;
    EXPECT_EQ(square->AddRef(), 1u);
    EXPECT_EQ(square->AddRef(), 2u);
    ITestNamed* named = nullptr;
    ASSERT_EQ(square->QueryInterface(&named), S_OK);
    EXPECT_EQ(Square::live.load(), 1);

    EXPECT_EQ(square->Release(), 2u);
    EXPECT_EQ(named->Release(), 1u);
    EXPECT_EQ(Square::live.load(), 1) << "still one reference";
    EXPECT_EQ(square->Release(), 0u);
    EXPECT_EQ(Square::live.load(), 0);
}

TEST_F(ObjectTest, CountsFromManyThreadsAreAtomic) {
    auto square = com::MakeObject<Square>();
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The threads only borrow the raw pointer; the reference in square keeps the object alive
        // until they are joined. Each of the 160,000 rounds (8 times 20,000) adds two references
        // and drops two, so the count must end where it began.
        threads.emplace_back([raw = square.GetInterfacePtr()] {
            for (int i = 0; i < kRounds; ++i) {
                raw->AddRef();
                ITestShape* shape = nullptr;
                raw->QueryInterface(&shape);
                shape->Release();
                raw->Release();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // A lost update would show as a count other than 1 here (or an early death under ASan).
    EXPECT_EQ(square->AddRef(), 2u);
    EXPECT_EQ(square->Release(), 1u);
    EXPECT_EQ(Square::live.load(), 1);
    square = nullptr;
    EXPECT_EQ(Square::live.load(), 0);
}

TEST_F(ObjectTest, QueryInterfaceAnswersEachInterfaceAndItsBases) {
    auto square = com::MakeObject<Square>();
    IUnknown* unknown = square->GetUnknown();

    const IID supported[] = {IID_IUnknown,
                             IID_IDispatch,
                             com::uuidof<ITestShape>(),
                             com::uuidof<ITestSquare>(),
                             com::uuidof<ITestNamed>(),
                             IID_ISupportErrorInfo};
    for (const IID& iid : supported) {
        void* p = nullptr;
        EXPECT_EQ(unknown->QueryInterface(iid, &p), S_OK) << std::hex << iid.Data1;
        ASSERT_NE(p, nullptr);
        static_cast<IUnknown*>(p)->Release();
    }

    const IID unsupported[] = {com::uuidof<ITestAbsent>(), IID_IConnectionPointContainer, IID_IErrorInfo,
                               GUID_NULL};
    for (const IID& iid : unsupported) {
        // A non-null marker goes in, so the null check afterwards proves that the failed query
        // wrote to the out parameter.
        void* p = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(unknown->QueryInterface(iid, &p), E_NOINTERFACE) << std::hex << iid.Data1;
        EXPECT_EQ(p, nullptr) << "the out value is cleared on failure";
    }
    EXPECT_EQ(unknown->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_EQ(square->AddRef(), 2u) << "failed queries added no reference";
    square->Release();
}

TEST_F(ObjectTest, IUnknownIsTheSameThroughEveryInterface) {
    auto square = com::MakeObject<Square>();
    com::_com_ptr_t<ITestNamed> named(square.GetInterfacePtr()->GetUnknown());
    com::_com_ptr_t<ITestShape> shape(named);
    ASSERT_TRUE(named);
    ASSERT_TRUE(shape);
    // Two interface pointers to one object may have different addresses, but asking each for
    // IUnknown must give the same address, since callers compare those to tell whether two objects
    // are one.
    IUnknown* fromNamed = nullptr;
    IUnknown* fromShape = nullptr;
    ASSERT_EQ(named->QueryInterface(&fromNamed), S_OK);
    ASSERT_EQ(shape->QueryInterface(&fromShape), S_OK);
    EXPECT_EQ(fromNamed, fromShape);
    fromNamed->Release();
    fromShape->Release();
}

TEST_F(ObjectTest, SupportsErrorInfoForItsOwnInterfacesOnly) {
    auto square = com::MakeObject<Square>();
    com::_com_ptr_t<ISupportErrorInfo> support(square.GetInterfacePtr()->GetUnknown());
    ASSERT_TRUE(support);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(com::uuidof<ITestSquare>()), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(com::uuidof<ITestShape>()), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(com::uuidof<ITestNamed>()), S_OK);
    // S_FALSE is a success code, so SUCCEEDED would not tell this answer from S_OK; the exact
    // value has to be compared.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(com::uuidof<ITestAbsent>()), S_FALSE);
}

TEST_F(ObjectTest, SmartPointerQueriesOnAssignmentAndCountsReferences) {
    com::_com_ptr_t<Square> square = com::MakeObject<Square>();
    com::_com_ptr_t<ITestSquare> typed(square.GetInterfacePtr());
    com::_com_ptr_t<ITestNamed> named;
    named = typed; // another interface: a query
    ASSERT_TRUE(named);
    com::_com_ptr_t<ITestAbsent> absent(typed);
    EXPECT_FALSE(absent) << "E_NOINTERFACE leaves the pointer null, no exception";

    com::_com_ptr_t<ITestNamed> copy = named;
    // The move hands over copy's reference without changing the count: square, typed and named
    // make 3, copy makes 4, moved leaves it at 4, and the AddRef below gives 5.
    com::_com_ptr_t<ITestNamed> moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(square->AddRef(), 5u) << "square, typed, named, moved and this one";
    square->Release();

    square = nullptr;
    typed = nullptr;
    named = nullptr;
    EXPECT_EQ(Square::live.load(), 1);
    moved = nullptr;
    EXPECT_EQ(Square::live.load(), 0);
}

TEST_F(ObjectTest, SmartPointerAttachDetachAndOutParameters) {
    Square* raw = new Square;
    raw->AddRef();
    com::_com_ptr_t<ITestSquare> p;
    p.Attach(raw); // takes over that reference
    // Detach empties p without a Release, so the single reference now belongs to detached and must
    // be released by hand.
    ITestSquare* detached = p.Detach();
    EXPECT_FALSE(p);
    EXPECT_EQ(Square::live.load(), 1);

    com::_com_ptr_t<ITestNamed> named;
    ASSERT_EQ(detached->QueryInterface(com::uuidof<ITestNamed>(), reinterpret_cast<void**>(&named)), S_OK);
    // &named releases what it holds before the out parameter is written again.
    ASSERT_EQ(detached->QueryInterface(com::uuidof<ITestNamed>(), reinterpret_cast<void**>(&named)), S_OK);
    // After the two queries the count is 2, one for detached and one for named. This release
    // leaves 1, and clearing named destroys the object.
    detached->Release();
    EXPECT_EQ(Square::live.load(), 1);
    named = nullptr;
}

TEST_F(ObjectTest, NullSmartPointerUseThrowsPointerError) {
    com::_com_ptr_t<ITestSquare> none;
    auto code = [](auto&& f) -> HRESULT {
        try {
            f();
        } catch (const com::_com_error& e) {
            return e.Error();
        }
        return S_OK;
    };
    EXPECT_EQ(code([&] { none->SetSide(1); }), E_POINTER);
    // The dot calls the smart pointer's own Release, which answers a null pointer by throwing. Its
    // QueryInterface below returns the same code instead and clears the out pointer.
    EXPECT_EQ(code([&] { none.Release(); }), E_POINTER);
    EXPECT_EQ(code([&] { none.AddRef(); }), E_POINTER);
    ITestNamed* out = reinterpret_cast<ITestNamed*>(0x1);
    EXPECT_EQ(none.QueryInterface(com::uuidof<ITestNamed>(), out), E_POINTER);
    EXPECT_EQ(out, nullptr);
}

} // namespace
