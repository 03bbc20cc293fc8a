/*
 * Creates objects by class id from factories held in one process-wide registry. A thread first
 * calls CoInitialize, which raises a thread-local count; CoCreateInstance checks that count,
 * copies the newest registration of the class, runs its factory without the registry lock and asks
 * the new object for the wanted interface. Exceptions from a factory become HRESULTs on the way.
 * Registrations are made directly or through a ClassRegistration, and are undone by cookie.
 */
#include "platform/com/runtime.h"

#include "platform/com/comerror.h"
#include "platform/com/errorinfo.h"

#include <exception>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace com {

// --- per-thread initialisation ---

namespace {

struct ThreadInit {
    ULONG count = 0;
    DWORD model = COINIT_APARTMENTTHREADED;
};

thread_local ThreadInit tInit;

} // namespace

HRESULT CoInitialize(LPVOID reserved) {
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit) {
    if (reserved != nullptr)
        return E_INVALIDARG;
    // Only the threading bit counts, so 0x6 (apartment threading with COINIT_DISABLE_OLE1DDE) is
    // the same model as 0x2.
    DWORD model = coInit & COINIT_APARTMENTTHREADED;
    if (tInit.count > 0) {
        if (tInit.model != model)
            return RPC_E_CHANGED_MODE;
        ++tInit.count;
        return S_FALSE;
    }
    // Reached whenever the count is 0, also after the last CoUninitialize, so a thread may then
    // choose another model.
    tInit.model = model;
    tInit.count = 1;
    return S_OK;
}

void CoUninitialize() {
    // The count is unsigned: going below 0 would wrap and make the thread look initialised.
    if (tInit.count > 0)
        --tInit.count;
}

ULONG ThreadInitCountForTesting() {
    return tInit.count;
}

// --- class registry ---

namespace {

struct Registration {
    DWORD cookie;
    std::string name;
    ClassFactory factory;
};

class Registry {
public:
    DWORD Add(REFCLSID clsid, std::string name, ClassFactory factory) {
        std::lock_guard lock(mutex_);
        DWORD cookie = ++lastCookie_;
        // 0 stands for no registration, so it is skipped when the counter wraps.
        if (cookie == 0)
            cookie = ++lastCookie_;
        classes_[clsid].push_back({cookie, std::move(name), std::move(factory)});
        return cookie;
    }

    bool Remove(DWORD cookie) {
        std::lock_guard lock(mutex_);
        for (auto it = classes_.begin(); it != classes_.end(); ++it) {
            auto& stack = it->second;
            for (auto r = stack.begin(); r != stack.end(); ++r) {
                if (r->cookie == cookie) {
                    // The rest keep their order: with cookies 1, 2 and 3 under one class, removing
                    // 2 leaves 3 as the one in use.
                    stack.erase(r);
                    // Find calls back() without a check, so an empty stack must not stay in the
                    // map.
                    if (stack.empty())
                        classes_.erase(it);
                    return true;
                }
            }
        }
        return false;
    }

    // A copy, so that the factory runs without the lock (it may create objects itself).
    bool Find(REFCLSID clsid, Registration& out) const {
        std::lock_guard lock(mutex_);
        auto it = classes_.find(clsid);
        if (it == classes_.end())
            return false;
        out = it->second.back();
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<CLSID, std::vector<Registration>> classes_;
    DWORD lastCookie_ = 0;
};

// Never destroyed: components' libraries revoke their classes from their own static
// destructors, which may run after this library's.
Registry& TheRegistry() {
    // Built on first use, so static registrations work whatever order their constructors run in.
    static Registry* registry = new Registry;
    return *registry;
}

HRESULT RunFactory(const ClassFactory& factory, IUnknown** object) {
    try {
        return factory(object);
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so it has to be caught before it.
        return E_OUTOFMEMORY;
    } catch (const _com_error& e) {
        // ErrorInfo hands over a reference, which is released once the thread's slot has been set.
        if (IErrorInfo* info = e.ErrorInfo()) {
            SetErrorInfo(0, info);
            info->Release();
        }
        // A thrown success code would make CoCreateInstance go on as if the factory had worked, so
        // it becomes E_FAIL.
        return FAILED(e.Error()) ? e.Error() : E_FAIL;
    } catch (const std::exception& e) {
        return ReportError(E_FAIL, e.what());
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace

DWORD RegisterClassObject(REFCLSID clsid, std::string name, ClassFactory factory) {
    if (clsid == CLSID_NULL || !factory)
        return 0;
    return TheRegistry().Add(clsid, std::move(name), std::move(factory));
}

bool RevokeClassObject(DWORD cookie) {
    return cookie != 0 && TheRegistry().Remove(cookie);
}

bool IsClassRegistered(REFCLSID clsid) {
    Registration r;
    return TheRegistry().Find(clsid, r);
}

ClassRegistration::ClassRegistration(REFCLSID clsid, std::string name, ClassFactory factory)
    : cookie_(RegisterClassObject(clsid, std::move(name), std::move(factory))) {}

ClassRegistration::~ClassRegistration() {
    RevokeClassObject(cookie_);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* out) {
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (tInit.count == 0)
        return CO_E_NOTINITIALIZED;
    // This copy keeps the factory alive even if another thread revokes the class while it runs.
    Registration r;
    if ((context & CLSCTX_INPROC_SERVER) == 0 || !TheRegistry().Find(clsid, r))
        return REGDB_E_CLASSNOTREG;
    if (outer != nullptr)
        return CLASS_E_NOAGGREGATION;
    IUnknown* object = nullptr;
    HRESULT hr = RunFactory(r.factory, &object);
    if (FAILED(hr)) {
        if (object != nullptr)
            object->Release();
        return hr;
    }
    if (object == nullptr)
        return E_UNEXPECTED;
    hr = object->QueryInterface(iid, out);
    // A successful query took the caller's own reference, so the factory's is dropped here; when
    // iid is not supported, this is normally the last one and the object goes.
    object->Release();
    return hr;
}

HRESULT OleRun(IUnknown* object) {
    return object == nullptr ? E_INVALIDARG : S_OK;
}

} // namespace com
