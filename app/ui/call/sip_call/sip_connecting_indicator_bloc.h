#pragma once

#include "domain/models/extension.h"
#include "ui/base/bloc/base_bloc.h"
#include "ui/call/sip_call/sip_connecting_info_model.h"
#include "utils/rx/behavior_subject.h"
#include "utils/rx/subscription.h"

#include <functional>
#include <memory>
#include <optional>

class CallRepository;
class ConfigsRepository;
class GlobalStatus;
class OneShotTimer;
class SipCallManager;

// The controller behind a registration status chip (side-bar profile,
// settings header). It folds the call manager's registration state, the
// calling mode and do-not-disturb into one SipConnectingInfoModel, and
// offers the chip sheet's manual register and unregister.
//
// Once the registration has been up, a drop is hidden for 5 seconds, so a
// short reconnection does not make the chip flicker; a drop the user caused
// by unregistering shows at once.
class SipConnectingIndicatorBloC : public BaseBloC {
public:
    static constexpr int kGraceMs = 5000;
    using TimerFactory = std::function<std::unique_ptr<OneShotTimer>()>;

    SipConnectingIndicatorBloC(std::shared_ptr<CallRepository> callRepository,
                               std::shared_ptr<ConfigsRepository> configsRepository,
                               std::shared_ptr<SipCallManager> callManager, std::shared_ptr<GlobalStatus> globalStatus,
                               TimerFactory timers = {});
    ~SipConnectingIndicatorBloC() override;

    // No value before the first emission; a new listener gets the latest.
    BehaviorSubject<SipConnectingInfoModel>& stream() { return stream_; }

    // Installs the calling-mode listener, loads the mode and follows the
    // connection status and do-not-disturb.
    void setup();
    // Reads the own extension (for the VoIP label); emits nothing.
    void getExtensionInfo(std::function<void(const std::optional<Extension>&)> done = {});
    // Reads the calling mode, then emits.
    void verifySipStatus();
    // The sheet's "Register extension".
    void connectSip();
    // The sheet's "Unregister extension": shows the drop at once.
    void disconnectSip();

    void dispose() override;

private:
    void setMode(int number);
    void emitStatus(std::optional<bool> dndOverride, std::optional<SipConnectingStatus> statusOverride);
    void publish(bool registered, SipConnectingStatus status, bool dnd);
    void cancelGrace();

    std::shared_ptr<CallRepository> callRepository_;
    std::shared_ptr<ConfigsRepository> configsRepository_;
    std::shared_ptr<SipCallManager> callManager_;
    std::shared_ptr<GlobalStatus> globalStatus_;
    TimerFactory timers_;

    CallMode mode_ = CallMode::NONE;
    std::optional<Extension> ownExtension_;
    bool wasUp_ = false;
    bool graceExpired_ = false;
    bool manualOff_ = false;
    std::unique_ptr<OneShotTimer> graceTimer_;
    std::unique_ptr<OneShotTimer> firedTimer_;
    BehaviorSubject<SipConnectingInfoModel> stream_;
    Subscription statusSubscription_;
    Subscription dndSubscription_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};
