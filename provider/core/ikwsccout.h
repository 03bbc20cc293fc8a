// The output interfaces: IKwSccOut, where every line the user should read goes, and IKwSccTextOut,
// which takes the environment's text-out procedure.
#pragma once

#include "platform/win/types.h"
#include "provider/core/iroot.h"

#include "scc/scc.h"

class IKwSccOut : public IRoot {
public:
    virtual bool WriteError(const char* text) = 0;
    virtual bool WriteWarning(const char* text) = 0;
    virtual bool WriteInfo(const char* text) = 0;
    virtual bool WriteStatus(const char* text) = 0;
    // Starts (true) or ends (false) the progress mode of the current call.
    virtual bool ShowProgress(bool start, HWND parent) = 0;
    // One transfer report: done of total bytes.
    virtual bool Progress(int done, int total) = 0;

protected:
    ~IKwSccOut() = default;
};

class IKwSccTextOut : public IRoot {
public:
    // Null removes the procedure.
    virtual bool SetTextOutProc(LPTEXTOUTPROC proc) = 0;

protected:
    ~IKwSccTextOut() = default;
};
