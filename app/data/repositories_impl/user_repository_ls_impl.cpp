#include "data/repositories_impl/user_repository_ls_impl.h"

#include "domain/exceptions/unfinished_sign_out.h"

#include "access/access_manager.h"
#include "data/dao/account_records.h"
#include "data/api/user_api.h"
#include "data/dao/base_dao.h"
#include "data/dao/token_dao.h"
#include "data/dao/user_dao.h"
#include "data/mercure_rt/mercure_rt_manager.h"
#include "data/network/device_identity_reader.h"
#include "data/network/network_status_handler.h"
#include "data/secure/secure_store.h"
#include "di/injector.h"
#include "domain/repository/billing_repository.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/fax_repository.h"
#include "domain/repository/message_repository.h"
#include "fcm/fcm_manager.h"
#include "res/strings/custom_localizations_delegate.h"
#include "sip/sip_call_manager.h"

#include <algorithm>
#include <stdexcept>

namespace {

const QString kNoCookie = QStringLiteral("N/D");

} // namespace

UserRepositoryLSImpl::UserRepositoryLSImpl(std::shared_ptr<UserAPI> userApi, std::shared_ptr<TokenDao> tokenDao,
                                           std::shared_ptr<UserDao> userDao, std::shared_ptr<Logger> logger,
                                           Neighbours neighbours)
    : userApi_(std::move(userApi)),
      tokenDao_(std::move(tokenDao)),
      userDao_(std::move(userDao)),
      logger_(std::move(logger)),
      neighbours_(std::move(neighbours)),
      queries_(userDao_, logger_)
{
    if (!neighbours_.sipCallManager) neighbours_.sipCallManager = &Injector::currentOptional<SipCallManager>;
    if (!neighbours_.accessManager) neighbours_.accessManager = &Injector::currentOptional<AccessManager>;
    if (!neighbours_.deviceIdentity) neighbours_.deviceIdentity = &readDeviceIdentity;
}

std::shared_ptr<Logger> UserRepositoryLSImpl::errorLogger() const
{
    return logger_ ? logger_ : BaseRepository::errorLogger();
}

DeviceIdentity UserRepositoryLSImpl::deviceIdentity() const
{
    const std::optional<DeviceIdentity> identity = neighbours_.deviceIdentity();
    if (!identity) throw std::runtime_error("the device identity cannot be read");
    return *identity;
}

std::shared_ptr<SipCallManager> UserRepositoryLSImpl::sipCallManager() const
{
    return neighbours_.sipCallManager();
}

std::shared_ptr<AccessManager> UserRepositoryLSImpl::accessManager() const
{
    return neighbours_.accessManager();
}

SecureStore& UserRepositoryLSImpl::secureStore() const
{
    return neighbours_.secureStore ? *neighbours_.secureStore : SecureStore::instance();
}

// --- Storing the answers --------------------------------------------------------------

void UserRepositoryLSImpl::withFullUser(std::function<void(const std::optional<User>&)> next, Fail fail)
{
    if (fullUser_) {
        next(fullUser_);
        return;
    }
    userApi_->getUser(
        [this, next, fail](User user) {
            try {
                fullUser_ = std::move(user);
                next(fullUser_);
            } catch (...) {
                fail(AppError::current());
            }
        },
        fail);
}

void UserRepositoryLSImpl::storeSignInUser(const LoginModel& answer, Step next, Fail fail)
{
    auto storeRealTime = [this, answer, next] {
        if (answer.realTimeConfiguration) userDao_->saveRealTimeConfiguration(*answer.realTimeConfiguration);
        next();
    };
    if (!answer.user) {
        storeRealTime();
        return;
    }
    withFullUser(
        [this, answer, storeRealTime, fail](const std::optional<User>& full) {
            try {
                User user = *answer.user;
                if (full) {
                    user.name = full->name;
                    user.lastName = full->lastName;
                    user.email = full->email;
                    user.domainsUsers = full->domainsUsers;
                    // The sign-in form never carries it; the security settings read it here.
                    user.isGoogleAuthenticatorEnabled = full->isGoogleAuthenticatorEnabled;
                }
                forgetEarlierSession(user);
                userDao_->saveUser(user);
                if (!user.domain) throw std::runtime_error("the signed-in user has no domain");
                userDao_->saveCurrentDomain(*user.domain);
                if (user.sipConfig) userDao_->saveSipConfig(*user.sipConfig);
                storeRealTime();
            } catch (...) {
                fail(AppError::current());
            }
        },
        fail);
}

void UserRepositoryLSImpl::forgetEarlierSession(const User& user)
{
    // A session may end without a sign-out (its token refused at start-up):
    // its user is still stored, and so are its records. They are kept only
    // for the same person in the same domain.
    std::optional<User> earlier;
    std::optional<QString> earlierDomain;
    bool known = true;
    try {
        earlier = userDao_->getUser();
        earlierDomain = userDao_->getCurrentDomain();
    } catch (...) {
        logException(AppError::current());
        known = false;
    }
    const auto sameText = [](const std::optional<QString>& a, const std::optional<QString>& b) {
        return a && b && !a->isEmpty() && a->compare(*b, Qt::CaseInsensitive) == 0;
    };
    const bool samePerson = known && earlier &&
        (!earlier->id.isEmpty() && !user.id.isEmpty() ? earlier->id == user.id : sameText(earlier->email, user.email));
    const bool sameDomain = samePerson && earlierDomain && user.domain && *earlierDomain == *user.domain;
    if (sameDomain) return;
    // Neither failure stops the sign-in: both are logged.
    try {
        if (neighbours_.cacheDatabase) neighbours_.cacheDatabase->clearAccountLists();
    } catch (...) {
        logException(AppError::current());
    }
    try {
        if (!neighbours_.accountRecords) return;
        if (samePerson) neighbours_.accountRecords->forgetDomain();
        else neighbours_.accountRecords->forgetAccount();
    } catch (...) {
        logException(AppError::current());
    }
}

void UserRepositoryLSImpl::storeDomainUser(const LoginModel& answer, bool domainFirst, Step next, Fail fail)
{
    auto storeRealTime = [this, answer, next] {
        if (answer.realTimeConfiguration) userDao_->saveRealTimeConfiguration(*answer.realTimeConfiguration);
        next();
    };
    if (!answer.user) {
        storeRealTime();
        return;
    }
    withFullUser(
        [this, answer, domainFirst, storeRealTime, fail](const std::optional<User>& full) {
            try {
                if (full) {
                    fullUser_->roles = answer.user->roles;
                    userDao_->saveUser(*fullUser_);
                }
                auto saveDomain = [&] {
                    if (answer.user->domain) userDao_->saveCurrentDomain(*answer.user->domain);
                };
                auto saveSip = [&] {
                    if (answer.user->sipConfig) userDao_->saveSipConfig(*answer.user->sipConfig);
                };
                if (domainFirst) {
                    saveDomain();
                    saveSip();
                } else {
                    saveSip();
                    saveDomain();
                }
                storeRealTime();
            } catch (...) {
                fail(AppError::current());
            }
        },
        fail);
}

void UserRepositoryLSImpl::saveTokenAndFlags(const LoginModel& answer)
{
    tokenDao_->saveNewToken(answer.token);
    tokenDao_->saveTwoFactorEnabled(answer.twoFaEnabled);
    tokenDao_->saveAuthCompleted(answer.authCompleted);
}

// --- Sign-in ------------------------------------------------------------------------------

void UserRepositoryLSImpl::login(const QString& username, const QString& password, Done<LoginModel> done)
{
    auto fail = [this, done](const AppError& error) { done(failure<LoginModel>(error)); };
    try {
        // What an unfinished sign-out left goes before anyone signs in; while
        // it cannot, no one does.
        if (signOutPending() && !purgeSignOut()) {
            done(Result<LoginModel>::error(CustomLocalizationsDelegate::stringsBase->signInLeftoversRemain()));
            return;
        }
        // A new sign-in never reuses what an earlier one fetched or held.
        fullUser_.reset();
        pendingSignIn_.reset();
        const DeviceIdentity device = deviceIdentity();
        userApi_->authentication(
            username, password, device.deviceId, device.userAgent,
            [this, done, fail](LoginModel answer) {
                try {
                    const QString cookie = answer.getExtraInfoForTwoFactor().value_or(kNoCookie);
                    if (answer.twoFaEnabled && !answer.authCompleted) {
                        // Waits for the code: nothing of this sign-in is written
                        // yet, and no earlier sign-in may resume in its place.
                        tokenDao_->removeSavedToken();
                        tokenDao_->saveTwoFactorEnabled(answer.twoFaEnabled);
                        tokenDao_->saveAuthCompleted(answer.authCompleted);
                        tokenDao_->saveCookeInfoForTwoFactorAuth(cookie);
                        pendingSignIn_ = answer;
                        done(Result<LoginModel>::success(answer));
                        return;
                    }
                    saveTokenAndFlags(answer);
                    tokenDao_->saveCookeInfoForTwoFactorAuth(cookie);
                    storeSignInUser(
                        answer,
                        [this, answer, done, fail] {
                            try {
                                if (answer.twoFaEnabled && answer.authCompleted) userDao_->markAsLogin();
                                done(Result<LoginModel>::success(answer));
                            } catch (...) {
                                fail(AppError::current());
                            }
                        },
                        fail);
                } catch (...) {
                    fail(AppError::current());
                }
            },
            fail);
    } catch (...) {
        fail(AppError::current());
    }
}

void UserRepositoryLSImpl::twoFactorCheckCode(const QString& code, bool trustDevice, Done<LoginModel> done)
{
    auto fail = [this, done](const AppError& error) { done(failure<LoginModel>(error)); };
    try {
        const QString cookie = tokenDao_->getCookeInfoForTwoFactorAuth().value_or(QString());
        const DeviceIdentity device = deviceIdentity();
        const QString signInToken = pendingSignIn_ ? pendingSignIn_->token.token : QString();
        userApi_->twoFactorCheckCode(
            code, cookie, signInToken, device.deviceId, device.userAgent,
            [this, trustDevice, done, fail](LoginModel answer) {
                try {
                    // The code passed: what the sign-in held is written now.
                    LoginModel toStore = answer;
                    if (const std::optional<LoginModel> held = std::exchange(pendingSignIn_, std::nullopt)) {
                        if (!toStore.user) toStore.user = held->user;
                        if (!toStore.realTimeConfiguration) toStore.realTimeConfiguration = held->realTimeConfiguration;
                    }
                    saveTokenAndFlags(answer);
                    storeSignInUser(
                        toStore,
                        [this, answer, trustDevice, done, fail] {
                            try {
                                userDao_->markAsLogin();
                                if (!trustDevice) {
                                    unTrustDevice();
                                    done(Result<LoginModel>::success(answer));
                                    return;
                                }
                                addTwoFactorTrustedDevice(
                                    [answer, done](const Result<bool>&) { done(Result<LoginModel>::success(answer)); });
                            } catch (...) {
                                fail(AppError::current());
                            }
                        },
                        fail);
                } catch (...) {
                    fail(AppError::current());
                }
            },
            fail);
    } catch (...) {
        fail(AppError::current());
    }
}

void UserRepositoryLSImpl::addTwoFactorTrustedDevice(Done<bool> done)
{
    auto fail = [this, done](const AppError& error) {
        try {
            userDao_->saveTrustInDevice(false);
        } catch (...) {
            logException(AppError::current());
        }
        done(failure<bool>(error));
    };
    try {
        const DeviceIdentity device = deviceIdentity();
        userApi_->addTwoFactorTrustedDevice(
            device.deviceId, device.userAgent,
            [this, done, fail](bool answer) {
                try {
                    userDao_->saveTrustInDevice(true);
                    done(Result<bool>::success(answer));
                } catch (...) {
                    fail(AppError::current());
                }
            },
            fail);
    } catch (...) {
        fail(AppError::current());
    }
}

bool UserRepositoryLSImpl::unTrustDevice()
{
    try {
        userDao_->saveTrustInDevice(false);
        return true;
    } catch (...) {
        logException(AppError::current());
        return false;
    }
}

std::optional<QVariantMap> UserRepositoryLSImpl::getTwoFactorLoginInfo()
{
    try {
        const std::optional<User> user = userDao_->getUser();
        return QVariantMap{{QStringLiteral("twoFactorEnable"), user ? user->isGoogleAuthenticatorEnabled : false}};
    } catch (...) {
        logException(AppError::current());
        return std::nullopt;
    }
}

bool UserRepositoryLSImpl::getTrustDeviceInfo()
{
    return queries_.getTrustDeviceInfo();
}

// --- Start-up -----------------------------------------------------------------------------

void UserRepositoryLSImpl::refreshTokenInfo(Done<std::optional<Token>> done)
{
    using R = std::optional<Token>;
    auto fail = [this, done](const AppError& error) { done(failure<R>(error)); };
    auto refresh = [this, done, fail] {
        try {
            if (neighbours_.networkStatus && !neighbours_.networkStatus->isOnline()) {
                done(Result<R>::success(tokenDao_->getSavedToken()));
                return;
            }
            std::optional<QString> domain;
            try {
                domain = userDao_->getCurrentDomain();
            } catch (...) {
                logException(AppError::current());
            }
            if (!domain) {
                done(Result<R>::success(std::nullopt));
                return;
            }
            userApi_->changeDomain(
                *domain,
                [this, done, fail, asked = *domain](LoginModel answer) {
                    try {
                        // A domain change made while this was asked stands:
                        // the answer for the domain left is not stored.
                        if (userDao_->getCurrentDomain() != asked) {
                            fail(AppError::of(std::runtime_error("the domain changed while its session was checked")));
                            return;
                        }
                        tokenDao_->saveNewToken(answer.token);
                        storeDomainUser(
                            answer, false,
                            [this, answer, done, fail] {
                                try {
                                    if (const auto access = accessManager()) access->determinateAppAccess();
                                    if (const auto sip = sipCallManager()) {
                                        std::weak_ptr<SipCallManager> weak = sip;
                                        sip->isRegistered([weak](bool registered) {
                                            if (registered) return;
                                            if (const auto manager = weak.lock()) manager->registerAccount();
                                        });
                                    }
                                    done(Result<R>::success(answer.token));
                                } catch (...) {
                                    fail(AppError::current());
                                }
                            },
                            fail);
                    } catch (...) {
                        fail(AppError::current());
                    }
                },
                fail);
        } catch (...) {
            fail(AppError::current());
        }
    };
    try {
        if (neighbours_.networkStatus) neighbours_.networkStatus->initConnectivity(refresh);
        else refresh();
    } catch (...) {
        fail(AppError::current());
    }
}

void UserRepositoryLSImpl::refreshSecurityToken(Answer answer)
{
    auto fail = [this, answer](const AppError& error) {
        logException(error);
        answer(false);
    };
    auto refresh = [this, answer, fail] {
        try {
            if (neighbours_.networkStatus && !neighbours_.networkStatus->isOnline()) {
                answer(true);
                return;
            }
            const DeviceIdentity device = deviceIdentity();
            userApi_->basicRefreshToken(device.deviceId, device.userAgent, answer, fail);
        } catch (...) {
            fail(AppError::current());
        }
    };
    try {
        if (neighbours_.networkStatus) neighbours_.networkStatus->initConnectivity(refresh);
        else refresh();
    } catch (...) {
        fail(AppError::current());
    }
}

Result<std::optional<LoginModel>> UserRepositoryLSImpl::currentStoredToken()
{
    using R = std::optional<LoginModel>;
    try {
        const std::optional<Token> token = tokenDao_->getSavedToken();
        if (!token) return Result<R>::success(std::nullopt);
        LoginModel model;
        model.token = *token;
        model.authCompleted = tokenDao_->getAuthCompleted();
        model.twoFaEnabled = tokenDao_->getTwoFactorEnabled();
        return Result<R>::success(model);
    } catch (...) {
        const AppError error = AppError::current();
        logException(error);
        return Result<R>::error(error);
    }
}

// --- Stored user --------------------------------------------------------------------------

Result<User> UserRepositoryLSImpl::currentUser()
{
    return queries_.currentUser();
}

Result<std::optional<QString>> UserRepositoryLSImpl::getCurrentDomain()
{
    return queries_.getCurrentDomain();
}

std::optional<SipConfigModel> UserRepositoryLSImpl::getSIPConfig()
{
    return queries_.getSIPConfig();
}

// --- Domain and sign-out ------------------------------------------------------------------

void UserRepositoryLSImpl::unRegisterPushToken(Step next)
{
    std::optional<QString> pushToken;
    try {
        pushToken = tokenDao_->getSavedFCMDeviceToken();
    } catch (...) {
        logException(AppError::current());
    }
    if (!neighbours_.fcmManager) {
        next();
        return;
    }
    neighbours_.fcmManager->unRegisterToken(pushToken, [next](bool) { next(); });
}

void UserRepositoryLSImpl::cleanSideCaches(QList<AppError>* failures)
{
    auto attempt = [this, failures](const std::function<void()>& step) {
        try {
            step();
        } catch (...) {
            const AppError error = AppError::current();
            logException(error);
            if (failures) failures->append(error);
        }
    };
    attempt([this] {
        if (neighbours_.callRepository) neighbours_.callRepository->cleanCache();
    });
    attempt([this] {
        if (neighbours_.messageRepository) neighbours_.messageRepository->cleanCache();
    });
    attempt([this, failures] {
        if (neighbours_.faxRepository && !neighbours_.faxRepository->cleanCache() && failures)
            failures->append(AppError(QStringLiteral("the fax copy could not be emptied")));
    });
    attempt([this] {
        if (neighbours_.billingRepository) neighbours_.billingRepository->cleanCache();
    });
}

void UserRepositoryLSImpl::changeDomain(const Domain& domain, Done<bool> done)
{
    auto fail = [this, done](const AppError& error) { done(failure<bool>(error)); };
    const QString uuid = domain.domainUuid;
    try {
        unRegisterPushToken([this, uuid, done, fail] {
            try {
                if (const auto sip = sipCallManager()) sip->unregister();
                userApi_->changeDomain(
                    uuid,
                    [this, done, fail](LoginModel answer) {
                        try {
                            // What is held in memory belongs to the domain left,
                            // now that the service moved to the new one; a change
                            // it refused leaves all of it as it was.
                            cleanSideCaches(nullptr);
                            tokenDao_->saveNewToken(answer.token);
                            storeDomainUser(
                                answer, true,
                                [this, answer, done, fail] {
                                    try {
                                        // The lists cached offline and the numbers and files
                                        // kept belong to the domain left; failing to forget
                                        // them does not undo the change.
                                        try {
                                            if (neighbours_.cacheDatabase)
                                                neighbours_.cacheDatabase->clearAccountLists();
                                        } catch (...) {
                                            logException(AppError::current());
                                        }
                                        try {
                                            if (neighbours_.accountRecords) neighbours_.accountRecords->forgetDomain();
                                        } catch (...) {
                                            logException(AppError::current());
                                        }
                                        if (answer.realTimeConfiguration && neighbours_.realTime)
                                            neighbours_.realTime->changeDomain();
                                        tokenDao_->removeFCMDeviceToken();
                                        if (const auto sip = sipCallManager()) sip->registerAccount();
                                        done(Result<bool>::success(true));
                                    } catch (...) {
                                        fail(AppError::current());
                                    }
                                },
                                fail);
                        } catch (...) {
                            fail(AppError::current());
                        }
                    },
                    fail);
            } catch (...) {
                fail(AppError::current());
            }
        });
    } catch (...) {
        fail(AppError::current());
    }
}

void UserRepositoryLSImpl::logOut(Done<bool> done, bool normalBehavior)
{
    auto signOut = [this, done] {
        // Every step runs even when an earlier one failed; the credentials go first.
        QList<AppError> failures;
        QList<UnfinishedSignOut::Leftover> leftovers;
        auto attempt = [this, &failures, &leftovers](const std::function<void()>& step,
                                                     std::optional<UnfinishedSignOut::Leftover> leaves = std::nullopt) {
            try {
                step();
            } catch (...) {
                const AppError error = AppError::current();
                logException(error);
                failures.append(error);
                if (leaves && !leftovers.contains(*leaves)) leftovers.append(*leaves);
            }
        };
        using Leftover = UnfinishedSignOut::Leftover;
        attempt([this] { tokenDao_->removeSavedToken(); });
        attempt([this] { userDao_->removeStoredUser(); }, Leftover::savedAccount);
        attempt([this] { userDao_->removeConfig(); }, Leftover::savedAccount);
        attempt([this] { userDao_->removeRealTimeConfiguration(); }, Leftover::savedAccount);
        attempt([this] {
            if (neighbours_.realTime) neighbours_.realTime->stop();
        });
        cleanSideCaches(&failures);
        // The drafts of every domain go with the account.
        attempt([this] {
            if (neighbours_.messageRepository) neighbours_.messageRepository->forgetDrafts();
        });
        attempt([this] {
            if (neighbours_.cacheDatabase) neighbours_.cacheDatabase->clearAccountLists();
        }, Leftover::offlineLists);
        attempt([this] {
            if (neighbours_.accountRecords) neighbours_.accountRecords->forgetAccount();
        }, Leftover::accountFiles);
        attempt([this] {
            if (const auto sip = sipCallManager()) sip->unregister();
        });
        fullUser_.reset();
        pendingSignIn_.reset();
        attempt([this] { tokenDao_->removeFCMDeviceToken(); }, Leftover::savedAccount);
        attempt([this] { secureStore().clearAll(); }, Leftover::savedAccount);
        attempt([this] { userDao_->maskAsLogout(); }, Leftover::savedAccount);
        // Recomputed from no stored user: every access flag off.
        attempt([this] {
            if (const auto access = accessManager()) access->determinateAppAccess();
        });
        if (failures.isEmpty()) {
            purgePending_ = false;
            markSignOutUnfinished(false);
            done(Result<bool>::success(true));
            return;
        }
        // Without its token the account is signed out, whatever else failed:
        // the rest is named to the user and removed at the next start.
        bool tokenGone = false;
        try {
            tokenGone = !tokenDao_->getSavedToken().has_value();
        } catch (...) {
            logException(AppError::current());
        }
        if (!tokenGone) {
            done(Result<bool>::error(failures.first()));
            return;
        }
        std::sort(leftovers.begin(), leftovers.end());
        // The rest goes before the next sign-in; the mark tells the next start.
        purgePending_ = !leftovers.isEmpty();
        const bool noted = markSignOutUnfinished(purgePending_) || !purgePending_;
        done(Result<bool>::error(AppError::of(UnfinishedSignOut(leftovers, noted))));
    };
    try {
        if (normalBehavior) unRegisterPushToken(signOut);
        else signOut();
    } catch (...) {
        logException(AppError::current());
        signOut();
    }
}

bool UserRepositoryLSImpl::markSignOutUnfinished(bool unfinished)
{
    try {
        if (!neighbours_.accountRecords) return false;
        neighbours_.accountRecords->setSignOutUnfinished(unfinished);
        return true;
    } catch (...) {
        logException(AppError::current());
        return false;
    }
}

bool UserRepositoryLSImpl::signOutPending() const
{
    return purgePending_ || (neighbours_.accountRecords && neighbours_.accountRecords->signOutUnfinished());
}

bool UserRepositoryLSImpl::finishSignOut()
{
    if (!signOutPending()) return true;
    try {
        // A sign-in since then owns what is stored now.
        if (tokenDao_->getSavedToken()) return true;
    } catch (...) {
        logException(AppError::current());
        return false;
    }
    return purgeSignOut();
}

bool UserRepositoryLSImpl::purgeSignOut()
{
    bool finished = true;
    auto attempt = [this, &finished](const std::function<void()>& step) {
        try {
            step();
        } catch (...) {
            logException(AppError::current());
            finished = false;
        }
    };
    attempt([this] { userDao_->removeStoredUser(); });
    attempt([this] { userDao_->removeConfig(); });
    attempt([this] { userDao_->removeRealTimeConfiguration(); });
    attempt([this] {
        if (neighbours_.cacheDatabase) neighbours_.cacheDatabase->clearAccountLists();
    });
    attempt([this] {
        if (neighbours_.accountRecords) neighbours_.accountRecords->forgetAccount();
    });
    attempt([this] { tokenDao_->removeFCMDeviceToken(); });
    attempt([this] { secureStore().clearAll(); });
    attempt([this] { userDao_->maskAsLogout(); });
    if (!finished) return false;
    purgePending_ = false;
    // A mark left standing only makes the next start try again.
    markSignOutUnfinished(false);
    return true;
}

// --- Security -----------------------------------------------------------------------------

void UserRepositoryLSImpl::resetPasswordRequest(const QString& email, Done<bool> done)
{
    auto fail = [this, done](const AppError& error) {
        logException(error);
        done(Result<bool>::error(error));
    };
    try {
        userApi_->resetPasswordRequest(email, [done](bool answer) { done(Result<bool>::success(answer)); }, fail);
    } catch (...) {
        fail(AppError::current());
    }
}

void UserRepositoryLSImpl::registerBiometricAuth(const QString& biometricId, Done<bool> done)
{
    auto fail = [this, done](const AppError& error) { done(failure<bool>(error)); };
    try {
        userApi_->biometricRegister(biometricId, [done](bool answer) { done(Result<bool>::success(answer)); }, fail);
    } catch (...) {
        fail(AppError::current());
    }
}

void UserRepositoryLSImpl::passwordCheck(const QString& password, Answer answer)
{
    auto fail = [this, answer](const AppError& error) {
        logException(error);
        answer(false);
    };
    try {
        userApi_->passwordCheck(password, [answer](bool accepted) { answer(accepted); }, fail);
    } catch (...) {
        fail(AppError::current());
    }
}

void UserRepositoryLSImpl::enableFCMNotification(Answer answer)
{
    answer(false);
}

void UserRepositoryLSImpl::disableFCMNotification(Answer answer)
{
    try {
        unRegisterPushToken([this, answer] {
            try {
                tokenDao_->removeFCMDeviceToken();
                answer(true);
            } catch (...) {
                logException(AppError::current());
                answer(false);
            }
        });
    } catch (...) {
        logException(AppError::current());
        answer(false);
    }
}
