#include "components/vexor/client_auth.h"

#include <apr_strings.h>
#include <svn_hash.h>
#include <svn_user.h>

namespace vexor {

void AuthSource::Attach(std::shared_ptr<logon::AuthContext> context) {
    std::lock_guard lock(mutex_);
    context_ = std::move(context);
}

std::shared_ptr<logon::AuthContext> AuthSource::Attached() const {
    std::lock_guard lock(mutex_);
    return context_;
}

namespace {

svn_boolean_t ForbidInSection(const char* name, void* baton, apr_pool_t* pool) {
    auto* servers = static_cast<svn_config_t*>(baton);
    svn_config_set(servers, name, SVN_CONFIG_OPTION_STORE_PLAINTEXT_PASSWORDS, SVN_CONFIG_FALSE);
    return TRUE;
}

// The user a context logs on: its own, else the client's user name, else the login name.
const char* UserFor(const logon::AuthContext::Credentials& c, apr_hash_t* parameters, apr_pool_t* pool) {
    if (!c.user.empty())
        return apr_pstrdup(pool, c.user.c_str());
    if (const char* user =
            static_cast<const char*>(svn_hash_gets(parameters, SVN_AUTH_PARAM_DEFAULT_USERNAME)))
        return user;
    return svn_user_get_name(pool);
}

svn_error_t* FirstSimple(void** credentials, void** iterBaton, void* providerBaton, apr_hash_t* parameters,
                         const char* realm, apr_pool_t* pool) {
    *credentials = nullptr;
    *iterBaton = nullptr;
    std::shared_ptr<logon::AuthContext> context = static_cast<AuthSource*>(providerBaton)->Attached();
    if (!context)
        return SVN_NO_ERROR;
    logon::AuthContext::Credentials c = context->Get();
    if (c.loggedOn && !c.password.empty()) {
        auto* creds = static_cast<svn_auth_cred_simple_t*>(apr_pcalloc(pool, sizeof(svn_auth_cred_simple_t)));
        creds->username = UserFor(c, parameters, pool);
        creds->password = apr_pstrdup(pool, c.password.c_str());
        creds->may_save = FALSE; // the context's password never goes to disk
        *credentials = creds;
    }
    logon::Wipe(c.password);
    return SVN_NO_ERROR;
}

svn_error_t* FirstUsername(void** credentials, void** iterBaton, void* providerBaton, apr_hash_t* parameters,
                           const char* realm, apr_pool_t* pool) {
    *credentials = nullptr;
    *iterBaton = nullptr;
    std::shared_ptr<logon::AuthContext> context = static_cast<AuthSource*>(providerBaton)->Attached();
    if (!context)
        return SVN_NO_ERROR;
    logon::AuthContext::Credentials c = context->Get();
    logon::Wipe(c.password);
    if (c.loggedOn && !c.user.empty()) {
        auto* creds =
            static_cast<svn_auth_cred_username_t*>(apr_pcalloc(pool, sizeof(svn_auth_cred_username_t)));
        creds->username = apr_pstrdup(pool, c.user.c_str());
        creds->may_save = FALSE;
        *credentials = creds;
    }
    return SVN_NO_ERROR;
}

const svn_auth_provider_t kContextSimple = {SVN_AUTH_CRED_SIMPLE, FirstSimple, nullptr, nullptr};
const svn_auth_provider_t kContextUsername = {SVN_AUTH_CRED_USERNAME, FirstUsername, nullptr, nullptr};

// Asked before a password would be stored in plain text: never.
svn_error_t* RefusePlaintext(svn_boolean_t* mayStore, const char* realm, void* baton, apr_pool_t* pool) {
    *mayStore = FALSE;
    return SVN_NO_ERROR;
}

} // namespace

void ForbidPlaintextPasswords(apr_hash_t* config, apr_pool_t* pool) {
    if (config == nullptr)
        return;
    auto* servers = static_cast<svn_config_t*>(svn_hash_gets(config, SVN_CONFIG_CATEGORY_SERVERS));
    if (servers == nullptr)
        return;
    svn_config_set(servers, SVN_CONFIG_SECTION_GLOBAL, SVN_CONFIG_OPTION_STORE_PLAINTEXT_PASSWORDS,
                   SVN_CONFIG_FALSE);
    svn_config_set(servers, SVN_CONFIG_SECTION_GLOBAL, SVN_CONFIG_OPTION_STORE_SSL_CLIENT_CERT_PP_PLAINTEXT,
                   SVN_CONFIG_FALSE);
    svn_config_enumerate_sections2(servers, ForbidInSection, servers, pool);
}

svn_auth_baton_t* MakeAuthBaton(AuthSource* source, svn_config_t* config, apr_pool_t* pool) {
    apr_array_header_t* providers = apr_array_make(pool, 8, sizeof(svn_auth_provider_object_t*));
    auto add = [&](svn_auth_provider_object_t* p) {
        APR_ARRAY_PUSH(providers, svn_auth_provider_object_t*) = p;
    };
    auto own = [&](const svn_auth_provider_t* vtable) {
        auto* p =
            static_cast<svn_auth_provider_object_t*>(apr_pcalloc(pool, sizeof(svn_auth_provider_object_t)));
        p->vtable = vtable;
        p->provider_baton = source;
        return p;
    };
    svn_auth_provider_object_t* p = nullptr;
    add(own(&kContextSimple));
    // The encrypted stores the user's configuration names (gpg-agent, GNOME Keyring, KWallet),
    // in its order and before the plain cache, as svn has them. A store whose library cannot be
    // loaded is left out; an unknown name leaves them all out, and the plain cache still serves.
    apr_array_header_t* stores = nullptr;
    if (svn_error_t* err = svn_auth_get_platform_specific_client_providers(&stores, config, pool)) {
        svn_error_clear(err);
        stores = nullptr;
    }
    for (int i = 0; stores != nullptr && i < stores->nelts; ++i)
        add(APR_ARRAY_IDX(stores, i, svn_auth_provider_object_t*));
    svn_auth_get_simple_provider2(&p, RefusePlaintext, nullptr, pool);
    add(p);
    add(own(&kContextUsername));
    svn_auth_get_username_provider(&p, pool);
    add(p);
    svn_auth_get_ssl_server_trust_file_provider(&p, pool);
    add(p);
    svn_auth_get_ssl_client_cert_file_provider(&p, pool);
    add(p);
    svn_auth_get_ssl_client_cert_pw_file_provider2(&p, RefusePlaintext, nullptr, pool);
    add(p);

    svn_auth_baton_t* baton = nullptr;
    svn_auth_open(&baton, providers, pool);
    svn_auth_set_parameter(baton, SVN_AUTH_PARAM_NON_INTERACTIVE, "");
    svn_auth_set_parameter(baton, SVN_AUTH_PARAM_STORE_PLAINTEXT_PASSWORDS, SVN_CONFIG_FALSE);
    // The stores are read, never written: no password goes to any of them from here.
    svn_auth_set_parameter(baton, SVN_AUTH_PARAM_DONT_STORE_PASSWORDS, "");
    return baton;
}

} // namespace vexor
