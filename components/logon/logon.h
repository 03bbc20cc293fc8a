// The call contract of the logon component: authentication contexts by id, which
// IVexorClient::AttachAuthContext attaches to clients.
//
// A context is made by AttachAuthContext(0) and lives until ReleaseContext. The default user
// of a logged-on context is the user name the client was given (option 2), else the login
// name; the password comes from what the svn client keeps: the encrypted stores its
// configuration names (gpg-agent, GNOME Keyring, KWallet) and its plain cache, read and never
// written. A context may also carry a user and password of its own (LogonUser).
// No password is ever written to a log, an error text or the disk.
//
// May use: platform components/common
#pragma once

#include "platform/com/com.h"

inline constexpr CLSID CLSID_VexorLogon = com::GuidFromText("{BFB6A0BC-EA30-489D-B16E-CEA83C966C5A}");

struct IVexorLogon : IDispatch {
    ZARNIK_COM_INTERFACE(IVexorLogon, IDispatch, "{4F4C6266-6A93-41D3-81F5-C1CCEF4017D3}")
    // Logs the default user on to the context. E_INVALIDARG for an id that names no context.
    virtual HRESULT LogonDefaultUser(LONG id) = 0;
    // Forgets the context and whatever credentials it holds; clients that attached it get no
    // credentials from it any more, and it cannot be attached again.
    virtual HRESULT ReleaseContext(LONG id) = 0;
};

// Our own addition, for programs (and tests) that know the credentials to use.
struct IVexorLogon2 : IVexorLogon {
    ZARNIK_COM_INTERFACE(IVexorLogon2, IVexorLogon, "{F8CFB4F5-71E2-4E74-80D8-0C48F51203E2}")
    // Logs a user with a password on to the context; a client attached to it offers them to
    // the server first.
    virtual HRESULT LogonUser(LONG id, BSTR user, BSTR password) = 0;
};

ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorLogon);
ZARNIK_COM_SMARTPTR_TYPEDEF(IVexorLogon2);
