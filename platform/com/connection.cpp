/*
 * Keeps the sinks subscribed to one events interface and calls them when an event fires. Advise
 * stores a sink's dispatch pointer under a new cookie, Unadvise removes it by that cookie, and
 * Fire walks a snapshot of the list, giving each sink fresh copies of the arguments. The mutex
 * guards the list and the cookie counter, and is not held while sinks are queried, invoked or
 * released, so a sink may call back into the connection point.
 */
#include "platform/com/connection.h"

#include <algorithm>
#include <utility>

namespace com {

namespace {

// The arguments of one Invoke: deep copies, last argument first, cleared at the end.
class ArgumentCopy {
public:
    ArgumentCopy(const _variant_t* args, std::size_t count) : values_(count) {
        // Every element is made a valid empty VARIANT first, because the destructor clears them
        // all even when copying stops halfway.
        for (VARIANT& v : values_)
            VariantInit(&v);
        for (std::size_t i = 0; i < count && SUCCEEDED(status_); ++i)
            status_ = VariantCopy(&values_[count - 1 - i], &args[i]);
    }
    ~ArgumentCopy() {
        for (VARIANT& v : values_)
            VariantClear(&v);
    }
    ArgumentCopy(const ArgumentCopy&) = delete;
    ArgumentCopy& operator=(const ArgumentCopy&) = delete;

    HRESULT status() const { return status_; }
    VARIANT* data() { return values_.empty() ? nullptr : values_.data(); }

private:
    std::vector<VARIANT> values_;
    HRESULT status_ = S_OK;
};

} // namespace

ConnectionPoint::ConnectionPoint(IConnectionPointContainer* owner, REFIID events, std::size_t maxSinks)
    : owner_(owner), events_(events), maxSinks_(maxSinks) {}

ConnectionPoint::~ConnectionPoint() = default;

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IConnectionPoint)
        return E_NOINTERFACE;
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
}

ULONG ConnectionPoint::AddRef() {
    // Counting on the owner means a client holding only this connection point still keeps the
    // object that contains it alive. The owner pointer itself is not counted, as that would be a
    // cycle.
    return owner_->AddRef();
}

ULONG ConnectionPoint::Release() {
    return owner_->Release();
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
    if (iid == nullptr)
        return E_POINTER;
    *iid = events_;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (out == nullptr)
        return E_POINTER;
    owner_->AddRef();
    *out = owner_;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (cookie == nullptr)
        return E_POINTER;
    *cookie = 0;
    if (sink == nullptr)
        return E_POINTER;
    // The answer for a dispatch events interface is the sink's IDispatch for those events.
    void* events = nullptr;
    if (FAILED(sink->QueryInterface(events_, &events)) || events == nullptr)
        return CONNECT_E_CANNOTCONNECT;
    _com_ptr_t<IDispatch> dispatch;
    // Takes over the reference from QueryInterface, so a refusal below releases it. Being declared
    // before the lock, the pointer is destroyed after the mutex is unlocked.
    dispatch.Attach(static_cast<IDispatch*>(events));
    std::lock_guard lock(mutex_);
    if (maxSinks_ != 0 && sinks_.size() >= maxSinks_)
        return CONNECT_E_ADVISELIMIT;
    DWORD next = ++lastCookie_;
    // When the counter wraps round to 0 that value is skipped, since 0 stands for no subscription.
    if (next == 0)
        next = ++lastCookie_;
    sinks_.push_back({next, std::move(dispatch)});
    *cookie = next;
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
    // The sink's last Release may run its destructor, which could call back here and block on the
    // non-recursive mutex.
    _com_ptr_t<IDispatch> released; // let go of the sink outside the lock
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(sinks_.begin(), sinks_.end(),
                               [cookie](const Sink& s) { return s.cookie == cookie; });
        if (cookie == 0 || it == sinks_.end())
            return CONNECT_E_NOCONNECTION;
        released = std::move(it->dispatch);
        sinks_.erase(it);
    }
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** out) {
    if (out != nullptr)
        *out = nullptr;
    return E_NOTIMPL;
}

bool ConnectionPoint::StillAdvised(DWORD cookie) const {
    std::lock_guard lock(mutex_);
    return std::any_of(sinks_.begin(), sinks_.end(), [cookie](const Sink& s) { return s.cookie == cookie; });
}

HRESULT ConnectionPoint::Fire(DISPID id, std::initializer_list<_variant_t> args) {
    return FireArray(id, args.begin(), args.size());
}

HRESULT ConnectionPoint::FireArray(DISPID id, const _variant_t* args, std::size_t count) {
    std::vector<Sink> snapshot;
    {
        std::lock_guard lock(mutex_);
        // Copying adds a reference to each sink, so one that is unadvised during the event stays
        // alive until the loop is done.
        snapshot = sinks_;
    }
    HRESULT result = S_OK;
    for (const Sink& sink : snapshot) {
        // An earlier sink in this loop may have unadvised this one, so the live list is asked
        // again just before each call.
        if (!StillAdvised(sink.cookie))
            continue;
        // Each sink gets its own copy in Invoke's reversed order, so nothing one sink does to
        // its arguments reaches the next.
        ArgumentCopy copy(args, count);
        if (FAILED(copy.status()))
            return copy.status();
        DISPPARAMS params{copy.data(), nullptr, static_cast<UINT>(count), 0};
        _variant_t answer;
        EXCEPINFO excep{};
        UINT argErr = 0;
        HRESULT hr = sink.dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                           &answer, &excep, &argErr);
        // The receiver owns any texts the sink put in excep, whatever Invoke answered.
        ClearExcepInfo(&excep);
        // Keeps the first failing code and goes on to the next sink: answers of S_OK, E_FAIL,
        // E_POINTER give E_FAIL.
        if (FAILED(hr) && SUCCEEDED(result))
            result = hr;
    }
    return result;
}

std::size_t ConnectionPoint::SinkCount() const {
    std::lock_guard lock(mutex_);
    return sinks_.size();
}

HRESULT ConnectionPoint::Find(REFIID iid, IConnectionPoint** out,
                              std::initializer_list<ConnectionPoint*> points) {
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    for (ConnectionPoint* point : points) {
        if (point != nullptr && point->events_ == iid) {
            // The reference is for the caller and is counted on the source object.
            point->AddRef();
            *out = point;
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

} // namespace com
