// COrbelCvsSink: receives the client's events (IVexorClientEvents) by Invoke and hands each to
// the session's VexorEventsAdaptor. The session advises it on its client and owns it.
#pragma once

#include "components/vexor/vexor.h"
#include "platform/com/com.h"
#include "provider/core/vexor_events_adaptor.h"

class COrbelCvsSink final : public com::Object<com::DispatchImpl<IVexorClientEvents>> {
public:
    explicit COrbelCvsSink(VexorEventsAdaptor* adaptor) : Adaptor(adaptor) {}

    HRESULT Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override;

    // Subscribes the sink to the client's events; false when the client has no events or refuses.
    bool Advise(IVexorClient* client, DWORD* cookie);
    // Ends the subscription Advise gave cookie for; it needs no sink.
    static bool Unadvise(IVexorClient* client, DWORD cookie);

private:
    VexorEventsAdaptor* Adaptor; // the session; not counted, it outlives its sink
};
