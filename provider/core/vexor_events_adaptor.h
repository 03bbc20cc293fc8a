// VexorEventsAdaptor: how the session receives the client component's events (the sink that the
// session advises on the client forwards each event here).
#pragma once

struct IDispatch;

class VexorEventsAdaptor {
public:
    virtual void Idle(IDispatch* client) = 0;
    virtual void WcNotify(IDispatch* info) = 0;
    virtual void WcProgress(int done, int total) = 0;

protected:
    ~VexorEventsAdaptor() = default;
};
