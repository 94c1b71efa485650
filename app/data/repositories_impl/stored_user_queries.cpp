#include "data/repositories_impl/stored_user_queries.h"

#include "data/dao/user_dao.h"

StoredUserQueries::StoredUserQueries(std::shared_ptr<UserDao> userDao, std::shared_ptr<Logger> logger)
    : userDao_(std::move(userDao)), logger_(std::move(logger))
{
}

std::shared_ptr<Logger> StoredUserQueries::errorLogger() const
{
    return logger_ ? logger_ : BaseRepository::errorLogger();
}

Result<User> StoredUserQueries::currentUser() const
{
    try {
        const std::optional<User> user = userDao_->getUser();
        if (!user) return Result<User>::error(QStringLiteral("No User"));
        return Result<User>::success(*user);
    } catch (...) {
        const AppError error = AppError::current();
        logException(error);
        return Result<User>::error(error);
    }
}

Result<std::optional<QString>> StoredUserQueries::getCurrentDomain() const
{
    return guard<std::optional<QString>>([this] { return userDao_->getCurrentDomain(); });
}

std::optional<SipConfigModel> StoredUserQueries::getSIPConfig() const
{
    try {
        return userDao_->getSipConfig();
    } catch (...) {
        logException(AppError::current());
        return std::nullopt;
    }
}

bool StoredUserQueries::getTrustDeviceInfo() const
{
    try {
        return userDao_->getTrustInDevice();
    } catch (...) {
        logException(AppError::current());
        return false;
    }
}
