#pragma once

#include "data/api/base_api.h"
#include "data/repositories_impl/base_repository.h"
#include "data/repositories_impl/stored_user_queries.h"
#include "domain/repository/user_repository.h"

#include <functional>
#include <memory>
#include <optional>

class AccessManager;
class AccountRecords;
class BaseDAO;
class BillingRepository;
class CallRepository;
class ConfigurationDao;
class FaxRepository;
class FCMManager;
class Logger;
class MercureRTManager;
class MessageRepository;
class NetworkStatusHandler;
class SecureStore;
class SipCallManager;
class TokenDao;
class UserAPI;
class UserDao;

// The signed-in user's repository on the user API, the token and user
// stores, and the neighbours that follow the signed-in user: SIP, the
// real-time subscription, the push token, the access flags, the cached
// lists of the call and message sides and the account's other records.
//
// A sign-in that waits for the second factor is held in memory (token, user,
// SIP account, real-time configuration) and written to the stores only when
// the code passes, so an unfinished sign-in never survives the process.
// Sign-out removes the credentials first and runs every step even when one
// of them fails; once the token is gone the user is signed out, and what a
// failed step left on this computer is removed before the next sign-in (no
// one signs in while it cannot be) and at the next start.
class UserRepositoryLSImpl : public UserRepository, public BaseRepository {
public:
    // Looked up at each use: the call manager is itself built from this
    // repository, and the access manager reads the stored user through it.
    using SipCallManagerLookup = std::function<std::shared_ptr<SipCallManager>()>;
    using AccessManagerLookup = std::function<std::shared_ptr<AccessManager>()>;

    struct Neighbours {
        // Absent ones are skipped (a build without that side).
        std::shared_ptr<FCMManager> fcmManager;
        std::shared_ptr<MessageRepository> messageRepository;
        std::shared_ptr<CallRepository> callRepository;
        // What the fax and billing sides keep of the account.
        std::shared_ptr<FaxRepository> faxRepository;
        std::shared_ptr<BillingRepository> billingRepository;
        std::shared_ptr<NetworkStatusHandler> networkStatus;
        std::shared_ptr<MercureRTManager> realTime;
        std::shared_ptr<ConfigurationDao> configurationDao;
        // The cache database whose account lists sign-out and domain change empty.
        std::shared_ptr<BaseDAO> cacheDatabase;
        // The rest this computer keeps of the account (numbers, downloads):
        // a domain change forgets the domain's, a sign-out all of it.
        std::shared_ptr<AccountRecords> accountRecords;
        // Empty: the registry's. Null where this build has none: those steps are skipped.
        SipCallManagerLookup sipCallManager;
        AccessManagerLookup accessManager;
        // Empty: this installation's identity.
        BaseApi::DeviceIdentityReader deviceIdentity;
        // Null: the process's secure store.
        SecureStore* secureStore = nullptr;
    };

    UserRepositoryLSImpl(std::shared_ptr<UserAPI> userApi, std::shared_ptr<TokenDao> tokenDao,
                         std::shared_ptr<UserDao> userDao, std::shared_ptr<Logger> logger, Neighbours neighbours);

    void login(const QString& username, const QString& password, Done<LoginModel> done) override;
    void twoFactorCheckCode(const QString& code, bool trustDevice, Done<LoginModel> done) override;
    void addTwoFactorTrustedDevice(Done<bool> done) override;
    bool unTrustDevice() override;
    std::optional<QVariantMap> getTwoFactorLoginInfo() override;
    bool getTrustDeviceInfo() override;

    void refreshTokenInfo(Done<std::optional<Token>> done) override;
    void refreshSecurityToken(Answer answer) override;
    Result<std::optional<LoginModel>> currentStoredToken() override;

    Result<User> currentUser() override;
    Result<std::optional<QString>> getCurrentDomain() override;
    std::optional<SipConfigModel> getSIPConfig() override;

    void changeDomain(const Domain& domain, Done<bool> done) override;
    void logOut(Done<bool> done, bool normalBehavior = true) override;
    bool finishSignOut() override;

    void resetPasswordRequest(const QString& email, Done<bool> done) override;
    void registerBiometricAuth(const QString& biometricId, Done<bool> done) override;
    void passwordCheck(const QString& password, Answer answer) override;
    void enableFCMNotification(Answer answer) override;
    void disableFCMNotification(Answer answer) override;

    // True while a sign-in waits for its second factor in memory.
    bool hasPendingSignIn() const { return pendingSignIn_.has_value(); }

protected:
    std::shared_ptr<Logger> errorLogger() const override;

private:
    using Step = std::function<void()>;
    using Fail = std::function<void(const AppError&)>;

    DeviceIdentity deviceIdentity() const;
    std::shared_ptr<SipCallManager> sipCallManager() const;
    std::shared_ptr<AccessManager> accessManager() const;
    SecureStore& secureStore() const;

    // The cached full user, or the one fetched now (and cached).
    void withFullUser(std::function<void(const std::optional<User>&)> next, Fail fail);
    // Stores the user, domain, SIP account and real-time configuration of a
    // sign-in or second-factor answer.
    void storeSignInUser(const LoginModel& answer, Step next, Fail fail);
    // Forgets what the computer still keeps of a session that ended without a
    // sign-out, unless `user` is the same person in the same domain.
    void forgetEarlierSession(const User& user);
    // Stores the roles, domain, SIP account and real-time configuration of a
    // domain answer; `domainFirst` orders the domain before the SIP account.
    void storeDomainUser(const LoginModel& answer, bool domainFirst, Step next, Fail fail);
    void saveTokenAndFlags(const LoginModel& answer);
    // Removes the device's push token on the service, then runs `next`.
    void unRegisterPushToken(Step next);
    // Forgets what the call, message, fax and billing sides keep of the
    // account; a failure is logged and added to `failures` when given.
    void cleanSideCaches(QList<AppError>* failures);
    // Sets or clears the mark of an unfinished sign-out for the next start;
    // false (logged) when it could not be written.
    bool markSignOutUnfinished(bool unfinished);
    // Whether a sign-out left something to remove: marked for the next
    // start, or known to this run.
    bool signOutPending() const;
    // Removes what an unfinished sign-out left; true when all of it went.
    bool purgeSignOut();

    std::shared_ptr<UserAPI> userApi_;
    std::shared_ptr<TokenDao> tokenDao_;
    std::shared_ptr<UserDao> userDao_;
    std::shared_ptr<Logger> logger_;
    Neighbours neighbours_;
    StoredUserQueries queries_;

    // The user of "/api/users/me", from its first fetch to sign-out.
    std::optional<User> fullUser_;
    // The answer of a sign-in that waits for its second factor.
    std::optional<LoginModel> pendingSignIn_;
    // A sign-out of this run left something: it goes before the next
    // sign-in, also when the mark could not be written.
    bool purgePending_ = false;
};
