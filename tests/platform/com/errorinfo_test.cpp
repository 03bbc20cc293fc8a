/*
 * Tests the per-thread COM error object and the _com_error exceptions built from it. An error is
 * stored with ReportError or SetErrorInfo, and is taken again either by GetErrorInfo or by the
 * helpers that turn a failed HRESULT into an exception. Taking it clears the thread's slot, so the
 * order of calls decides what a test sees. Other tests cover separate threads, release at thread
 * end and the message texts for codes.
 */
#include "test_objects.h"

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>

namespace {

// Frees the BSTR after copying it, because GetDescription hands its ownership to the caller.
std::string DescriptionOf(IErrorInfo* info) {
    BSTR text = nullptr;
    EXPECT_EQ(info->GetDescription(&text), S_OK);
    std::string result = com::StringFromBstr(text);
    com::SysFreeString(text);
    return result;
}

// Takes the thread's error object: its description, or "<none>".
std::string TakeThreadError() {
    IErrorInfo* info = nullptr;
    HRESULT hr = com::GetErrorInfo(0, &info);
    // S_FALSE is a success code meaning that no error was stored, so it has to be told apart from
    // S_OK before info is used.
    if (hr == S_FALSE) {
        EXPECT_EQ(info, nullptr);
        return "<none>";
    }
    EXPECT_EQ(hr, S_OK);
    std::string text = DescriptionOf(info);
    info->Release();
    return text;
}

class ErrorInfoTest : public ::testing::Test {
protected:
    // The slot belongs to the thread and not to the test, so an error left by an earlier test on
    // this thread would otherwise show up here.
    void SetUp() override { com::SetErrorInfo(0, nullptr); }
    void TearDown() override { EXPECT_EQ(Square::live.load(), 0) << "an object was leaked"; }
};

TEST_F(ErrorInfoTest, GetErrorInfoHandsOverAndClears) {
    EXPECT_EQ(TakeThreadError(), "<none>");
    // ReportError returns the code it was given, so a method can store the description and return
    // the failure in one statement.
    EXPECT_EQ(com::ReportError(E_ABORT, "first"), E_ABORT);
    EXPECT_EQ(com::ReportError(E_FAIL, "second"), E_FAIL) << "a later error replaces the earlier";
    EXPECT_EQ(TakeThreadError(), "second");
    EXPECT_EQ(TakeThreadError(), "<none>") << "taking it cleared it";

    com::ReportError(E_FAIL, "dropped");
    EXPECT_EQ(com::SetErrorInfo(0, nullptr), S_OK);
    EXPECT_EQ(TakeThreadError(), "<none>");
    // The first argument is reserved, and a value other than 0 is refused.
    EXPECT_EQ(com::SetErrorInfo(1, nullptr), E_INVALIDARG);
}

TEST_F(ErrorInfoTest, ErrorObjectCarriesEveryField) {
    ICreateErrorInfo* create = nullptr;
    ASSERT_EQ(com::CreateErrorInfo(&create), S_OK);
    create->SetDescription(const_cast<LPOLESTR>("Le dépôt est verrouillé"));
    create->SetSource(const_cast<LPOLESTR>("Vexor.Client"));
    create->SetGUID(com::uuidof<ITestSquare>());
    create->SetHelpContext(7);
    // Querying for IErrorInfo adds a reference, so the object outlives the release of create on
    // the next line.
    com::_com_ptr_t<IErrorInfo> info(create);
    create->Release();
    ASSERT_TRUE(info);

    // With true the exception adds a reference of its own, and info stays valid for the checks
    // below.
    com::_com_error error(E_FAIL, info, true);
    EXPECT_EQ(error.Description().str(), "Le dépôt est verrouillé");
    BSTR text = nullptr;
    ASSERT_EQ(info->GetSource(&text), S_OK);
    // Passing false hands the BSTR to the temporary, which frees it, so no SysFreeString follows.
    EXPECT_EQ(com::_bstr_t(text, false).str(), "Vexor.Client");
    GUID guid = GUID_NULL;
    ASSERT_EQ(info->GetGUID(&guid), S_OK);
    EXPECT_EQ(guid, com::uuidof<ITestSquare>());
    DWORD context = 0;
    ASSERT_EQ(info->GetHelpContext(&context), S_OK);
    EXPECT_EQ(context, 7u);
    text = nullptr;
    // No help file was set, and the call still succeeds and reads as empty text.
    ASSERT_EQ(info->GetHelpFile(&text), S_OK);
    EXPECT_EQ(com::_bstr_t(text, false).str(), "");
}

TEST_F(ErrorInfoTest, EachThreadHasItsOwn) {
    com::ReportError(E_FAIL, "main thread");
    // Both threads store their error before either takes one. With a slot shared between threads,
    // one text would overwrite the other and the checks below would fail.
    std::latch bothSet(2);
    std::string seenByA, seenByB;
    std::thread a([&] {
        com::ReportError(E_FAIL, "thread A");
        bothSet.arrive_and_wait();
        seenByA = TakeThreadError();
    });
    std::thread b([&] {
        com::ReportError(E_FAIL, "thread B");
        bothSet.arrive_and_wait();
        seenByB = TakeThreadError();
    });
    a.join();
    b.join();
    EXPECT_EQ(seenByA, "thread A");
    EXPECT_EQ(seenByB, "thread B");
    EXPECT_EQ(TakeThreadError(), "main thread");

    std::string fresh;
    std::thread([&] { fresh = TakeThreadError(); }).join();
    EXPECT_EQ(fresh, "<none>") << "a new thread starts without an error";
}

// An error object that counts itself, to see that a thread's object is let go when it ends.
class CountedError final : public com::Object<IErrorInfo> {
public:
    static inline std::atomic<int> live{0};
    CountedError() { ++live; }
    HRESULT GetGUID(GUID* g) override { return *g = GUID_NULL, S_OK; }
    HRESULT GetSource(BSTR* s) override { return *s = nullptr, S_OK; }
    HRESULT GetDescription(BSTR* s) override { return *s = com::BstrFromString("counted"), S_OK; }
    HRESULT GetHelpFile(BSTR* s) override { return *s = nullptr, S_OK; }
    HRESULT GetHelpContext(DWORD* c) override { return *c = 0, S_OK; }

private:
    ~CountedError() override { --live; }
};

TEST_F(ErrorInfoTest, ThreadEndReleasesItsError) {
    std::thread([] {
        auto error = com::MakeObject<CountedError>();
        // The slot keeps its own reference, so the object outlives the local pointer and is
        // released when the thread ends. The join makes sure that has happened before the count is
        // read.
        com::SetErrorInfo(0, error);
    }).join();
    EXPECT_EQ(CountedError::live.load(), 0);
}

TEST_F(ErrorInfoTest, FailedWrappedCallThrowsCodeAndCalleeDescription) {
    auto square = com::MakeObject<Square>();
    com::_com_ptr_t<ITestSquare> typed(square.GetInterfacePtr());
    try {
        SetSideOrThrow(typed, -1);
        FAIL() << "a failed call must throw";
    } catch (const com::_com_error& e) {
        EXPECT_EQ(e.Error(), E_INVALIDARG);
        EXPECT_EQ(e.Description().str(), "A side cannot be negative: «côté»");
        // ErrorInfo() returns a counted reference, and false lets info take it over without adding
        // another.
        com::_com_ptr_t<IErrorInfo> info(e.ErrorInfo(), false);
        ASSERT_TRUE(info);
        BSTR source = nullptr;
        ASSERT_EQ(info->GetSource(&source), S_OK);
        EXPECT_EQ(com::_bstr_t(source, false).str(), "Test.Square");
        GUID guid = GUID_NULL;
        ASSERT_EQ(info->GetGUID(&guid), S_OK);
        EXPECT_EQ(guid, com::uuidof<ITestSquare>());
        EXPECT_STRNE(e.ErrorMessage(), "");
    }
    EXPECT_EQ(TakeThreadError(), "<none>") << "the wrapper took the error object";
    EXPECT_NO_THROW(SetSideOrThrow(typed, 2));
}

TEST_F(ErrorInfoTest, NoDescriptionFromAnObjectThatDoesNotVouchForIt) {
    auto square = com::MakeObject<Square>();
    // Two cases: no object to ask at all, and an object asked about ITestAbsent, for which it does
    // not claim to supply error details. In both, the stale text must stay out of the exception.
    for (IUnknown* object : {static_cast<IUnknown*>(nullptr), square->GetUnknown()}) {
        com::ReportError(E_FAIL, "stale");
        try {
            com::_com_issue_errorex(E_FAIL, object, com::uuidof<ITestAbsent>());
        } catch (const com::_com_error& e) {
            EXPECT_EQ(e.Error(), E_FAIL);
            EXPECT_EQ(e.Description().str(), "");
            IErrorInfo* info = e.ErrorInfo();
            EXPECT_EQ(info, nullptr);
        }
        // Clears whatever is left in the slot so that it cannot reach the next round or test.
        com::SetErrorInfo(0, nullptr);
    }
}

TEST_F(ErrorInfoTest, CheckPassesSuccessAndThrowsFailure) {
    EXPECT_EQ(com::check(S_OK), S_OK);
    // S_FALSE is a success too, and comes back unchanged instead of being flattened to S_OK.
    EXPECT_EQ(com::check(S_FALSE), S_FALSE);
    com::ReportError(E_ACCESSDENIED, "no write access");
    try {
        com::check(E_ACCESSDENIED);
        FAIL();
    } catch (const com::_com_error& e) {
        EXPECT_EQ(e.Error(), E_ACCESSDENIED);
        EXPECT_EQ(e.Description().str(), "no write access");
        com::_com_error copy = e;
        EXPECT_EQ(copy.Description().str(), "no write access") << "a copy shares the error object";
    }
    // Nothing was reported since the first check emptied the slot, so this exception carries its
    // code but no description.
    try {
        com::check(E_FAIL);
        FAIL();
    } catch (const com::_com_error& e) {
        EXPECT_EQ(e.Description().str(), "") << "the earlier error was taken by the first check";
    }
}

TEST_F(ErrorInfoTest, SystemMessagesForCodes) {
    struct Case {
        HRESULT hr;
        const char* message;
    } cases[] = {
        {REGDB_E_CLASSNOTREG, "The class is not registered."},
        {E_POINTER, "A required pointer is missing or invalid."},
        {CONNECT_E_NOCONNECTION, "There is no such connection."},
        {MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x205), "IDispatch error #5"},
        {ZARNIK_HR(0x80001234u), "Unknown error 0x80001234"},
    };
    // The fourth case shows how a number is derived: code 0x205 lies 5 above 0x200, giving "#5".
    // The last has no known text, so its code is printed in hex.
    for (const Case& c : cases) {
        com::_com_error e(c.hr);
        EXPECT_STREQ(e.ErrorMessage(), c.message);
        EXPECT_EQ(com::HResultText(c.hr), c.message);
    }
    EXPECT_TRUE(FAILED(E_FAIL));
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    // E_INVALIDARG is 0x80070057, whose facility bits hold 7, the value of FACILITY_WIN32.
    EXPECT_EQ(HRESULT_FACILITY(E_INVALIDARG), FACILITY_WIN32);
}

} // namespace
