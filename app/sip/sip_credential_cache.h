#pragma once

#include <QString>

#include <memory>
#include <optional>

class Preferences;
class SecureStore;

// The SIP account the call manager keeps for a fast registration: written by
// every full registration, read back when a fast one finds its copy in
// memory incomplete. The password lives in the secure store, the rest in the
// preference store. No operation throws: a failing store ends the step.
class SipCredentialCache {
public:
    static const QString kExtensionKey;  // "sip_cached_extension"
    static const QString kDomainKey;     // "sip_cached_fs_domain"
    static const QString kServerKey;     // "sip_cached_fs_server"
    // The password's key is SecureStore::kSipCachedPassword.

    struct Values {
        std::optional<QString> extension;
        std::optional<QString> password;
        std::optional<QString> domain;
        // The PBX domain and ":5060"; only ever tested for presence.
        std::optional<QString> server;

        bool complete() const { return extension && password && domain && server; }
    };

    // Null arguments: the process's secure store and the platform's
    // preference store, looked up at each use.
    explicit SipCredentialCache(SecureStore* store = nullptr, std::shared_ptr<Preferences> preferences = nullptr);

    // Writes the four values, in the order extension, password, domain,
    // server, and only when all four are present.
    void save(const Values& values) const;
    // Reads each value that `values` lacks from its key.
    void loadMissing(Values& values) const;
    // Removes the four stored values.
    void clear() const;

private:
    SecureStore& store() const;
    Preferences* prefs() const;

    SecureStore* store_;
    std::shared_ptr<Preferences> preferences_;
};
