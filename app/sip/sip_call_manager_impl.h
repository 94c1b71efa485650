#pragma once

#include "domain/models/base_contact.h"
#include "sip/call_manager/call_manager_support.h"
#include "sip/call_manager/call_publisher.h"
#include "sip/call_manager/incoming_calls.h"
#include "sip/call_manager/sip_registration_keeper.h"
#include "sip/call_end_reason.h"
#include "sip/sip_call_manager.h"
#include "sip/sip_credential_cache.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ActiveCall;
class CallRepository;
class ConfigsRepository;
class ContactUtils;
class DevicePermissionManager;
class DoNotDisturb;
class Injector;
class Logger;
class OutgoingCalls;
class SipRegistrationGates;
class SipUAHelper;
class UserRepository;

// The one running call manager. It owns the parts that do the work and
// answers the SipCallManager interface with them:
// - SipRegistrationKeeper registers the stored account behind the
//   SipRegistrationGates (call or voicemail role, device permission, VoIP
//   calling mode, a stored account) and keeps the registration alive (fast
//   registration from the cached account, its watchdog, self-healing
//   registrations with back-off, re-registration when the window becomes
//   active); DoNotDisturb sets its header and refuses calls;
// - OutgoingCalls places the calls the call repository asks for;
// - IncomingCalls presents, answers and declines incoming calls and handles
//   call waiting;
// - ActiveCall holds the controls of the call in progress and follows its
//   media;
// - CallPublisher keeps the one call model, publishes it and derives the
//   view state; CallManagerSupport is what they all share.
// The manager itself follows the start and end of a call, hangs up, and
// resets the call when the registration is lost.
//
// Every registration path applies the same gates, and an explicit
// unregister() (sign-out, domain change, VoIP calling turned off, quit)
// forgets the cached account. A call that cannot start is refused with a
// message instead of waiting to be dialled by a later registration. The
// desktop has no "paused" state: the SIP socket stays open while the window
// is minimised or hidden in the tray.
//
// Everything runs on the UI event loop.
class SipCallManagerImpl : public QObject, public SipCallManager {
    Q_OBJECT
public:
    using Clock = CallManagerSupport::Clock;
    using TimerFactory = CallManagerSupport::TimerFactory;
    using AccessManagerLookup = CallManagerSupport::AccessManagerLookup;
    using Notice = CallManagerSupport::Notice;
    using WebSocketUrl = CallManagerSupport::WebSocketUrl;
    // What the manager needs besides the registry's seven collaborators; an
    // empty member takes the process's own.
    using Environment = CallManagerSupport::Environment;

    static constexpr int kFastRegisterSpacingMs = SipRegistrationKeeper::kFastRegisterSpacingMs;
    static constexpr int kWatchdogMs = SipRegistrationKeeper::kWatchdogMs;
    static constexpr int kWatchdogRetries = SipRegistrationKeeper::kWatchdogRetries;
    static constexpr int kSelfHealMaxAttempts = SipRegistrationKeeper::kSelfHealMaxAttempts;
    static constexpr int kSelfHealQuietAfterStartMs = SipRegistrationKeeper::kSelfHealQuietAfterStartMs;
    static constexpr int kDurationTickMs = CallPublisher::kDurationTickMs;
    static constexpr int kPendingAcceptMs = IncomingCalls::kPendingAcceptMs;
    static constexpr int kAnswerRetryMs = IncomingCalls::kAnswerRetryMs;
    static constexpr int kAnswerFreeMs = IncomingCalls::kAnswerFreeMs;
    static constexpr int kAnswerRepeatMs = IncomingCalls::kAnswerRepeatMs;

    SipCallManagerImpl(std::shared_ptr<UserRepository> userRepository, std::shared_ptr<CallRepository> callRepository,
                       std::shared_ptr<ContactUtils> contactUtils, std::shared_ptr<Logger> logger,
                       std::shared_ptr<ConfigsRepository> configsRepository,
                       std::shared_ptr<DevicePermissionManager> devicePermissionManager,
                       std::shared_ptr<SipUAHelper> sipUAHelper, Environment environment);
    // With the process's own environment.
    SipCallManagerImpl(std::shared_ptr<UserRepository> userRepository, std::shared_ptr<CallRepository> callRepository,
                       std::shared_ptr<ContactUtils> contactUtils, std::shared_ptr<Logger> logger,
                       std::shared_ptr<ConfigsRepository> configsRepository,
                       std::shared_ptr<DevicePermissionManager> devicePermissionManager,
                       std::shared_ptr<SipUAHelper> sipUAHelper);
    ~SipCallManagerImpl() override;

    // The registry's call manager: its seven collaborators and, when the
    // registry holds them, the desktop call services.
    static std::shared_ptr<SipCallManagerImpl> fromRegistry(Injector& injector);

    // SipCallManager.
    void registerAccount() override;
    void unregister() override;
    void isRegistered(Answer<bool> answer) override;
    void setDND(bool value, Answer<bool> answer) override;
    void getConnectionStatus(Answer<SipConnectingStatus> answer) override;
    BehaviorSubject<SipConnectingStatus>& getConnectionStream() override { return registration_->connectionStream(); }
    BehaviorSubject<SipCallModelRef>& getCallStream() override { return publisher_->stream(); }
    void getCurrentCall(Answer<SipCallModelRef> answer) override;
    void setViewCallAction(ViewAction action) override;
    void setReturnCallAction(ViewAction action) override;
    void setTimerChangedIn(TimerText action) override { publisher_->setTimerChangedIn(std::move(action)); }
    void setTimerChangedOut(TimerText action) override { publisher_->setTimerChangedOut(std::move(action)); }
    void pickUpCall(Done done) override;
    void handUpCall(bool hard, Done done) override;
    void holdAction(Answer<bool> answer) override;
    void muteAction(Answer<bool> answer) override;
    void enableSpeaker(Answer<bool> answer) override;
    void setBluetooth(Answer<int> answer) override;
    void sendTone(const QString& tone, Answer<QString> answer) override;
    void transfer(const QString& target, Done done) override;
    void connectingWaiting(const QString& ignored, Done done) override;
    void returnToCall(Done done) override;
    void callInProgressOut(Done done) override;
    void inCallPage() override;
    void outCallPage() override;
    void requestAudioPermission(Answer<bool> answer) override;
    void destroy() override;

    // Places a call to `number` through the wrapper; answers whether it was
    // placed (not while the transport is down or a call is current).
    void startCall(const QString& number, Answer<bool> answer);
    // The application's active state changed: becoming active is the
    // "resumed" of the lifecycle; nothing else has a meaning here.
    void applicationStateChanged(Qt::ApplicationState state);

    // The contact of a call with `number`: a business contact, else the
    // extension with that number, else a contact named `fallbackName`
    // (no value only on a failure).
    void lookupContact(const QString& number, const QString& fallbackName,
                       std::function<void(std::optional<BaseContact>)> done);
    // A contact made for a number without a business contact.
    static BaseContact builtContact(const QString& number, const QString& name);

    // For tests and the registration indicator.
    SipCallModelRef currentCall() const { return publisher_->callModel(); }
    CallViewState viewState() const { return publisher_->viewState(); }
    SipConnectingStatus connectionStatus() const { return registration_->connectionStatus(); }
    bool isPendingOutgoing() const;
    bool isFastRegisterInFlight() const { return registration_->isFastRegisterInFlight(); }
    int watchdogRetries() const { return registration_->watchdogRetries(); }
    int selfHealAttempts() const { return registration_->selfHealAttempts(); }
    bool isPendingAccept() const { return incoming_->isPendingAccept(); }
    bool isAnswerInProgress() const { return incoming_->isAnswerInProgress(); }
    SipCallModelRef heldCall() const { return publisher_->held(); }
    const SipCredentialCache::Values& cachedCredentials() const { return registration_->cachedCredentials(); }

private:
    void start();
    void installCallListener();
    void onCallConnected(const QString& number, const QString& displayName);
    void onCallEnded(CallEndReason reason);
    // The registration or the transport was lost: a call that is neither
    // up, nor being started, nor accepted before its INVITE is cleared.
    void resetCallOnRegistrationLoss();

    std::shared_ptr<SipUAHelper> sipUAHelper_;
    std::shared_ptr<DevicePermissionManager> devicePermissionManager_;
    // Declared in the order they are made; the parts hold references to the
    // ones before them.
    std::unique_ptr<CallManagerSupport> support_;
    std::unique_ptr<DoNotDisturb> dnd_;
    std::unique_ptr<SipRegistrationGates> gates_;
    std::unique_ptr<CallPublisher> publisher_;
    std::unique_ptr<IncomingCalls> incoming_;
    std::unique_ptr<SipRegistrationKeeper> registration_;
    std::unique_ptr<ActiveCall> activeCall_;
    std::unique_ptr<OutgoingCalls> outgoing_;
    QMetaObject::Connection applicationStateConnection_;
};
