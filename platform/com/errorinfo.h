// Per-thread error information: a failing method stores an error object describing the
// failure (SetErrorInfo, usually through com::ReportError); the caller that sees the failed
// HRESULT takes it (GetErrorInfo, which also clears it), as the COM error wrappers do.
#pragma once

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

struct IErrorInfo : IUnknown {
    ZARNIK_COM_INTERFACE(IErrorInfo, IUnknown, "{1CF2B120-547D-101B-8E65-08002B2BD119}")

    virtual HRESULT GetGUID(GUID* guid) = 0;
    virtual HRESULT GetSource(BSTR* source) = 0;
    virtual HRESULT GetDescription(BSTR* description) = 0;
    virtual HRESULT GetHelpFile(BSTR* helpFile) = 0;
    virtual HRESULT GetHelpContext(DWORD* helpContext) = 0;
};

struct ICreateErrorInfo : IUnknown {
    ZARNIK_COM_INTERFACE(ICreateErrorInfo, IUnknown, "{22F03340-547D-101B-8E65-08002B2BD119}")

    virtual HRESULT SetGUID(REFGUID guid) = 0;
    virtual HRESULT SetSource(LPOLESTR source) = 0;
    virtual HRESULT SetDescription(LPOLESTR description) = 0;
    virtual HRESULT SetHelpFile(LPOLESTR helpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD helpContext) = 0;
};

// Answers whether the object's methods of an interface set error information when they fail.
struct ISupportErrorInfo : IUnknown {
    ZARNIK_COM_INTERFACE(ISupportErrorInfo, IUnknown, "{DF0B3D60-548F-101B-8E65-08002B2BD119}")

    virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;
};

inline constexpr IID IID_IErrorInfo = IErrorInfo::ComInterfaceId;
inline constexpr IID IID_ICreateErrorInfo = ICreateErrorInfo::ComInterfaceId;
inline constexpr IID IID_ISupportErrorInfo = ISupportErrorInfo::ComInterfaceId;

namespace com {

// A new, empty error object (one reference for the caller); query it for IErrorInfo to set it.
HRESULT CreateErrorInfo(ICreateErrorInfo** out);

// Replaces the calling thread's error object (null clears it). `reserved` must be 0.
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);

// Hands the calling thread's error object to the caller and clears it: S_OK with the object,
// S_FALSE and null when there is none.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** out);

// For a failing method: sets the thread's error object with the description, the source and
// the interface, and answers `hr`, so that `return com::ReportError(E_FAIL, "...");` reads well.
HRESULT ReportError(HRESULT hr, const char* description, const char* source = nullptr, REFIID iid = IID_NULL);

} // namespace com
