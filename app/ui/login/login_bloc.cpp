#include "ui/login/login_bloc.h"

#include "access/access_manager.h"
#include "domain/repository/configs_repository.h"
#include "domain/repository/user_repository.h"
#include "res/strings/custom_localizations_delegate.h"
#include "sip/sip_call_manager.h"
#include "utils/logger.h"

#include <exception>

LoginBloC::LoginBloC(std::shared_ptr<UserRepository> userRepository, std::shared_ptr<Logger> logger,
                     std::shared_ptr<ConfigsRepository> configsRepository,
                     std::shared_ptr<AccessManager> accessManager, CallManagerLookup callManager)
    : userRepository_(std::move(userRepository)),
      logger_(std::move(logger)),
      configsRepository_(std::move(configsRepository)),
      accessManager_(std::move(accessManager)),
      callManager_(std::move(callManager))
{
}

void LoginBloC::unexpected(const QString& where)
{
    QString what = QStringLiteral("unknown error");
    try {
        throw;
    } catch (const std::exception& e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
    }
    logger_->error(QStringLiteral("[Login] %1: %2").arg(where, what));
    onError(CustomLocalizationsDelegate::stringsBase->internalServerError());
}

void LoginBloC::login(const QString& email, const QString& password)
{
    if (isLoading()) return;
    setIsLoading(true);
    std::weak_ptr<LoginBloC> weak = weak_from_this();
    try {
        userRepository_->login(email, password, [weak](Result<LoginModel> result) {
            auto self = weak.lock();
            if (!self) return;
            try {
                if (result.isSuccess()) {
                    const LoginModel& model = result.value();
                    self->accessManager_->determinateAppAccess();
                    if (!model.twoFaEnabled || model.authCompleted) self->completeSignIn(model);
                    else sinkAdd(self->twoFactor_, true);
                } else {
                    self->onError(result.getError());
                }
            } catch (...) {
                self->unexpected(QStringLiteral("sign-in"));
            }
            self->setIsLoading(false);
        });
    } catch (...) {
        unexpected(QStringLiteral("sign-in"));
        setIsLoading(false);
    }
}

void LoginBloC::validateTwoFactorCode(const QString& code, bool trustDevice)
{
    if (isLoading()) return;
    setIsLoading(true);
    std::weak_ptr<LoginBloC> weak = weak_from_this();
    try {
        userRepository_->twoFactorCheckCode(code, trustDevice, [weak](Result<LoginModel> result) {
            auto self = weak.lock();
            if (!self) return;
            try {
                if (result.isSuccess()) {
                    // The user is stored only now that the sign-in is complete:
                    // the access flags are computed from it here.
                    self->accessManager_->determinateAppAccess();
                    self->completeSignIn(result.value());
                } else {
                    self->onError(result.getError());
                }
            } catch (...) {
                self->unexpected(QStringLiteral("second factor"));
            }
            self->setIsLoading(false);
        });
    } catch (...) {
        unexpected(QStringLiteral("second factor"));
        setIsLoading(false);
    }
}

void LoginBloC::completeSignIn(const LoginModel& model)
{
    writeFirstRunSettings();
    startSipRegistration();
    sinkAdd(onUserLogin_, model);
}

void LoginBloC::startSipRegistration()
{
    // Not awaited: the home shell opens while the extension registers, and a
    // failure there is the call manager's to handle and show.
    try {
        const std::shared_ptr<SipCallManager> manager = callManager_ ? callManager_() : nullptr;
        if (!manager) return;
        std::weak_ptr<SipCallManager> weak = manager;
        manager->isRegistered([weak](bool registered) {
            if (registered) return;
            if (const auto current = weak.lock()) current->registerAccount();
        });
    } catch (...) {
        unexpected(QStringLiteral("SIP registration"));
    }
}

void LoginBloC::writeFirstRunSettings()
{
    if (!configsRepository_->initialInstallation()) return;
    configsRepository_->setSIPCallConfig(true);
    configsRepository_->setDISACallConfig(false);
    finishConfig();
}

void LoginBloC::finishConfig()
{
    try {
        configsRepository_->setFinishInitialConfiguration();
    } catch (...) {
        unexpected(QStringLiteral("first-run set-up"));
    }
}

void LoginBloC::dispose()
{
    onUserLogin_.close();
    twoFactor_.close();
    disposeLoadingBloC();
    disposeErrorHandlerBloC();
}
