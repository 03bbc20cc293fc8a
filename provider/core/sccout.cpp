/*
 * Passes a session's messages and transfer reports to the environment's text-out procedure and to
 * the progress dialog. The four text operations meet in WriteLine, which polls for a cancel,
 * builds the line, calls the environment while progress mode is on and then logs to the dialog.
 * ShowProgress switches that mode and starts the counters and the clock that Progress works from,
 * so it has to run before an operation's reports. Calls to the environment go through
 * CallEnvironment, which makes no more of them on a thread that was ended inside one.
 */
#include "provider/core/sccout.h"

#include "platform/win/thread_exit.h"
#include "platform/win/timeapi.h"
#include "provider/core/process_state.h"
#include "provider/core/progress_seam.h"
#include "provider/core/translate.h"

#include <new>
#include <string>

std::atomic<bool> BannerPending{true};

namespace {

constexpr int kBannerWidth = 54;

CStr Repeat(const char* piece, int times) {
    CStr text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Set once the environment ended the thread from inside its procedure: what the call's end still
// writes on the way out reaches only the progress log, never the environment again.
thread_local bool t_environmentEndedThread = false;

// A forced unwind is how the thread library carries out a thread's exit. It has to be rethrown,
// because swallowing it aborts the process. Later calls on this thread answer OK, which WriteLine
// does not take for a cancel.
ZARNIK_PASSES_THREAD_EXIT LONG CallEnvironment(LPTEXTOUTPROC proc, LPSTR text, LONG kind) {
    if (t_environmentEndedThread)
        return SCC_MSG_RTN_OK;
    try {
        return proc(text, kind);
    } catch (abi::__forced_unwind&) {
        t_environmentEndedThread = true;
        throw;
    }
}

// The text-out procedure takes a writable text; it gets a copy so that the caller's line stays as
// it was for the progress log.
LONG CallTextOut(LPTEXTOUTPROC proc, const CStr& line, LONG kind) {
    std::string copy = line;
    return CallEnvironment(proc, copy.data(), kind);
}

} // namespace

bool CreateSccOut(IKwSccOut** out, IKwScc* session) {
    if (out == nullptr || session == nullptr)
        return false;
    auto* output = new (std::nothrow) CRoot<CSccOut>(session);
    if (output == nullptr)
        return false;
    *out = output;
    output->AddRef();
    return true;
}

// The two interfaces are separate base parts of the object with different addresses, so each cast
// must match the id before the pointer becomes a void*. An unknown id leaves *out untouched.
bool CSccOut::GetInterface(int32_t id, void** out) {
    if (out == nullptr)
        return false;
    if (id == IID_IKwSccOut) {
        auto* self = static_cast<IKwSccOut*>(this);
        self->AddRef();
        *out = self;
        return true;
    }
    if (id == IID_IKwSccTextOut) {
        auto* self = static_cast<IKwSccTextOut*>(this);
        self->AddRef();
        *out = self;
        return true;
    }
    return false;
}

// A null proc turns the environment's side off: WriteLine and ShowProgress test for it before they
// call.
bool CSccOut::SetTextOutProc(LPTEXTOUTPROC proc) {
    TextOutProc = proc;
    return true;
}

bool CSccOut::WriteError(const char* text) {
    return WriteLine(">>> SVN Error >>> ", text, SCC_MSG_ERROR);
}

bool CSccOut::WriteWarning(const char* text) {
    return WriteLine(">>> SVN Warning >>> ", text, SCC_MSG_WARNING);
}

bool CSccOut::WriteInfo(const char* text) {
    return WriteLine(nullptr, text, SCC_MSG_INFO);
}

bool CSccOut::WriteStatus(const char* text) {
    return WriteLine(nullptr, text, SCC_MSG_STATUS);
}

bool CSccOut::WriteLine(const char* prefix, const char* text, LONG kind) {
    // Once the user has cancelled, nothing more of this call is shown anywhere.
    bool cancelled = false;
    Session->PollCancel(&cancelled);
    // Answers true, so that the caller does not take a cancelled line for a failed write.
    if (cancelled)
        return true;

    CStr line = prefix != nullptr ? CStr(Tr(prefix)) : CStr();
    line += CStr(text);

    if (ProgressActive && TextOutProc != nullptr) {
        // The exchange hands true to a single caller even when several sessions write at once, so
        // the banner comes out once per process. It sits inside the test above so that a line
        // meant for the dialog alone does not use it up.
        if (BannerPending.exchange(false))
            WriteBanner();
        // The environment asks to stop: its window comes back, the operation itself runs on.
        if (CallTextOut(TextOutProc, line, kind) == SCC_MSG_RTN_CANCEL)
            Session->EndUI();
    }
    ProgressDlgAddLog(line);
    return true;
}

void CSccOut::WriteBanner() {
    CStr title = "\\" + CStr(' ', 16) + "Zarnik Halvyn";
    // The backslash, 16 blanks and the 13-character name make 30, so 23 blanks and the closing
    // slash fill the 54 columns.
    title += CStr(' ', kBannerWidth - 1 - title.GetLength()) + "/";
    const CStr lines[] = {
        Repeat("/\\", kBannerWidth / 2),          title,
        "\\" + CStr(' ', kBannerWidth - 2) + "/", "/     Thanks to all GNU projects related to SVN      \\",
        Repeat("\\/", kBannerWidth / 2),          " ",
    };
    for (const CStr& line : lines)
        CallTextOut(TextOutProc, line, SCC_MSG_INFO);
}

bool CSccOut::ShowProgress(bool start, HWND parent) {
    // Leaves ProgressActive false, which also keeps WriteLine from calling the environment in test
    // mode.
    if (TestMode)
        return true;

    // Sent before the option is read, so the environment's own cancel mode is switched even when
    // the dialog is not to be shown. The text is null because the kind alone carries the request.
    if (Session->HasIdeCancelMode() && TextOutProc != nullptr)
        CallEnvironment(TextOutProc, nullptr, start ? SCC_MSG_STARTCANCEL : SCC_MSG_STOPCANCEL);

    CStr show = "1";
    Session->GetOption("/PROGRESS/SHOW", show);
    if (show == "0") {
        // The option may have become "0" since the start, so a dialog that is still attached is
        // detached here. A start under "0" attaches nothing.
        if (!start && ProgressActive) {
            ProgressActive = false;
            ProgressDlgDetach(Session);
        }
        return true;
    }

    // A second start while the mode is on keeps the counts and the clock running.
    if (start && !ProgressActive) {
        TransferCount = 0;
        DoneBytes = 0;
        CurrentBytes = 0;
        StartTick = win::timeGetTime();
    }
    ProgressActive = start;
    if (start)
        ProgressDlgAttach(Session, parent);
    else
        ProgressDlgDetach(Session);
    return true;
}

bool CSccOut::Progress(int done, int total) {
    // Reports of 50/100, 100/100 and 30/200 make the third one add 100 to DoneBytes and raise
    // TransferCount.
    if (total != LastTotal) {
        // A new transfer: the previous one's last amount is finished.
        LastTotal = total;
        ++TransferCount;
        if (CurrentBytes > 0)
            DoneBytes += static_cast<uint64_t>(CurrentBytes);
    }
    CurrentBytes = done;

    // The unsigned difference stays right when the millisecond counter wraps. The rate counts
    // finished transfers only, so it is 0 until the first one ends, while the amount includes the
    // current one.
    const DWORD elapsed = win::timeGetTime() - StartTick;
    const double rate = elapsed == 0 ? 0.0 : static_cast<double>(DoneBytes) / elapsed * 1000.0;
    const uint64_t amount = DoneBytes + static_cast<uint64_t>(CurrentBytes > 0 ? CurrentBytes : 0);

    ProgressDlgSetProgress(TransferPercent(done, total), FormatTransferText(TransferCount, amount, rate));
    return true;
}

// Transfer 3 with 2500000 bytes at 1500.0 per second gives "3 / 2 mb / 1 kbps": fractions are cut
// off, not rounded. Exactly 1000 is not divided and shows as "1000 b".
CStr FormatTransferText(uint32_t transferCount, uint64_t amount, double bytesPerSecond) {
    static const char* const kRateUnits[] = {"bps", "kbps", "mbps"};
    static const char* const kAmountUnits[] = {"b", "kb", "mb"};

    int rateDivisions = 0;
    while (bytesPerSecond > 1000.0 && rateDivisions < 2) {
        bytesPerSecond /= 1000.0;
        ++rateDivisions;
    }
    int amountDivisions = 0;
    while (amount > 1000 && amountDivisions < 2) {
        amount /= 1000;
        ++amountDivisions;
    }
    CStr text;
    text.Format("%u / %llu %s / %lld %s", transferCount % 1000, static_cast<unsigned long long>(amount),
                kAmountUnits[amountDivisions], static_cast<long long>(bytesPerSecond),
                kRateUnits[rateDivisions]);
    return text;
}

int TransferPercent(int done, int total) {
    if (total <= 0 || done <= 0)
        return 0;
    // Widened before the multiplication, since 30000000 * 100 no longer fits an int. 1 of 3 gives
    // 33.
    const int64_t percent = static_cast<int64_t>(done) * 100 / total;
    return percent > 100 ? 100 : static_cast<int>(percent);
}
