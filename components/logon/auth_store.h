// The process-wide store of authentication contexts, shared by the logon component (which
// logs users on to them) and the client (which attaches them).
#pragma once

#include "platform/win/types.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace logon {

class AuthContext {
public:
    explicit AuthContext(LONG id) : id_(id) {}
    ~AuthContext();
    AuthContext(const AuthContext&) = delete;
    AuthContext& operator=(const AuthContext&) = delete;

    LONG id() const noexcept { return id_; }

    // The default user: the client's user name, else the login name; no password of its own.
    void LogonDefaultUser();
    void LogonUser(const std::string& user, const std::string& password);
    // Forgets the credentials (the password's memory is wiped); nothing is given from now on.
    void Release();
    bool Released() const;
    // Counts every change of the credentials, so that a client can drop what it remembers.
    unsigned Generation() const;

    struct Credentials {
        bool loggedOn = false;
        std::string user;     // empty: the default user
        std::string password; // empty: none of its own
    };
    Credentials Get() const;

private:
    const LONG id_;
    mutable std::mutex mutex_;
    bool loggedOn_ = false;
    bool released_ = false;
    unsigned generation_ = 0;
    std::string user_;
    std::string password_;
};

class AuthStore {
public:
    static AuthStore& Instance();

    // A new context with an id never used before in the process.
    std::shared_ptr<AuthContext> Create();
    // The live context of an id; null for 0, an unknown or a released id.
    std::shared_ptr<AuthContext> Find(LONG id) const;
    // False when the id names no live context.
    bool Release(LONG id);

    // The text with every password of a live context replaced by "***".
    std::string Scrub(std::string text) const;

private:
    AuthStore() = default;
    mutable std::mutex mutex_;
    std::map<LONG, std::shared_ptr<AuthContext>> contexts_;
    LONG lastId_ = 0;
};

// Overwrites the characters of a secret before it is let go.
void Wipe(std::string& secret) noexcept;

} // namespace logon
