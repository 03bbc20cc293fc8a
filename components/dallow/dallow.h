// The call contract of Dallow, the repository component.
//
// May use: platform components/common
#pragma once

#include "platform/com/com.h"

inline constexpr CLSID CLSID_DallowAdmin = com::GuidFromText("{34A234CF-3B9F-4FC0-8338-A613006CC31C}");

struct IDallowAdmin : IDispatch {
    ZARNIK_COM_INTERFACE(IDallowAdmin, IDispatch, "{BADEDDAB-54EE-43C6-B8F7-F2CFB8111164}")
    // Creates a repository at an absolute local path (a missing or empty folder) with the file
    // system type "fsfs" (an empty type means "fsfs" too). A failure leaves an error object whose
    // description is Subversion's reason, and carries its code as IVexorClient's methods do.
    virtual HRESULT CreateRepository(BSTR path, BSTR fsType) = 0;
};

ZARNIK_COM_SMARTPTR_TYPEDEF(IDallowAdmin);
