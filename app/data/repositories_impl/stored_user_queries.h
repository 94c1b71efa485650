#pragma once

#include "data/repositories_impl/base_repository.h"
#include "domain/models/sip_config_model.h"
#include "domain/models/user.h"

#include <memory>
#include <optional>

class Logger;
class UserDao;

// The user repository's queries of the stored user, on the user store.
class StoredUserQueries : public BaseRepository {
public:
    StoredUserQueries(std::shared_ptr<UserDao> userDao, std::shared_ptr<Logger> logger);

    // A failure is returned as the caught error itself, without the no-network mapping.
    Result<User> currentUser() const;
    Result<std::optional<QString>> getCurrentDomain() const;
    std::optional<SipConfigModel> getSIPConfig() const;
    bool getTrustDeviceInfo() const;

protected:
    std::shared_ptr<Logger> errorLogger() const override;

private:
    std::shared_ptr<UserDao> userDao_;
    std::shared_ptr<Logger> logger_;
};
