#pragma once

#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "utils/rx/behavior_subject.h"

#include <functional>
#include <memory>

class ConfigsRepository;
class DoNotDisturbSwitch;
class Logger;
class UserRepository;

// The notification settings' controller: whether incoming calls reach this
// computer (the inverse of do-not-disturb) and whether message
// notifications are on. Each switch shows the value stored.
class NotificationSettingsBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    NotificationSettingsBloC(std::shared_ptr<UserRepository> userRepository,
                             std::shared_ptr<ConfigsRepository> configsRepository, std::shared_ptr<Logger> logger,
                             std::shared_ptr<DoNotDisturbSwitch> doNotDisturb);

    // Incoming calls allowed (do-not-disturb off).
    BehaviorSubject<bool>& incomingCallStream() { return incomingCall_; }
    // Message notifications on.
    BehaviorSubject<bool>& incomingMessagesStream() { return incomingMessages_; }

    void getStoredConfig();
    // "Incoming Call": do-not-disturb takes the opposite, on the same path as
    // the settings page's switch.
    void voipSetting(bool on, std::function<void()> done = {});
    // "Incoming Messages": the push registration and the stored preference.
    void fcmSetting(bool on, std::function<void()> done = {});

    void dispose() override;

private:
    void internalError(const QString& where);
    // A switch the store refused: said on the error stream.
    void notSaved();

    std::shared_ptr<UserRepository> userRepository_;
    std::shared_ptr<ConfigsRepository> configsRepository_;
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<DoNotDisturbSwitch> doNotDisturb_;
    BehaviorSubject<bool> incomingCall_;
    BehaviorSubject<bool> incomingMessages_;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};
