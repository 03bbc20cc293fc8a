/*
 * Serves the logon calls by looking up the context an id names in the process-wide AuthStore and
 * passing the work to it; an id that names none is reported as E_INVALIDARG. The Logon object
 * keeps no state, so one instance can act on a context that another logged on. Static
 * initialisation registers the class and installs the store's Scrub as the mask for error texts.
 */
#include "components/logon/logon.h"

#include "components/common/svn_error.h"
#include "components/common/svn_input.h"
#include "components/logon/auth_store.h"

namespace logon {

namespace {

class Logon final : public com::Object<com::DispatchImpl<IVexorLogon2>> {
public:
    HRESULT LogonDefaultUser(LONG id) override {
        std::shared_ptr<AuthContext> context = Find(id);
        if (!context)
            return Missing(id);
        context->LogonDefaultUser();
        return S_OK;
    }

    HRESULT ReleaseContext(LONG id) override {
        if (!AuthStore::Instance().Release(id))
            return Missing(id);
        return S_OK;
    }

    HRESULT LogonUser(LONG id, BSTR user, BSTR password) override {
        std::shared_ptr<AuthContext> context = Find(id);
        if (!context)
            return Missing(id);
        std::string name = com::StringFromBstr(user);
        // A NUL inside the name would cut it short wherever it is read as a C string, so it is
        // refused here.
        if (name.empty() || !components::IsValidUtf8(name) || name.find('\0') != std::string::npos)
            return Fail(E_INVALIDARG, "LogonUser: the user name must be a non-empty UTF-8 text");
        std::string secret = com::StringFromBstr(password);
        if (!components::IsValidUtf8(secret) || secret.find('\0') != std::string::npos) {
            Wipe(secret);
            return Fail(E_INVALIDARG, "LogonUser: the password must be UTF-8 text without NUL characters");
        }
        context->LogonUser(name, secret);
        // The context has made its own copy by now, so wiping this one does not disturb the logon.
        Wipe(secret);
        return S_OK;
    }

private:
    static std::shared_ptr<AuthContext> Find(LONG id) { return AuthStore::Instance().Find(id); }

    static HRESULT Fail(HRESULT hr, const std::string& text) {
        return com::ReportError(hr, text.c_str(), "Vexor.Logon", com::uuidof<IVexorLogon>());
    }
    static HRESULT Missing(LONG id) {
        return Fail(E_INVALIDARG, "Authentication context " + std::to_string(id) +
                                      " does not exist (it was released or never made)");
    }
};

com::ClassRegistration registration(CLSID_VexorLogon, "Vexor.Logon", com::CreateObject<Logon>);

// Errors of every component mask the passwords this store knows.
std::string ScrubKnownSecrets(std::string text) {
    return AuthStore::Instance().Scrub(std::move(text));
}

// The comma expression runs SetScrubber during static initialisation; the constant's value itself
// is not used.
const bool scrubberInstalled = (components::SetScrubber(&ScrubKnownSecrets), true);

} // namespace

} // namespace logon
