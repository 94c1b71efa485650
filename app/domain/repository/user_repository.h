#pragma once

#include "domain/models/sip_config_model.h"
#include "domain/models/user.h"
#include "domain/result.h"

#include <QString>

#include <optional>

// The signed-in user's repository. These are its queries of the stored
// user; StoredUserQueries implements them on the user store.
class UserRepository {
public:
    virtual ~UserRepository() = default;

    // The stored user; the error "No User" when none is stored.
    virtual Result<User> currentUser() = 0;
    // The current domain uuid, which may be absent.
    virtual Result<std::optional<QString>> getCurrentDomain() = 0;
    // Absent when none is stored or it cannot be read.
    virtual std::optional<SipConfigModel> getSIPConfig() = 0;
    // False when never written or unreadable.
    virtual bool getTrustDeviceInfo() = 0;
};
