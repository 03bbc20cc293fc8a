// What the output object's tests stand on: a real session with its output object, an environment
// text-out procedure that records what it is given, and a progress dialog stand-in that records the
// four progress calls.
#pragma once

#include "provider/core/iroot.h"
#include "provider/core/orbel_cvs.h"
#include "provider/core/process_state.h"
#include "provider/core/progress_seam.h"
#include "provider/core/sccout.h"
#include "provider/core/settings.h"

#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace outputtest {

// One call of the text-out procedure; a null text is kept as nullopt.
struct TextOutCall {
    std::optional<std::string> text;
    LONG kind;
    bool operator==(const TextOutCall&) const = default;
};

// The environment's side: every call is recorded; the call with the index AnswerCancelAt (if any)
// is answered with SCC_MSG_RTN_CANCEL.
struct Environment {
    static std::vector<TextOutCall>& Calls() {
        static std::vector<TextOutCall> calls;
        return calls;
    }
    static int& AnswerCancelAt() {
        static int at = -1;
        return at;
    }
    static LONG TextOut(LPSTR text, LONG kind) {
        const int index = static_cast<int>(Calls().size());
        Calls().push_back({text != nullptr ? std::optional<std::string>(text) : std::nullopt, kind});
        return index == AnswerCancelAt() ? SCC_MSG_RTN_CANCEL : SCC_MSG_RTN_OK;
    }
    // The calls without the provider's banner, for tests that are not about it.
    static std::vector<TextOutCall> Lines() {
        std::vector<TextOutCall> lines;
        for (const auto& call : Calls()) {
            if (call.kind == SCC_MSG_INFO && call.text && call.text->size() == 54 &&
                (call.text->front() == '/' || call.text->front() == '\\'))
                continue;
            lines.push_back(call);
        }
        return lines;
    }
};

// The progress dialog's side of the four progress calls.
class RecordingProgress : public IProgressSink {
public:
    struct Event {
        std::string what; // "attach", "detach", "progress" or "log"
        IKwScc* session = nullptr;
        HWND owner = nullptr;
        int percent = 0;
        std::string text;
    };

    LRESULT Attach(IKwScc* session, HWND owner) override {
        events.push_back({"attach", session, owner, 0, {}});
        return 0;
    }
    LRESULT Detach(IKwScc* session) override {
        events.push_back({"detach", session, nullptr, 0, {}});
        return 0;
    }
    void SetProgress(int percent, const char* text) override {
        events.push_back({"progress", nullptr, nullptr, percent, text});
    }
    void AddLog(const char* text) override { events.push_back({"log", nullptr, nullptr, 0, text}); }

    std::vector<std::string> Log() const {
        std::vector<std::string> lines;
        for (const auto& e : events)
            if (e.what == "log")
                lines.push_back(e.text);
        return lines;
    }
    std::vector<std::string> Kinds() const {
        std::vector<std::string> kinds;
        for (const auto& e : events)
            kinds.push_back(e.what);
        return kinds;
    }
    std::vector<Event> Of(const std::string& what) const {
        std::vector<Event> found;
        for (const auto& e : events)
            if (e.what == what)
                found.push_back(e);
        return found;
    }

    std::vector<Event> events;
};

// A session (COrbelCvs) holding a CSccOut, with the recording environment registered on it. The
// registry is the sandbox's file-backed one; test mode is off unless a test turns it on.
class OutputTest : public testsupport::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        TestMode = 0;
        ClearTestSettings();
        BannerPending = false;
        Environment::Calls().clear();
        Environment::AnswerCancelAt() = -1;
        SetProgressSink(&progress);
        session = MakeSession();
        output = Output(session);
    }

    void TearDown() override {
        output = nullptr;
        for (auto* made : sessions)
            made->Release();
        SetProgressSink(nullptr);
        TestMode = 0;
        ClearTestSettings();
    }

    // Another session with its own output object, text-out procedure registered.
    COrbelCvs* MakeSession() {
        auto* made = new CRoot<COrbelCvs>();
        made->AddRef();
        sessions.push_back(made);
        IKwSccOut* out = nullptr;
        EXPECT_TRUE(CreateSccOut(&out, made));
        made->Output = RootPtr<IKwSccOut>::Adopt(out);
        void* textOut = nullptr;
        EXPECT_TRUE(out->GetInterface(IID_IKwSccTextOut, &textOut));
        static_cast<IKwSccTextOut*>(textOut)->SetTextOutProc(&Environment::TextOut);
        static_cast<IKwSccTextOut*>(textOut)->Release();
        return made;
    }

    static IKwSccOut* Output(COrbelCvs* of) { return of->Output.get(); }

    RecordingProgress progress;
    COrbelCvs* session = nullptr;
    IKwSccOut* output = nullptr;
    std::vector<CRoot<COrbelCvs>*> sessions;
};

} // namespace outputtest
