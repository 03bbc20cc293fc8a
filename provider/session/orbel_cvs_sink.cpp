/*
 * Connects a session to its client's COM events and turns them into direct calls on the adaptor.
 * Advise and Unadvise both look up the client's connection point afresh, so the cookie is all that
 * has to be kept between them. While subscribed, the client calls Invoke, which unpacks the
 * arguments by event id and reports S_OK even when a handler threw an ordinary exception.
 */
#include "provider/session/orbel_cvs_sink.h"
#include "platform/win/thread_exit.h"

namespace {

com::_com_ptr_t<IConnectionPoint> EventsPoint(IVexorClient* client) {
    if (client == nullptr)
        return nullptr;
    com::_com_ptr_t<IConnectionPointContainer> container;
    if (FAILED(client->QueryInterface(IConnectionPointContainer::ComInterfaceId,
                                      reinterpret_cast<void**>(&container))) ||
        !container)
        return nullptr;
    com::_com_ptr_t<IConnectionPoint> point;
    if (FAILED(container->FindConnectionPoint(IVexorClientEvents::ComInterfaceId, &point)) || !point)
        return nullptr;
    return point;
}

// The pointer returned is borrowed from holder, which must live until the handler is done with it.
// An argument that does not convert gives null, and the handler is still called.
IDispatch* DispatchArgument(DISPPARAMS* params, UINT position, VARIANT& holder) {
    UINT argErr = 0;
    if (FAILED(com::DispGetParam(params, position, VT_DISPATCH, &holder, &argErr)))
        return nullptr;
    return V_DISPATCH(&holder);
}

} // namespace

ZARNIK_PASSES_THREAD_EXIT HRESULT COrbelCvsSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                                        VARIANT*, EXCEPINFO*, UINT*) {
    if (Adaptor == nullptr || params == nullptr)
        return S_OK;
    // A failure while handling an event is the event's loss only: the client call goes on.
    try {
        switch (id) {
        case VEXOR_EVENT_IDLE: {
            com::_variant_t holder;
            Adaptor->Idle(DispatchArgument(params, 0, holder));
            break;
        }
        case VEXOR_EVENT_WCNOTIFY: {
            com::_variant_t holder;
            Adaptor->WcNotify(DispatchArgument(params, 0, holder));
            break;
        }
        case VEXOR_EVENT_WCPROGRESS: {
            com::_variant_t done;
            com::_variant_t total;
            UINT argErr = 0;
            // Positions count from the first argument, although DISPPARAMS stores them last to
            // first. Progress is passed on only when both numbers convert.
            if (SUCCEEDED(com::DispGetParam(params, 0, VT_I4, &done, &argErr)) &&
                SUCCEEDED(com::DispGetParam(params, 1, VT_I4, &total, &argErr)))
                Adaptor->WcProgress(V_I4(&done), V_I4(&total));
            break;
        }
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    } catch (abi::__forced_unwind&) {
        // The environment ended the thread from inside a handler: the unwind must pass.
        throw;
    } catch (...) {
    }
    return S_OK;
}

bool COrbelCvsSink::Advise(IVexorClient* client, DWORD* cookie) {
    auto point = EventsPoint(client);
    return point && SUCCEEDED(point->Advise(GetUnknown(), cookie));
}

bool COrbelCvsSink::Unadvise(IVexorClient* client, DWORD cookie) {
    auto point = EventsPoint(client);
    return point && SUCCEEDED(point->Unadvise(cookie));
}
