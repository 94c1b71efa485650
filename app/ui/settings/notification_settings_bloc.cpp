/*
 * Loads and changes the two notification settings and publishes the resulting values on streams. A
 * change is first sent to storage or the push service, and its switch value is published only when
 * the answer comes back. Those answers may arrive after the controller is gone, so the callbacks
 * hold a weak reference to alive_ and check it before touching any member. Failures go to the
 * error stream, and done is called on success and failure alike.
 */
#include "ui/settings/notification_settings_bloc.h"

#include "domain/exceptions/app_error.h"
#include "domain/repository/configs_repository.h"
#include "domain/repository/user_repository.h"
#include "res/strings/custom_localizations_delegate.h"
#include "ui/settings/do_not_disturb_switch.h"
#include "utils/logger.h"

#include <utility>

NotificationSettingsBloC::NotificationSettingsBloC(std::shared_ptr<UserRepository> userRepository,
                                                   std::shared_ptr<ConfigsRepository> configsRepository,
                                                   std::shared_ptr<Logger> logger,
                                                   std::shared_ptr<DoNotDisturbSwitch> doNotDisturb)
    : userRepository_(std::move(userRepository)), configsRepository_(std::move(configsRepository)),
      logger_(std::move(logger)), doNotDisturb_(std::move(doNotDisturb))
{
}

// Every call comes from a catch block, so the exception is still being handled when
// AppError::current() describes it.
void NotificationSettingsBloC::internalError(const QString& where)
{
    if (logger_)
        logger_->error(QStringLiteral("NotificationSettingsBloC.") + where + QStringLiteral(": ") +
                       AppError::current().describe());
    sinkAdd(errorMessageStream(),
            std::optional<QString>(CustomLocalizationsDelegate::stringsBase->internalServerError()));
}

void NotificationSettingsBloC::notSaved()
{
    sinkAdd(errorMessageStream(), std::optional<QString>(CustomLocalizationsDelegate::stringsBase->settingNotSaved()));
}

void NotificationSettingsBloC::getStoredConfig()
{
    setIsLoading(true);
    try {
        // Both values are read before either is published, so if one read throws, neither switch
        // changes.
        const bool noDisturb = configsRepository_->getNoDisturb();
        const bool messages = configsRepository_->getNotificationSMS();
        sinkAdd(incomingCall_, !noDisturb);
        sinkAdd(incomingMessages_, messages);
    } catch (...) {
        internalError(QStringLiteral("getStoredConfig"));
    }
    setIsLoading(false);
}

void NotificationSettingsBloC::voipSetting(bool on, std::function<void()> done)
{
    try {
        // The switch means the opposite of do-not-disturb. Turning it on stores false; if that is
        // refused, true comes back, which equals on and so signals the failure.
        const bool stored = doNotDisturb_->store(!on);
        if (stored == on) notSaved();
        std::weak_ptr<char> alive = alive_;
        doNotDisturb_->applyToRegistration(stored, [this, alive, stored, done] {
            if (alive.lock()) sinkAdd(incomingCall_, !stored);
            // Outside the alive check, so the caller is told even when the controller no longer
            // exists.
            if (done) done();
        });
    } catch (...) {
        internalError(QStringLiteral("voipSetting"));
        if (done) done();
    }
}

void NotificationSettingsBloC::fcmSetting(bool on, std::function<void()> done)
{
    std::weak_ptr<char> alive = alive_;
    const auto configs = configsRepository_;
    // Runs once the push service has answered. Its result is ignored, so the preference is written
    // either way. The repository is captured on its own, which lets the save go ahead after the
    // controller is destroyed.
    const auto store = [this, alive, configs, on, done](bool) {
        try {
            const bool saved = configs->setNotificationSMS(on);
            // The switch shows what the store holds now.
            const bool shown = saved ? on : configs->getNotificationSMS();
            if (alive.lock()) {
                sinkAdd(incomingMessages_, shown);
                if (!saved) notSaved();
            }
        } catch (...) {
            if (alive.lock()) internalError(QStringLiteral("fcmSetting"));
        }
        if (done) done();
    };
    try {
        // The inner try covers the answer, this outer one a request that throws before it is under
        // way.
        if (on) userRepository_->enableFCMNotification(store);
        else userRepository_->disableFCMNotification(store);
    } catch (...) {
        internalError(QStringLiteral("fcmSetting"));
        if (done) done();
    }
}

void NotificationSettingsBloC::dispose()
{
    incomingCall_.close();
    incomingMessages_.close();
    disposeLoadingBloC();
    disposeErrorHandlerBloC();
}
