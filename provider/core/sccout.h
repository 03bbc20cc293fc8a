// CSccOut: the session's output object. Lines go to the environment's output window through its
// text-out procedure while the call's progress mode is on, and always to the progress dialog's log;
// transfer reports become the progress dialog's text and percentage.
#pragma once

#include "platform/win/types.h"
#include "provider/core/cstr.h"
#include "provider/core/ikwscc.h"
#include "provider/core/ikwsccout.h"

#include "scc/scc.h"

#include <atomic>
#include <cstdint>

// True until the first line of the process reaches an environment, which is preceded by the
// provider's banner. Shared by every output object of the process.
extern std::atomic<bool> BannerPending;

class CSccOut : public IKwSccOut, public IKwSccTextOut {
public:
    // session: the owning session, not counted (it holds this object).
    explicit CSccOut(IKwScc* session) : Session(session) {}
    CSccOut(const CSccOut&) = delete;
    CSccOut& operator=(const CSccOut&) = delete;

    // --- IRoot; the count is CRoot<CSccOut>'s.
    bool GetInterface(int32_t id, void** out) override;
    void OnRelease(int32_t) override {}
    void OnAddRef(int32_t) override {}

    // --- IKwSccOut
    bool WriteError(const char* text) override;
    bool WriteWarning(const char* text) override;
    bool WriteInfo(const char* text) override;
    bool WriteStatus(const char* text) override;
    bool ShowProgress(bool start, HWND parent) override;
    bool Progress(int done, int total) override;

    virtual ~CSccOut() = default;

    // --- IKwSccTextOut
    bool SetTextOutProc(LPTEXTOUTPROC proc) override;

private:
    // The shared path of the four text operations; prefix (untranslated) may be null.
    bool WriteLine(const char* prefix, const char* text, LONG kind);
    void WriteBanner();

    LPTEXTOUTPROC TextOutProc = nullptr;
    IKwScc* Session;
    bool ProgressActive = false;
    // Transfers seen since progress mode started, and the total of the last report.
    uint32_t TransferCount = 0;
    int32_t LastTotal = 0;
    // Bytes of the finished transfers: 64-bit, as a long operation moves more than 4 GB.
    uint64_t DoneBytes = 0;
    int32_t CurrentBytes = 0;
    DWORD StartTick = 0;
};

// A new output object for the session, with one reference for the caller; false when either
// argument is null.
bool CreateSccOut(IKwSccOut** out, IKwScc* session);

// The progress text of Progress: the transfer number (modulo 1000), the amount so far and the rate
// of the finished transfers, each in its largest unit up to "mb" / "mbps".
CStr FormatTransferText(uint32_t transferCount, uint64_t amount, double bytesPerSecond);

// done of total in percent, 0 when total is 0 or less, kept within 0..100.
int TransferPercent(int done, int total);
