#pragma once

#include "domain/models/extension.h"
#include "domain/models/sim_phone_number.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/base/bloc/error_handler_bloc.h"
#include "ui/base/bloc/loading_bloc.h"
#include "ui/settings/business_number_config.h"
#include "utils/rx/behavior_subject.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AccessManager;
class CallRepository;
class ConfigsRepository;
class Logger;
class SipCallManager;

// The calling-mode page's controller: the VoIP and cellular switches, the
// own extension, the default business number and the own mobile number.
//
// At most one mode is switched on here; both may be off. What the switches
// show comes from ConfigsRepository::getCallMode, the one precedence rule of
// the application, so a store holding both on (older data) shows the mode
// the telephony side uses. A preference is always written before SIP is
// registered or unregistered.
//
// Switching a mode on checks what it needs first and, when it is missing,
// says why and changes nothing: VoIP needs the user's own extension,
// cellular a verified mobile number (and the extension). Switching a mode
// off needs nothing.
class CallingModeBloC : public BaseBloC, public LoadingBloC, public ErrorHandlerBloC {
public:
    using ConfigRef = std::shared_ptr<BusinessNumberConfig>;

    CallingModeBloC(std::shared_ptr<ConfigsRepository> configs, std::shared_ptr<Logger> logger,
                    std::shared_ptr<CallRepository> callRepository, std::shared_ptr<AccessManager> access,
                    std::shared_ptr<SipCallManager> callManager);
    ~CallingModeBloC() override;

    BehaviorSubject<bool>& voipStream() { return voip_; }
    BehaviorSubject<bool>& cellularStream() { return cellular_; }
    // "<extension> - <description>" once known.
    BehaviorSubject<QString>& extensionStream() { return extension_; }
    BehaviorSubject<ConfigRef>& businessNumberStream() { return businessNumber_; }
    BehaviorSubject<std::optional<SimPhoneNumber>>& simPhoneNumberStream() { return simPhoneNumber_; }

    // The call role, as the last checkPermissions() left it.
    bool hasCallAccess() const;
    // The config last published (null before).
    ConfigRef businessNumber() const;

    void getSIPValue();
    void getDISAValue();
    void getExtInfo();
    void myPhoneNumberConfiguration();
    void checkPermissions();
    // Voice destinations and the stored default; `done` runs at the end.
    void loadBusinessNumberConfig(std::function<void()> done = {});
    // Re-reads the stored default into the current config.
    void loadNumberConfig();
    // The switches; `done` runs once the change (or the refusal) is over.
    void activeVoIPCall(bool value, std::function<void()> done = {});
    void activeCellularCall(bool value, std::function<void()> done = {});
    // True when a mobile number is stored; otherwise publishes why not.
    bool verifyIfExistMyPhoneNumber();
    // Fetches the cellular-calling access number and lets the repository
    // store it.
    void createQuorvixContact(std::function<void()> done = {});

    void dispose() override;

private:
    bool current(const BehaviorSubject<bool>& subject) const;
    void publishSwitches();
    void refuse(const QString& message);
    void noExtension();
    void announceMode();
    void switchVoipOn(std::function<void()> done);
    void switchVoipOff();
    void switchCellular(bool value, std::function<void()> done);

    std::shared_ptr<ConfigsRepository> configs_;
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<CallRepository> callRepository_;
    std::shared_ptr<AccessManager> access_;
    std::shared_ptr<SipCallManager> callManager_;

    BehaviorSubject<bool> voip_;
    BehaviorSubject<bool> cellular_;
    BehaviorSubject<QString> extension_;
    BehaviorSubject<ConfigRef> businessNumber_;
    BehaviorSubject<std::optional<SimPhoneNumber>> simPhoneNumber_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
