#pragma once

#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/call_start/call_starter.h"
#include "utils/rx/behavior_subject.h"

#include <QByteArray>

#include <memory>

class AccessManager;
class CallRepository;
class ConfigsRepository;
class DevicePermissionManager;
class DisaCallManager;
class Logger;

// The contact detail page's controller: the call start of the page (no
// permission request, no connecting card, the contact always counted) and
// the avatar stream, which nothing fills on this platform.
class ContactDetailBloC : public BaseBloC, public ErrorHandlerBloC {
public:
    ContactDetailBloC(std::shared_ptr<CallRepository> callRepository, std::shared_ptr<Logger> logger,
                      std::shared_ptr<DisaCallManager> disaCallManager, std::shared_ptr<AccessManager> accessManager,
                      std::shared_ptr<ConfigsRepository> configsRepository,
                      std::shared_ptr<DevicePermissionManager> permissionManager,
                      CallStarter::TimerFactory timers = nullptr);

    BehaviorSubject<QByteArray>& avatarStream() { return avatar_; }
    CallStarter& callStarter() { return starter_; }
    const std::shared_ptr<AccessManager>& accessManager() const { return accessManager_; }

    void dispose() override;

private:
    std::shared_ptr<AccessManager> accessManager_;
    BehaviorSubject<QByteArray> avatar_;
    CallStarter starter_;
};
