// Connection points: how a source object (a component's client) lets sinks subscribe to its
// events, and com::ConnectionPoint, the helper a source keeps per events interface to hold its
// sinks and fire an event by DISPID.
//
// Events are delivered synchronously on the thread that fires them, through IDispatch::Invoke
// of each sink in the order the sinks were advised.
#pragma once

#include "platform/com/comptr.h"
#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <vector>

struct IConnectionPoint;
struct IEnumConnections;      // enumeration is not supported: E_NOTIMPL
struct IEnumConnectionPoints; // likewise

struct IConnectionPointContainer : IUnknown {
    ZARNIK_COM_INTERFACE(IConnectionPointContainer, IUnknown, "{B196B284-BAB4-101A-B69C-00AA00341D07}")

    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) = 0;
    // The connection point of an events interface, CONNECT_E_NOCONNECTION when the object has none.
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) = 0;
};

struct IConnectionPoint : IUnknown {
    ZARNIK_COM_INTERFACE(IConnectionPoint, IUnknown, "{B196B286-BAB4-101A-B69C-00AA00341D07}")

    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) = 0;
    // Subscribes `sink`, which must answer the events interface; the cookie names the subscription.
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** out) = 0;
};

inline constexpr IID IID_IConnectionPointContainer = IConnectionPointContainer::ComInterfaceId;
inline constexpr IID IID_IConnectionPoint = IConnectionPoint::ComInterfaceId;

namespace com {

// Lives inside its source object (a member) and shares the source's reference count, so a
// connection point handed out keeps the source alive. The events interface is a dispatch
// interface: a sink is asked for it at Advise, and what it answers is called as an IDispatch.
class ConnectionPoint final : public IConnectionPoint {
public:
    // `maxSinks` 0 means no limit; past the limit Advise answers CONNECT_E_ADVISELIMIT.
    ConnectionPoint(IConnectionPointContainer* owner, REFIID events, std::size_t maxSinks = 0);
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetConnectionInterface(IID* iid) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** out) override;
    // E_POINTER for a null sink or cookie, CONNECT_E_CANNOTCONNECT when the sink lacks the
    // events interface. Cookies are never 0 and never reused.
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    // CONNECT_E_NOCONNECTION for a cookie that is not (or no longer) advised.
    HRESULT Unadvise(DWORD cookie) override;
    HRESULT EnumConnections(IEnumConnections** out) override;

    // Fires event `id` with the arguments in call order (the first argument first) at every
    // sink advised when the call starts, skipping those unadvised meanwhile (a sink may
    // unadvise itself or another during the event). Runs on the calling thread, without any
    // lock held during the calls. Answers S_OK when every sink did, else the first failure;
    // every sink is called regardless.
    HRESULT Fire(DISPID id, std::initializer_list<_variant_t> args = {});

    std::size_t SinkCount() const;

    // For a source's FindConnectionPoint: the point among `points` whose events interface is
    // `iid`, with a reference; CONNECT_E_NOCONNECTION when none is.
    static HRESULT Find(REFIID iid, IConnectionPoint** out, std::initializer_list<ConnectionPoint*> points);

private:
    struct Sink {
        DWORD cookie;
        _com_ptr_t<IDispatch> dispatch;
    };

    HRESULT FireArray(DISPID id, const _variant_t* args, std::size_t count);
    bool StillAdvised(DWORD cookie) const;

    IConnectionPointContainer* owner_;
    const IID events_;
    const std::size_t maxSinks_;
    mutable std::mutex mutex_;
    std::vector<Sink> sinks_;
    DWORD lastCookie_ = 0;
};

} // namespace com
