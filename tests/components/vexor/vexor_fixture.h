// Shared pieces of the Vexor tests: a fixture with a sandbox, COM and a client, string lists,
// HRESULT checks that show the error description, and an event sink that records events.
#pragma once

#include "components/components.h"
#include "components/logon/logon.h"
#include "components/vexor/vexor.h"
#include "tests/support/testsupport.h"

#include "tests/support/components/error_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vexortest {

using componentstest::TakeErrorText;

// The outcome of a raw call: the code and the error description it left.
struct Outcome {
    HRESULT hr = S_OK;
    std::string text;
    bool ok() const { return SUCCEEDED(hr); }
    int svnCode() const { return VexorSvnErrorFromHresult(hr); }
};

// The argument runs before the body does, so the description is fetched straight after the failing
// call, before another call can replace it. On success the text stays empty, also for S_FALSE,
// because FAILED is true only for negative codes.
inline Outcome Call(HRESULT hr) {
    Outcome o;
    o.hr = hr;
    if (FAILED(hr))
        o.text = TakeErrorText();
    return o;
}

inline ::testing::AssertionResult Succeeded(const Outcome& o) {
    if (o.ok())
        return ::testing::AssertionSuccess();
    // The code is printed as unsigned hex because HRESULT is signed: E_FAIL shows as 0x80004005.
    // That takes ten characters and a terminator, so sixteen are enough.
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(o.hr));
    return ::testing::AssertionFailure() << "failed with " << code << ": " << o.text;
}

// ASSERT_TRUE returns from the enclosing function, so this form compiles only in functions that
// return void. Helpers with a result use the EXPECT form or an explicit check.
#define VEXOR_OK(expr) ASSERT_TRUE(::vexortest::Succeeded(::vexortest::Call(expr)))
#define VEXOR_EXPECT_OK(expr) EXPECT_TRUE(::vexortest::Succeeded(::vexortest::Call(expr)))

// Items keep the order given, which matters for calls such as Checkout, whose list holds the URL
// and then the target folder.
inline IVexorStringListPtr List(std::initializer_list<std::string> items) {
    IVexorStringListPtr list;
    com::check(list.CreateInstance(CLSID_VexorStringList));
    for (const std::string& item : items)
        com::check(list->Add(com::_bstr_t(item)));
    return list;
}

inline std::vector<std::string> Items(IVexorStringList* list) {
    std::vector<std::string> out;
    LONG count = 0;
    com::check(list->Count(&count));
    // The list counts from 1: with a count of 3 this reads items 1, 2 and 3, and an empty list
    // skips the loop.
    for (LONG i = 1; i <= count; ++i) {
        com::_bstr_t item;
        com::check(list->Item(i, item.GetAddress()));
        out.push_back(item.str());
    }
    return out;
}

// The temporary lives until the end of the full expression, so it outlasts the call it is passed
// to; a raw pointer taken from it must not be kept.
inline com::_bstr_t B(const std::string& text) {
    return com::_bstr_t(text);
}

// VARIANT_TRUE is -1, not 1, so a C++ bool has to be mapped to one of these two and not simply
// converted.
constexpr VARIANT_BOOL T = VARIANT_TRUE;
constexpr VARIANT_BOOL F = VARIANT_FALSE;

// One event as the sink saw it.
struct Event {
    DISPID id = 0;
    std::thread::id thread;
    LONG action = -1;
    std::string path;
    LONG contentState = -1;
    LONG errorCode = 0;
    std::string errorText;
    LONG done = 0, total = 0;
};

// An event sink for IVexorClientEvents that records every event; handlers may act on them.
class Sink final : public com::Object<com::DispatchImpl<IVexorClientEvents>> {
public:
    std::function<void(IDispatch* client)> onIdle;
    std::function<void(const Event&)> onNotify;

    // Unknown ids and unexpected argument counts are still recorded, with the defaults of Event in
    // place, and the reply is S_OK whatever arrived. An idle handler runs before its event is
    // stored, a notify handler after.
    HRESULT Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override {
        Event e;
        e.id = id;
        e.thread = std::this_thread::get_id();
        if (id == VEXOR_EVENT_IDLE && params->cArgs == 1) {
            if (onIdle)
                onIdle(V_DISPATCH(&params->rgvarg[0]));
        } else if (id == VEXOR_EVENT_WCNOTIFY && params->cArgs == 1) {
            // The pointer is empty when the argument does not offer the notify interface; the
            // event then keeps its -1 and 0 defaults.
            IVexorNotifyInfoPtr info(V_DISPATCH(&params->rgvarg[0]));
            if (info) {
                info->Action(&e.action);
                info->ContentState(&e.contentState);
                info->ErrorCode(&e.errorCode);
                com::_bstr_t error;
                info->ErrorText(error.GetAddress());
                e.errorText = error.str();
                com::_bstr_t path;
                info->Path(path.GetAddress());
                e.path = path.str();
            }
        } else if (id == VEXOR_EVENT_WCPROGRESS && params->cArgs == 2) {
            // Arguments come last first.
            e.total = V_I4(&params->rgvarg[0]);
            // For progress 3 of 10, rgvarg[0] holds 10 and rgvarg[1] holds 3.
            e.done = V_I4(&params->rgvarg[1]);
        }
        {
            // The lock ends with this block, before onNotify runs. The mutex is not recursive, so
            // a handler that calls Events, Of or Clear would deadlock if it were still held.
            std::lock_guard lock(mutex_);
            events_.push_back(e);
        }
        if (id == VEXOR_EVENT_WCNOTIFY && onNotify)
            onNotify(e);
        return S_OK;
    }

    std::vector<Event> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<Event> Of(DISPID id) const {
        std::vector<Event> out;
        // The loop walks the copy Events returns, so the lock is not held while filtering; locking
        // here as well would deadlock inside Events.
        for (const Event& e : Events())
            if (e.id == id)
                out.push_back(e);
        return out;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

// Subscribes a sink to a client's events for the life of the object.
class Advised {
public:
    // FindConnectionPoint hands over a reference that the destructor gives back, while the
    // container is needed just for the lookup. The cookie from Advise names this one connection,
    // and Unadvise needs it while point_ is still held.
    Advised(IUnknown* client, Sink* sink) {
        IConnectionPointContainer* container = nullptr;
        com::check(client->QueryInterface(&container));
        com::check(container->FindConnectionPoint(com::uuidof<IVexorClientEvents>(), &point_));
        container->Release();
        com::check(point_->Advise(static_cast<IDispatch*>(sink), &cookie_));
    }
    ~Advised() {
        point_->Unadvise(cookie_);
        point_->Release();
    }
    // A copy would unadvise the same cookie and release the same connection point a second time.
    Advised(const Advised&) = delete;
    Advised& operator=(const Advised&) = delete;

private:
    IConnectionPoint* point_ = nullptr;
    DWORD cookie_ = 0;
};

class VexorTest : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ASSERT_TRUE(SUCCEEDED(com::CoInitialize(nullptr)));
        ASSERT_TRUE(components::Registered());
        client = NewClient();
        ASSERT_TRUE(client);
    }
    void TearDown() override {
        // The client is released here because the fixture's own members are destroyed after
        // TearDown, when COM is already closed.
        client = nullptr;
        com::CoUninitialize();
    }

    static IVexorClient4Ptr NewClient() {
        IVexorClient4Ptr c;
        HRESULT hr = c.CreateInstance(CLSID_VexorClient);
        // ASSERT cannot be used in a function with a result, so a failure is noted here and SetUp
        // stops the test on the empty pointer.
        EXPECT_TRUE(SUCCEEDED(hr)) << TakeErrorText();
        return c;
    }

    testsupport::Svn svn() { return testsupport::Svn(sandbox()); }

    // The lock owner `svn info` shows for a path or URL; empty when it is not locked.
    std::string LockOwner(const std::string& target) {
        // For a working-copy path svn shows the lock that copy believes it holds; for a URL it
        // asks the repository. After a lock is stolen the two can differ.
        std::string info = svn().Run({"info", "--", target});
        const std::string key = "Lock Owner: ";
        std::size_t at = info.find(key);
        if (at == std::string::npos)
            return {};
        std::size_t end = info.find('\n', at);
        // The key is 12 characters long: with the key at 100 and the line end at 115, the 3
        // characters from 112 are the owner.
        return info.substr(at + key.size(), end - at - key.size());
    }

    // A repository (standard layout when asked) and a working copy of its trunk.
    testsupport::Repository MakeRepo(const std::string& name = "repo", bool standard = true,
                                     bool allowRevprops = false) {
        // Just the repository is made here; tests check out their working copies from the result.
        testsupport::RepositoryOptions options;
        options.layout = standard ? testsupport::Layout::Standard : testsupport::Layout::Empty;
        options.allowRevpropChanges = allowRevprops;
        return testsupport::Repository::Create(svn(), Path(name), options);
    }

    // The status text our client gives for one path (getAll, no server unless asked).
    std::string StatusText(const std::string& path, bool server = false) {
        IVexorStatusPtr status;
        HRESULT hr = client->Status(B(path), F, B(""), T, server ? T : F, F, F, &status);
        EXPECT_TRUE(Succeeded(Call(hr)));
        if (FAILED(hr))
            return {};
        IVexorStatusTextMapPtr texts;
        com::check(status->Texts(&texts));
        com::_bstr_t text;
        // A path that has no text is told apart from a clean one: the marker starts with '<',
        // which matches no status letter, while a clean file gives blanks.
        if (FAILED(texts->Item(B(path), text.GetAddress())))
            return "<none>";
        return text.str();
    }

    IVexorClient4Ptr client;
};

} // namespace vexortest
