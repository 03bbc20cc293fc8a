// The client's authentication: libsvn's own providers (passwords in the encrypted stores the
// user's configuration names and in the plain cache, user names, server certificates accepted
// before) behind a provider that offers the attached authentication context's credentials
// first. Nothing ever prompts, no server certificate is accepted without a stored answer, and no
// password is stored anywhere.
#pragma once

#include "components/logon/auth_store.h"

#include <svn_auth.h>
#include <svn_config.h>

#include <memory>
#include <mutex>
#include <string>

namespace vexor {

// What the client's credential provider reads: the attached context.
class AuthSource {
public:
    void Attach(std::shared_ptr<logon::AuthContext> context);
    std::shared_ptr<logon::AuthContext> Attached() const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<logon::AuthContext> context_;
};

// Turns plain-text password storage off in every section of the "servers" configuration
// (what the repository-access layer hands to the providers).
void ForbidPlaintextPasswords(apr_hash_t* config, apr_pool_t* pool);

// The auth baton of a client, allocated in `pool` (which must outlive it). config is the
// "config" category of the user's configuration (null: libsvn's defaults).
svn_auth_baton_t* MakeAuthBaton(AuthSource* source, svn_config_t* config, apr_pool_t* pool);

} // namespace vexor
