/*
 * Keeps the credentials that clients log on with, as contexts filed by id in one process-wide map.
 * Each context has its own mutex and a generation counter that moves on with every logon or
 * release, so a reader can tell that what it took from Get is out of date. Find and Scrub lock the
 * store and then a context, and context methods never lock the store, so the order stays the same.
 * Release takes a context out of the map before ending it, and whoever still holds its pointer
 * gets empty credentials.
 */
#include "components/logon/auth_store.h"

#include <cstring>

namespace logon {

void Wipe(std::string& secret) noexcept {
    // Clearing alone would leave the characters in the buffer, and a plain memset before it could
    // be optimised away.
    if (!secret.empty())
        explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

AuthContext::~AuthContext() {
    Wipe(password_);
}

void AuthContext::LogonDefaultUser() {
    std::lock_guard lock(mutex_);
    if (released_)
        return;
    loggedOn_ = true;
    user_.clear();
    Wipe(password_);
    ++generation_;
}

void AuthContext::LogonUser(const std::string& user, const std::string& password) {
    std::lock_guard lock(mutex_);
    if (released_)
        return;
    loggedOn_ = true;
    user_ = user;
    Wipe(password_);
    password_ = password;
    ++generation_;
}

void AuthContext::Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    loggedOn_ = false;
    user_.clear();
    Wipe(password_);
    ++generation_;
}

unsigned AuthContext::Generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

bool AuthContext::Released() const {
    std::lock_guard lock(mutex_);
    return released_;
}

AuthContext::Credentials AuthContext::Get() const {
    std::lock_guard lock(mutex_);
    Credentials c;
    if (released_)
        return c;
    c.loggedOn = loggedOn_;
    c.user = user_;
    c.password = password_;
    return c;
}

AuthStore& AuthStore::Instance() {
    // The store is never deleted, so code that runs while static objects are destroyed can still
    // use it.
    static AuthStore* store = new AuthStore;
    return *store;
}

std::shared_ptr<AuthContext> AuthStore::Create() {
    std::lock_guard lock(mutex_);
    LONG id = ++lastId_;
    auto context = std::make_shared<AuthContext>(id);
    contexts_.emplace(id, context);
    return context;
}

std::shared_ptr<AuthContext> AuthStore::Find(LONG id) const {
    std::lock_guard lock(mutex_);
    auto it = contexts_.find(id);
    if (it == contexts_.end() || it->second->Released())
        return nullptr;
    return it->second;
}

bool AuthStore::Release(LONG id) {
    std::shared_ptr<AuthContext> context;
    {
        std::lock_guard lock(mutex_);
        auto it = contexts_.find(id);
        if (it == contexts_.end())
            return false;
        context = std::move(it->second);
        contexts_.erase(it);
    }
    context->Release();
    return true;
}

std::string AuthStore::Scrub(std::string text) const {
    std::lock_guard lock(mutex_);
    for (const auto& [id, context] : contexts_) {
        AuthContext::Credentials c = context->Get();
        // Very short passwords would mask ordinary letters everywhere; libsvn never puts a
        // password into its messages anyway, this is only the last guard.
        if (c.password.size() >= 4) {
            // The search resumes after the three mask characters, so the mask itself is not
            // searched: with the password "abcd", "key abcd!" matches at 4, becomes "key ***!" and
            // goes on from 7.
            for (std::size_t at = text.find(c.password); at != std::string::npos;
                 at = text.find(c.password, at + 3))
                text.replace(at, c.password.size(), "***");
        }
        Wipe(c.password);
    }
    return text;
}

} // namespace logon
