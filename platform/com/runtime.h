// The COM run time: per-thread initialisation, the process-wide class registry and object
// creation by class id.
//
// Every class is in-process. There are no apartments to marshal between: an object is called
// directly on whatever thread calls it, so events reach their sinks on the calling thread, and
// objects used from several threads guard their own state. The initialisation count is kept
// only so that a thread that forgot CoInitialize fails as it would on Windows.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"

#include <functional>
#include <string>

enum CLSCTX : DWORD {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_REMOTE_SERVER = 0x10,
    CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
    CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER,
};

enum COINIT : DWORD {
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_DISABLE_OLE1DDE = 0x4,
    COINIT_SPEED_OVER_MEMORY = 0x8,
};

namespace com {

// Counted per thread: S_OK the first time, S_FALSE while already initialised (each call still
// needs its CoUninitialize), RPC_E_CHANGED_MODE (not counted) when the threading model differs
// from the thread's first call.
HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
// Undoes one initialisation; nothing when the thread is not initialised.
void CoUninitialize();
// How many CoInitialize calls of this thread are not yet undone.
ULONG ThreadInitCountForTesting();

// Makes an object of a registered class and asks it for `iid`. E_POINTER for a null `out`,
// CO_E_NOTINITIALIZED on a thread without CoInitialize, REGDB_E_CLASSNOTREG for an unknown
// class or a context without CLSCTX_INPROC_SERVER, CLASS_E_NOAGGREGATION with an outer object,
// E_NOINTERFACE when the object lacks `iid`, or the factory's failure. A factory that throws
// gives E_OUTOFMEMORY (bad_alloc), its code (_com_error) or E_FAIL with the message as error
// information (other exceptions); nothing is thrown past this call.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* out);

// Lets a created object start running; in-process objects already run, so S_OK for any
// object, E_INVALIDARG for null.
HRESULT OleRun(IUnknown* object);

// --- class registry ---

// Makes a new object and hands out its IUnknown with one reference.
using ClassFactory = std::function<HRESULT(IUnknown** out)>;

// Registers a factory for a class id and answers a cookie for RevokeClassObject (0 when the id
// is GUID_NULL or the factory is empty). A later registration of the same id hides an earlier
// one until it is revoked, so a test can put its own class in front of a component's.
DWORD RegisterClassObject(REFCLSID clsid, std::string name, ClassFactory factory);
// Removes that registration; false for an unknown cookie.
bool RevokeClassObject(DWORD cookie);
bool IsClassRegistered(REFCLSID clsid);

// Registers for its lifetime: a static one in a component's library registers its class when
// the library is loaded and revokes it when the library goes.
class ClassRegistration {
public:
    ClassRegistration(REFCLSID clsid, std::string name, ClassFactory factory);
    ~ClassRegistration();
    ClassRegistration(const ClassRegistration&) = delete;
    ClassRegistration& operator=(const ClassRegistration&) = delete;

private:
    DWORD cookie_;
};

} // namespace com
