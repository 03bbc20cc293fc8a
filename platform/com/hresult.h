// HRESULT codes of the COM layer, with the Windows values, and the macros that
// take them apart. HRESULT itself is the 32-bit signed type of platform/win/types.h.
#pragma once

#include "platform/win/types.h"

#include <string>

typedef LONG SCODE;

#define SEVERITY_SUCCESS 0
#define SEVERITY_ERROR 1

#define FACILITY_NULL 0
#define FACILITY_RPC 1
#define FACILITY_DISPATCH 2
#define FACILITY_ITF 4
#define FACILITY_WIN32 7

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#define MAKE_HRESULT(sev, fac, code)                                                                         \
    (static_cast<HRESULT>((static_cast<ULONG>(sev) << 31) | (static_cast<ULONG>(fac) << 16) |                \
                          static_cast<ULONG>(code)))
#define HRESULT_CODE(hr) (static_cast<HRESULT>(hr) & 0xFFFF)
#define HRESULT_FACILITY(hr) ((static_cast<HRESULT>(hr) >> 16) & 0x1FFF)
#define HRESULT_SEVERITY(hr) ((static_cast<ULONG>(hr) >> 31) & 0x1)

#define ZARNIK_HR(value) (static_cast<HRESULT>(static_cast<ULONG>(value)))

#define S_OK ZARNIK_HR(0x00000000u)
#define S_FALSE ZARNIK_HR(0x00000001u)

#define E_UNEXPECTED ZARNIK_HR(0x8000FFFFu)
#define E_NOTIMPL ZARNIK_HR(0x80004001u)
#define E_NOINTERFACE ZARNIK_HR(0x80004002u)
#define E_POINTER ZARNIK_HR(0x80004003u)
#define E_ABORT ZARNIK_HR(0x80004004u)
#define E_FAIL ZARNIK_HR(0x80004005u)
#define E_ACCESSDENIED ZARNIK_HR(0x80070005u)
#define E_HANDLE ZARNIK_HR(0x80070006u)
#define E_OUTOFMEMORY ZARNIK_HR(0x8007000Eu)
#define E_INVALIDARG ZARNIK_HR(0x80070057u)

#define RPC_E_CHANGED_MODE ZARNIK_HR(0x80010106u)

#define DISP_E_UNKNOWNINTERFACE ZARNIK_HR(0x80020001u)
#define DISP_E_MEMBERNOTFOUND ZARNIK_HR(0x80020003u)
#define DISP_E_PARAMNOTFOUND ZARNIK_HR(0x80020004u)
#define DISP_E_TYPEMISMATCH ZARNIK_HR(0x80020005u)
#define DISP_E_UNKNOWNNAME ZARNIK_HR(0x80020006u)
#define DISP_E_NONAMEDARGS ZARNIK_HR(0x80020007u)
#define DISP_E_BADVARTYPE ZARNIK_HR(0x80020008u)
#define DISP_E_EXCEPTION ZARNIK_HR(0x80020009u)
#define DISP_E_OVERFLOW ZARNIK_HR(0x8002000Au)
#define DISP_E_BADINDEX ZARNIK_HR(0x8002000Bu)
#define DISP_E_BADPARAMCOUNT ZARNIK_HR(0x8002000Eu)
#define DISP_E_PARAMNOTOPTIONAL ZARNIK_HR(0x8002000Fu)

#define CLASS_E_NOAGGREGATION ZARNIK_HR(0x80040110u)
#define CLASS_E_CLASSNOTAVAILABLE ZARNIK_HR(0x80040111u)
#define REGDB_E_CLASSNOTREG ZARNIK_HR(0x80040154u)

#define CONNECT_E_NOCONNECTION ZARNIK_HR(0x80040200u)
#define CONNECT_E_ADVISELIMIT ZARNIK_HR(0x80040201u)
#define CONNECT_E_CANNOTCONNECT ZARNIK_HR(0x80040202u)

#define CO_E_NOTINITIALIZED ZARNIK_HR(0x800401F0u)
#define CO_E_CLASSSTRING ZARNIK_HR(0x800401F3u)

namespace com {

// The system's message for a code: the text for the codes above, "IDispatch error #n" for
// interface-specific codes (as the compiler support library words them), otherwise
// "Unknown error 0x" and the code in hexadecimal. Never empty.
std::string HResultText(HRESULT hr);

} // namespace com
