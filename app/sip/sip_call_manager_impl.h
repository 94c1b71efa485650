#pragma once

#include "domain/models/base_contact.h"
#include "domain/models/sip_config_model.h"
#include "sip/call_manager/call_manager_support.h"
#include "sip/hold_state.h"
#include "sip/ice_connection_state.h"
#include "sip/sip_call_manager.h"
#include "sip/sip_credential_cache.h"
#include "utils/rx/subscription.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AccessManager;
class Injector;
class CallRepository;
class ConfigsRepository;
class ContactUtils;
class DesktopCallServices;
class DevicePermissionManager;
class DoNotDisturb;
class Logger;
class OneShotTimer;
class SipRegistrationGates;
class SipUAHelper;
class UserRepository;

// The one running call manager: registers the stored SIP account behind its
// gates (call or voicemail role, device permission, VoIP calling switch, a
// stored account) and keeps the registration alive (fast registration from
// the cached account, its watchdog, self-healing registrations with
// back-off, re-registration when the window becomes active); places the
// calls the call repository asks for; follows the wrapper's reports into the
// one call model and the view state; and offers the call controls.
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

    static constexpr int kFastRegisterSpacingMs = 2000;
    static constexpr int kWatchdogMs = 12000;
    static constexpr int kWatchdogRetries = 3;
    static constexpr int kSelfHealMaxAttempts = 6;
    static constexpr int kSelfHealQuietAfterStartMs = 4000;
    static constexpr int kDurationTickMs = 990;
    static constexpr int kPendingAcceptMs = 12000;
    // The answer sequence: a second attempt after 400 ms, free again after
    // 1200 ms; accepts within 800 ms of the last sequence's start are ignored.
    static constexpr int kAnswerRetryMs = 400;
    static constexpr int kAnswerFreeMs = 1200;
    static constexpr int kAnswerRepeatMs = 800;

    // What the manager needs besides the registry's seven collaborators; an
    // empty member takes the process's own.
    using Environment = CallManagerSupport::Environment;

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
    BehaviorSubject<SipConnectingStatus>& getConnectionStream() override { return connectionSubject_; }
    BehaviorSubject<SipCallModelRef>& getCallStream() override { return callSubject_; }
    void getCurrentCall(Answer<SipCallModelRef> answer) override;
    void setViewCallAction(ViewAction action) override;
    void setReturnCallAction(ViewAction action) override;
    void setTimerChangedIn(TimerText action) override { timerChangedIn_ = std::move(action); }
    void setTimerChangedOut(TimerText action) override { timerChangedOut_ = std::move(action); }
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
    SipCallModelRef currentCall() const { return currentCall_; }
    CallViewState viewState() const { return viewState_; }
    SipConnectingStatus connectionStatus() const { return connectionStatus_; }
    bool isPendingOutgoing() const { return pendingOutgoing_; }
    bool isFastRegisterInFlight() const { return fastRegisterInFlight_; }
    int watchdogRetries() const { return watchdogRetries_; }
    int selfHealAttempts() const { return selfHealAttempts_; }
    bool isPendingAccept() const { return pendingAccept_; }
    bool isAnswerInProgress() const { return answerInProgress_; }
    SipCallModelRef heldCall() const { return heldCall_; }
    const SipCredentialCache::Values& cachedCredentials() const { return cached_; }

private:
    // Start-up wiring.
    void start();
    void installListeners();

    // Registration.
    // Runs `next` with the stored account when every gate passes: the call
    // or voicemail role, the device permission, the VoIP calling switch, a
    // stored account. Without either role the full registration unregisters.
    enum class Path { full, fast };
    void withGates(Path path, const std::function<void(const SipConfigModel&)>& next);
    void continueFullRegistration(const SipConfigModel& account);
    void fastRegister();
    void armWatchdog();
    void onWatchdog();
    void trySelfHealRegister();
    void resetSelfHeal();
    void recomputeStatus();
    void onRegistered();
    void onRegistrationLost();
    void onTransportChanged(bool connected);
    void resetCallOnRegistrationLoss();
    void forgetCachedAccount();
    void loadCachedCredentials();

    // Calls.
    void onOutgoingNumber(const QString& number);
    void placeOutgoing(quint64 attempt, const QString& number, const std::optional<BaseContact>& contact);
    void refuseOutgoing(CallEndReason reason);
    // Why a call ended or could not start, told in the published model (the
    // softphone shows it) and as a toast; nothing for a hang-up.
    void tellEndReason(CallEndReason reason);
    void onMissingDevicesChanged(bool inputMissing, bool outputMissing);
    void onCallConnected(const QString& number, const QString& displayName);
    void onCallEnded(CallEndReason reason);
    void onHoldStateChanged(HoldState state);
    void onIceStateChanged(IceConnectionState state);
    void onDurationTick();
    void startDurationTimer();
    void setPendingAccept(const QString& number);
    void clearPendingAccept();

    // Incoming calls, answering and call waiting.
    void installIncomingCallHandling();
    void onIncomingCall(const QString& number, const QString& displayName);
    void presentIncoming(const QString& number, const QString& displayName, const std::optional<BaseContact>& contact);
    bool isUnansweredIncoming() const;
    // Answers the current call once, or keeps an accept for the call the
    // user saw while its SIP call is missing.
    void answerOnce(Done done);
    // Answers now and once more 400 ms later unless the call is up by then;
    // `restart` drops a sequence under way (an accept kept for this call).
    void answerWithRetry(bool restart = false);
    void acceptFromDesktop();
    void declineFromDesktop();
    void openFromNotification();
    void onWaitingCall(const QString& number, const QString& displayName);
    void onWaitingEnded();
    void onHeldEnded();
    void onHeldRestored(const QString& number, const QString& displayName);
    void acceptWaitingCall();
    void rejectWaitingCall();
    void swapCalls();
    static QString shownName(const std::optional<BaseContact>& contact, const QString& fallback);
    void resetModel();
    void publish();
    void deriveViewState();

    QDateTime now() const;
    std::unique_ptr<OneShotTimer> makeTimer() const;
    std::shared_ptr<AccessManager> accessManager() const;
    void notice(const QString& text) const;
    QString webSocketUrl(const QString& domain) const;
    void logError(const QString& what, const std::exception_ptr& error) const;

    std::shared_ptr<UserRepository> userRepository_;
    std::shared_ptr<CallRepository> callRepository_;
    std::shared_ptr<ContactUtils> contactUtils_;
    std::shared_ptr<Logger> logger_;
    std::shared_ptr<ConfigsRepository> configsRepository_;
    std::shared_ptr<DevicePermissionManager> devicePermissionManager_;
    std::shared_ptr<SipUAHelper> sipUAHelper_;
    std::shared_ptr<SipCredentialCache> credentialCache_;
    std::unique_ptr<CallManagerSupport> support_;
    std::unique_ptr<DoNotDisturb> dnd_;
    std::unique_ptr<SipRegistrationGates> gates_;

    std::shared_ptr<SipCallModel> currentCall_;
    CallViewState viewState_ = CallViewState::NONE;
    std::optional<BaseContact> contact_;
    bool pendingOutgoing_ = false;
    // Counts outgoing requests: an answer that arrives for an older one
    // (hung up, or overtaken by a newer number) is dropped.
    quint64 outgoingAttempt_ = 0;
    // Counts call models: a contact lookup that finishes after its call
    // ended or was replaced changes nothing.
    quint64 callGeneration_ = 0;
    // The reason the manager itself ends the current call for (its media
    // path failed); the stack reports that end as our own hang-up.
    std::optional<CallEndReason> endingBecause_;
    // A call that the stack placed after the user had hung up: ended as
    // soon as the wrapper has taken it as its current call.
    enum class PlacedAfterHangUp { no, toEnd, ended };
    PlacedAfterHangUp placedAfterHangUp_ = PlacedAfterHangUp::no;
    void endCallPlacedAfterHangUp();
    QString number_;
    std::unique_ptr<OneShotTimer> durationTimer_;
    SipCredentialCache::Values cached_;
    bool pendingAccept_ = false;
    // The number of the call the user accepted while its SIP call was missing.
    QString pendingAcceptNumber_;
    std::unique_ptr<OneShotTimer> pendingAcceptTimer_;
    // The model generation of the incoming call being presented.
    quint64 incomingGeneration_ = 0;
    bool answerInProgress_ = false;
    std::optional<QDateTime> lastAnswerAt_;
    std::unique_ptr<OneShotTimer> answerFirstTimer_;
    std::unique_ptr<OneShotTimer> answerRetryTimer_;
    std::unique_ptr<OneShotTimer> answerFreeTimer_;
    // Counts waiting calls: a lookup for one that ended or was taken changes nothing.
    quint64 waitingGeneration_ = 0;
    std::optional<BaseContact> waitingContact_;
    bool fastRegisterInFlight_ = false;
    std::optional<QDateTime> lastFastRegisterAt_;
    std::unique_ptr<OneShotTimer> fastRegisterWatchdog_;
    int watchdogRetries_ = 0;
    int selfHealAttempts_ = 0;
    std::optional<QDateTime> lastSelfHealAt_;
    ViewAction viewCallAction_;
    ViewAction returnCallAction_;
    std::shared_ptr<SipCallModel> heldCall_;
    BehaviorSubject<SipCallModelRef> callSubject_;
    TimerText timerChangedIn_;
    TimerText timerChangedOut_;
    SipConnectingStatus connectionStatus_ = SipConnectingStatus::NONE;
    BehaviorSubject<SipConnectingStatus> connectionSubject_{SipConnectingStatus::NONE};
    Subscription outgoingSubscription_;
    QMetaObject::Connection applicationStateConnection_;
    bool destroyed_ = false;
};
