/*
 * Tests how a connection point registers sinks and delivers events to them. A Source hands out its
 * connection point through FindConnectionPoint, Sinks are registered with Advise, and Fire reaches
 * their Invoke, which decodes the arguments and writes to a shared Journal that the tests then
 * read. Static live counters on Source and Sink show whether references were dropped, and the
 * fixture checks them after each test. Some tests change the registrations from inside an event or
 * while another thread is firing.
 */
#include "test_objects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The events interface: a dispatch interface whose members are called through Invoke.
struct ITestEvents : IDispatch {
    ZARNIK_COM_INTERFACE(ITestEvents, IDispatch, "{5C0E3C43-A7D2-4F16-9C51-0B43D9F0E8A1}")
};

constexpr DISPID kNotify = 2;   // one IDispatch argument
constexpr DISPID kProgress = 3; // two 32-bit integers

// The object that fires events. Its destructor is private, so a test cannot delete it directly and
// has to let the reference count end it; live then tells whether that happened.
class Source final : public com::Object<IConnectionPointContainer, ITestNamed> {
public:
    static inline std::atomic<int> live{0};
    Source() { ++live; }

    HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override {
        *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
        // The lookup goes through the list of points given here. An interface that none of them
        // serves yields CONNECT_E_NOCONNECTION and a null out pointer, as
        // ContainerLookupAndLifetime checks.
        return com::ConnectionPoint::Find(iid, out, {&events_});
    }
    HRESULT Name(BSTR* name) override { return *name = com::BstrFromString("source"), S_OK; }
    HRESULT SetName(BSTR) override { return E_NOTIMPL; }

    com::ConnectionPoint& events() { return events_; }

private:
    ~Source() override { --live; }

    // The 4 is the most sinks the point accepts at once; AdviseRefusals fills all four places and
    // sees the fifth sink refused.
    com::ConnectionPoint events_{this, com::uuidof<ITestEvents>(), 4};
};

// One received event, as the sink saw it.
struct Received {
    std::string sink;
    DISPID id;
    std::vector<std::string> args;
    std::thread::id thread;
};

// The mutex covers Add alone. Tests read events without it, so they must do so only when no other
// thread is firing, for example after a join.
struct Journal {
    std::mutex mutex;
    std::vector<Received> events;

    void Add(Received r) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(r));
    }
};

class Sink final : public com::Object<com::DispatchImpl<ITestEvents>> {
public:
    static inline std::atomic<int> live{0};

    Sink(std::string name, Journal& journal) : name_(std::move(name)), journal_(journal) { ++live; }

    // Runs inside Invoke, after the event is recorded.
    std::function<void()> during;
    HRESULT answer = S_OK;

    // Decodes the arguments by event id, records the event, runs the hook and returns the preset
    // answer. A wrong flag, id, argument count or type returns early, so such a call leaves no
    // entry in the journal and does not run the hook.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                   UINT* argErr) override {
        Received r{name_, id, {}, std::this_thread::get_id()};
        if (flags != DISPATCH_METHOD)
            return DISP_E_MEMBERNOTFOUND;
        if (id == kProgress) {
            if (params->cArgs != 2)
                return DISP_E_BADPARAMCOUNT;
            for (UINT i = 0; i < 2; ++i) {
                VARIANT v;
                // The index counts arguments in the order of the call, although DISPPARAMS stores
                // them last first. Fired with {5, 10}, index 0 gives 5 and index 1 gives 10.
                if (HRESULT hr = com::DispGetParam(params, i, VT_I4, &v, argErr); FAILED(hr))
                    return hr;
                r.args.push_back(std::to_string(v.lVal));
            }
        } else if (id == kNotify) {
            VARIANT v;
            if (HRESULT hr = com::DispGetParam(params, 0, VT_DISPATCH, &v, argErr); FAILED(hr))
                return hr;
            // named queries for ITestNamed and holds its own reference, so the variant can be
            // cleared before named is used.
            com::_com_ptr_t<ITestNamed> named(v.pdispVal);
            com::VariantClear(&v);
            BSTR text = nullptr;
            if (!named || FAILED(named->Name(&text)))
                return E_NOINTERFACE;
            r.args.push_back(com::StringFromBstr(text));
            com::SysFreeString(text);
        } else {
            return DISP_E_MEMBERNOTFOUND;
        }
        // Recording comes before the hook, so a sink that unadvises itself in the hook still shows
        // up as having received the event.
        journal_.Add(std::move(r));
        if (during)
            during();
        // This reads a member after the hook has run, so whoever fires must keep the sink alive
        // until Invoke returns, even if the hook gave up its registration.
        return answer;
    }

private:
    ~Sink() override { --live; }

    std::string name_;
    Journal& journal_;
};

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = com::MakeObject<Source>();
        com::_com_ptr_t<IConnectionPointContainer> container(source_.GetInterfacePtr()->GetUnknown());
        ASSERT_EQ(container->FindConnectionPoint(com::uuidof<ITestEvents>(), &point_), S_OK);
    }
    // The point keeps its source alive, so both pointers must go before the counters are read.
    // Sinks held by a test's local variables are already released by now.
    void TearDown() override {
        point_ = nullptr;
        source_ = nullptr;
        EXPECT_EQ(Source::live.load(), 0);
        EXPECT_EQ(Sink::live.load(), 0);
    }

    com::_com_ptr_t<Sink> MakeSink(const std::string& name) { return com::MakeObject<Sink>(name, journal_); }

    // Registers a sink and returns its cookie. Zero is ruled out because Unadvise treats it as
    // unknown.
    DWORD Advise(Sink* sink) {
        DWORD cookie = 0;
        EXPECT_EQ(point_->Advise(sink->GetUnknown(), &cookie), S_OK);
        EXPECT_NE(cookie, 0u);
        return cookie;
    }

    // Returns the sink names in order of delivery and empties the journal, so the next call
    // reports just the events fired since.
    std::vector<std::string> Who() {
        std::vector<std::string> names;
        for (const auto& r : journal_.events)
            names.push_back(r.sink);
        journal_.events.clear();
        return names;
    }

    // Sinks keep a reference to this journal. Members are destroyed in reverse order, so declaring
    // it first lets it outlive the source and the sinks registered there.
    Journal journal_;
    com::_com_ptr_t<Source> source_;
    com::_com_ptr_t<IConnectionPoint> point_;
};

TEST_F(ConnectionTest, BothSinksGetTheEventInOrderOnTheFiringThread) {
    auto a = MakeSink("a");
    auto b = MakeSink("b");
    DWORD ca = Advise(a);
    DWORD cb = Advise(b);
    EXPECT_NE(ca, cb);

    std::thread::id firing;
    HRESULT hr = E_FAIL;
    // The join makes it sound to read firing, hr and the journal afterwards without a lock.
    std::thread([&] {
        firing = std::this_thread::get_id();
        hr = source_->events().Fire(
            kProgress, {com::_variant_t(static_cast<LONG>(5)), com::_variant_t(static_cast<LONG>(10))});
    }).join();
    EXPECT_EQ(hr, S_OK);
    ASSERT_EQ(journal_.events.size(), 2u);
    for (const Received& r : journal_.events) {
        EXPECT_EQ(r.id, kProgress);
        EXPECT_EQ(r.args, (std::vector<std::string>{"5", "10"})) << "arguments keep the call's order";
        EXPECT_EQ(r.thread, firing) << "delivered synchronously on the firing thread";
    }
    EXPECT_EQ(Who(), (std::vector<std::string>{"a", "b"}));

    // An object argument arrives as an IDispatch the sink can query.
    auto square = com::MakeObject<Square>();
    square->SetName(com::_bstr_t("C:/wc/src/a.c"));
    com::_com_ptr_t<IDispatch> info(square.GetInterfacePtr()->GetUnknown());
    EXPECT_EQ(source_->events().Fire(kNotify, {com::_variant_t(info.GetInterfacePtr())}), S_OK);
    ASSERT_EQ(journal_.events.size(), 2u);
    EXPECT_EQ(journal_.events[0].args, std::vector<std::string>{"C:/wc/src/a.c"});
    // Called just to empty the journal before the next check.
    Who();

    EXPECT_EQ(point_->Unadvise(ca), S_OK);
    source_->events().Fire(kProgress, {com::_variant_t(1), com::_variant_t(2)});
    EXPECT_EQ(Who(), std::vector<std::string>{"b"});
    EXPECT_EQ(point_->Unadvise(ca), CONNECT_E_NOCONNECTION) << "already gone";
    EXPECT_EQ(point_->Unadvise(cb), S_OK);
}

TEST_F(ConnectionTest, UnknownCookiesAreRefused) {
    auto a = MakeSink("a");
    DWORD ca = Advise(a);
    EXPECT_EQ(point_->Unadvise(0), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point_->Unadvise(ca + 1000), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(source_->events().SinkCount(), 1u) << "a refused unadvise removes nothing";
    EXPECT_EQ(point_->Unadvise(ca), S_OK);
    EXPECT_EQ(source_->events().SinkCount(), 0u);
}

TEST_F(ConnectionTest, SinksMayUnadviseDuringAnEvent) {
    auto a = MakeSink("a");
    auto b = MakeSink("b");
    auto c = MakeSink("c");
    DWORD ca = Advise(a);
    Advise(b);
    DWORD cc = Advise(c);
    // A plain pointer on purpose: a counted one stored in the hooks would form a cycle, with the
    // point holding the sink and the sink holding the point.
    IConnectionPoint* point = point_;
    // a leaves during the event while the connection holds its only reference, as a sink
    // advised without a counted reference does; b removes c, which comes after it.
    a->during = [point, ca] { EXPECT_EQ(point->Unadvise(ca), S_OK); };
    b->during = [point, cc] { EXPECT_EQ(point->Unadvise(cc), S_OK); };
    a = nullptr;

    EXPECT_EQ(source_->events().Fire(kProgress, {com::_variant_t(1), com::_variant_t(2)}), S_OK);
    EXPECT_EQ(Who(), (std::vector<std::string>{"a", "b"})) << "c was unadvised before its turn";
    // The two left are b and c. The connection has dropped c, but the local variable still holds
    // it.
    EXPECT_EQ(Sink::live.load(), 2) << "a died once the event was through";
    // The hook would try to remove c again at the next event and fail its own expectation, since
    // that cookie is gone.
    b->during = nullptr;

    source_->events().Fire(kProgress, {com::_variant_t(1), com::_variant_t(2)});
    EXPECT_EQ(Who(), std::vector<std::string>{"b"});
}

TEST_F(ConnectionTest, AFailingSinkDoesNotStopTheOthers) {
    auto a = MakeSink("a");
    auto b = MakeSink("b");
    a->answer = E_ABORT;
    Advise(a);
    Advise(b);
    EXPECT_EQ(source_->events().Fire(kProgress, {com::_variant_t(1), com::_variant_t(2)}), E_ABORT);
    EXPECT_EQ(Who(), (std::vector<std::string>{"a", "b"}));
    // Here "x" cannot become a 32-bit integer, so both sinks fail while decoding. Sink a never
    // gets as far as its preset E_ABORT, which is why the type mismatch comes back.
    EXPECT_EQ(source_->events().Fire(kProgress, {com::_variant_t("x"), com::_variant_t(2)}),
              DISP_E_TYPEMISMATCH)
        << "a sink's own failure comes back";
}

TEST_F(ConnectionTest, AdviseRefusals) {
    // Starts at a non-zero value so that the zero checked below must have been written by Advise.
    DWORD cookie = 7;
    EXPECT_EQ(point_->Advise(nullptr, &cookie), E_POINTER);
    EXPECT_EQ(cookie, 0u);
    auto square = com::MakeObject<Square>(); // has IDispatch, but not the events interface
    EXPECT_EQ(point_->Advise(square->GetUnknown(), &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(point_->Advise(square->GetUnknown(), nullptr), E_POINTER);

    std::vector<com::_com_ptr_t<Sink>> sinks;
    std::vector<DWORD> cookies;
    for (int i = 0; i < 4; ++i) {
        sinks.push_back(MakeSink("s" + std::to_string(i)));
        cookies.push_back(Advise(sinks.back()));
    }
    auto extra = MakeSink("extra");
    EXPECT_EQ(point_->Advise(extra->GetUnknown(), &cookie), CONNECT_E_ADVISELIMIT);
    EXPECT_EQ(point_->Unadvise(cookies[1]), S_OK);
    DWORD again = 0;
    EXPECT_EQ(point_->Advise(extra->GetUnknown(), &again), S_OK);
    // The list still includes cookies[1], so the freed place may be taken again but its old number
    // may not.
    for (DWORD c : cookies)
        EXPECT_NE(again, c) << "cookies are not reused";
}

TEST_F(ConnectionTest, ContainerLookupAndLifetime) {
    com::_com_ptr_t<IConnectionPointContainer> container(source_.GetInterfacePtr()->GetUnknown());
    ASSERT_TRUE(container);
    // A bogus non-null value, never dereferenced, shows that a failed lookup overwrites the out
    // pointer.
    IConnectionPoint* none = reinterpret_cast<IConnectionPoint*>(0x1);
    EXPECT_EQ(container->FindConnectionPoint(com::uuidof<ITestNamed>(), &none), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(none, nullptr);

    IID iid = GUID_NULL;
    EXPECT_EQ(point_->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, com::uuidof<ITestEvents>());
    IConnectionPointContainer* back = nullptr;
    ASSERT_EQ(point_->GetConnectionPointContainer(&back), S_OK);
    IUnknown* backUnknown = nullptr;
    // COM identity is decided by comparing IUnknown pointers; other interface pointers of one
    // object may differ.
    ASSERT_EQ(back->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&backUnknown)), S_OK);
    EXPECT_EQ(backUnknown, source_.GetInterfacePtr()->GetUnknown());
    backUnknown->Release();
    back->Release();
    // Released so that point_ is the last outside holder of the source once source_ is reset.
    container = nullptr;

    auto a = MakeSink("a");
    Advise(a);
    // The connection point keeps its source alive, and the source its sinks.
    source_ = nullptr;
    EXPECT_EQ(Source::live.load(), 1);
    a = nullptr;
    EXPECT_EQ(Sink::live.load(), 1);
    // Dropping the point ends the source, and with it the registration that held the last
    // reference to the sink.
    point_ = nullptr;
    EXPECT_EQ(Source::live.load(), 0);
    EXPECT_EQ(Sink::live.load(), 0);
}

TEST_F(ConnectionTest, AdviseAndUnadviseWhileAnotherThreadFires) {
    std::atomic<bool> stop{false};
    std::thread firer([&] {
        while (!stop.load())
            source_->events().Fire(kProgress, {com::_variant_t(1), com::_variant_t(2)});
    });
    for (int round = 0; round < 300; ++round) {
        auto s = MakeSink("t");
        DWORD cookie = Advise(s);
        s = nullptr; // the connection holds the last reference
        // The other thread may be inside this sink's Invoke right now. Unadvise must succeed all
        // the same, and the live count in TearDown shows that the sink is released in the end.
        EXPECT_EQ(point_->Unadvise(cookie), S_OK);
    }
    stop = true;
    firer.join();
    EXPECT_EQ(source_->events().SinkCount(), 0u);
}

} // namespace
