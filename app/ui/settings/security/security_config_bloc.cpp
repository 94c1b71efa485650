/*
 * Reads the account's two-factor state, checks the account password and registers this computer as
 * trusted, publishing the outcome on streams. confirmAction chains validatePassword and
 * trustInThisDevice; the latter updates the model that loadStatus stored and publishes it again.
 * The callbacks hold a weak reference to lifetime_ and return at once when the controller has been
 * destroyed, in which case the caller's `done` is not called.
 */
#include "ui/settings/security/security_config_bloc.h"

#include "domain/repository/user_repository.h"
#include "res/strings/custom_localizations_delegate.h"
#include "utils/logger.h"

#include <exception>

SecurityConfigBloC::SecurityConfigBloC(std::shared_ptr<Logger> logger, std::shared_ptr<UserRepository> userRepository)
    : logger_(std::move(logger)), userRepository_(std::move(userRepository))
{
}

void SecurityConfigBloC::logUnexpected(const char* where)
{
    QString what = QStringLiteral("unknown error");
    try {
        // Rethrows the exception being handled to get at its text, so this may only be called from
        // inside a catch block; with no exception in flight a bare throw ends the program.
        throw;
    } catch (const std::exception& e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
    }
    logger_->error(QStringLiteral("SecurityConfigBloC %1: %2").arg(QLatin1String(where), what));
}

void SecurityConfigBloC::loadStatus()
{
    setIsLoading(true);
    try {
        const bool trusted = userRepository_->getTrustDeviceInfo();
        const std::optional<QVariantMap> info = userRepository_->getTwoFactorLoginInfo();
        // No info keeps the last model and publishes nothing. An empty map is different: it counts
        // as a readable account and publishes twoFactorEnable as false.
        if (info) {
            TwoFactorUIModel model;
            model.deviceTrusted = trusted;
            model.twoFactorEnable = info->value(QStringLiteral("twoFactorEnable"), false).toBool();
            twoFactorModel_ = model;
            sinkAdd(twoFactor_, model);
        }
    } catch (...) {
        logUnexpected("loadStatus");
    }
    setIsLoading(false);
}

void SecurityConfigBloC::validatePassword(const QString& password, std::function<void(bool)> done)
{
    std::weak_ptr<int> alive = lifetime_;
    auto refused = [this] { onError(CustomLocalizationsDelegate::stringsBase->errorValidatingPassword()); };
    try {
        userRepository_->passwordCheck(password, [this, alive, done, refused](bool accepted) {
            if (alive.expired()) return;
            if (!accepted) refused();
            if (done) done(accepted);
        });
    } catch (...) {
        logUnexpected("validatePassword");
        refused();
        if (done) done(false);
    }
}

void SecurityConfigBloC::trustInThisDevice()
{
    setIsLoading(true);
    std::weak_ptr<int> alive = lifetime_;
    try {
        userRepository_->addTwoFactorTrustedDevice([this, alive](Result<bool> result) {
            if (alive.expired()) return;
            try {
                if (result.isSuccess()) {
                    // Starts from the stored model so that twoFactorEnable is kept; if no status
                    // was loaded before, the defaults apply and it is published as false.
                    TwoFactorUIModel model = twoFactorModel_.value_or(TwoFactorUIModel{});
                    model.deviceTrusted = result.value();
                    twoFactorModel_ = model;
                    sinkAdd(twoFactor_, model);
                } else {
                    onError(result.getError());
                }
            } catch (...) {
                logUnexpected("trustInThisDevice");
            }
            setIsLoading(false);
        });
    } catch (...) {
        logUnexpected("trustInThisDevice");
        setIsLoading(false);
    }
}

void SecurityConfigBloC::confirmAction(SecurityAction action, const QString& password, std::function<void(bool)> done)
{
    std::weak_ptr<int> alive = lifetime_;
    validatePassword(password, [this, alive, action, done](bool accepted) {
        if (alive.expired()) return;
        // The device is trusted only once the service has accepted the password.
        if (accepted) {
            switch (action) {
            case SecurityAction::TRUST_DEVICE:
                // Started before `done` runs, and `done` reports the answer to the password, not
                // the outcome of the registration.
                trustInThisDevice();
                break;
            }
        }
        if (done) done(accepted);
    });
}

void SecurityConfigBloC::dispose()
{
    twoFactor_.close();
    disposeErrorHandlerBloC();
    disposeLoadingBloC();
}
