#include "sip/sip_call_manager_impl.h"

#include "access/access_manager.h"
#include "access/device_permission_manager.h"
#include "di/injector.h"
#include "domain/repository/call_repository.h"
#include "domain/repository/configs_repository.h"
#include "domain/repository/user_repository.h"
#include "res/strings/custom_localizations_delegate.h"
#include "sip/call_manager/do_not_disturb.h"
#include "sip/call_manager/sip_registration_gates.h"
#include "sip/desktop/desktop_call_services.h"
#include "sip/push/incoming_call_service.h"
#include "sip/sip_ua_helper.h"
#include "utils/app_utils.h"
#include "utils/calendar.h"
#include "utils/contact_utils.h"
#include "utils/logger.h"
#include "utils/one_shot_timer.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <utility>

namespace {

void callFlow(const QString& line)
{
    CallManagerSupport::callFlow(line);
}

} // namespace

SipCallManagerImpl::SipCallManagerImpl(std::shared_ptr<UserRepository> userRepository,
                                       std::shared_ptr<CallRepository> callRepository,
                                       std::shared_ptr<ContactUtils> contactUtils, std::shared_ptr<Logger> logger,
                                       std::shared_ptr<ConfigsRepository> configsRepository,
                                       std::shared_ptr<DevicePermissionManager> devicePermissionManager,
                                       std::shared_ptr<SipUAHelper> sipUAHelper, Environment environment)
    : userRepository_(std::move(userRepository)), callRepository_(std::move(callRepository)),
      contactUtils_(std::move(contactUtils)), logger_(std::move(logger)),
      configsRepository_(std::move(configsRepository)),
      devicePermissionManager_(std::move(devicePermissionManager)), sipUAHelper_(std::move(sipUAHelper)),
      currentCall_(std::make_shared<SipCallModel>())
{
    credentialCache_ = environment.credentialCache ? environment.credentialCache : std::make_shared<SipCredentialCache>();
    support_ = std::make_unique<CallManagerSupport>(std::move(environment), logger_, callRepository_, contactUtils_);
    dnd_ = std::make_unique<DoNotDisturb>(configsRepository_, sipUAHelper_);
    gates_ = std::make_unique<SipRegistrationGates>(*support_, userRepository_, configsRepository_,
                                                    devicePermissionManager_);
    durationTimer_ = makeTimer();
    pendingAcceptTimer_ = makeTimer();
    answerFirstTimer_ = makeTimer();
    answerRetryTimer_ = makeTimer();
    answerFreeTimer_ = makeTimer();
    fastRegisterWatchdog_ = makeTimer();
    start();
}

SipCallManagerImpl::SipCallManagerImpl(std::shared_ptr<UserRepository> userRepository,
                                       std::shared_ptr<CallRepository> callRepository,
                                       std::shared_ptr<ContactUtils> contactUtils, std::shared_ptr<Logger> logger,
                                       std::shared_ptr<ConfigsRepository> configsRepository,
                                       std::shared_ptr<DevicePermissionManager> devicePermissionManager,
                                       std::shared_ptr<SipUAHelper> sipUAHelper)
    : SipCallManagerImpl(std::move(userRepository), std::move(callRepository), std::move(contactUtils),
                         std::move(logger), std::move(configsRepository), std::move(devicePermissionManager),
                         std::move(sipUAHelper), Environment())
{
}

std::shared_ptr<SipCallManagerImpl> SipCallManagerImpl::fromRegistry(Injector& i)
{
    Environment env;
    if (i.isRegistered<DesktopCallServices>()) env.desktop = i.getDependency<DesktopCallServices>();
    return std::make_shared<SipCallManagerImpl>(i.getDependency<UserRepository>(), i.getDependency<CallRepository>(),
                                                i.getDependency<ContactUtils>(), i.getLogger(),
                                                i.getDependency<ConfigsRepository>(),
                                                i.getDependency<DevicePermissionManager>(),
                                                i.getDependency<SipUAHelper>(), std::move(env));
}

SipCallManagerImpl::~SipCallManagerImpl()
{
    destroy();
}

// ---- start-up -----------------------------------------------------------------

void SipCallManagerImpl::start()
{
    sipUAHelper_->init();
    if (support_->environment().observeApplicationState && qGuiApp) {
        applicationStateConnection_ = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                                              &SipCallManagerImpl::applicationStateChanged);
    }
    installListeners();
    loadCachedCredentials();
    dnd_->start();
    QPointer<SipCallManagerImpl> self(this);
    outgoingSubscription_ = callRepository_->initCallStream().listen([self](const QString& number) {
        if (self) self->onOutgoingNumber(number);
    });
}

void SipCallManagerImpl::installListeners()
{
    QPointer<SipCallManagerImpl> self(this);
    auto guarded = [self](auto member) {
        return [self, member](auto&&... args) {
            if (self) (self.data()->*member)(std::forward<decltype(args)>(args)...);
        };
    };
    RegisterListener registration;
    registration.onRegistered = guarded(&SipCallManagerImpl::onRegistered);
    registration.onRegistrationFailed = guarded(&SipCallManagerImpl::onRegistrationLost);
    registration.onUnregistered = guarded(&SipCallManagerImpl::onRegistrationLost);
    registration.onTransportChanged = guarded(&SipCallManagerImpl::onTransportChanged);
    sipUAHelper_->setRegisterListener(std::move(registration));

    CallListener call;
    call.onCallConnected = guarded(&SipCallManagerImpl::onCallConnected);
    call.onCallEnded = guarded(&SipCallManagerImpl::onCallEnded);
    sipUAHelper_->setCallListener(std::move(call));

    HoldStateListener hold;
    hold.onHoldStateChanged = guarded(&SipCallManagerImpl::onHoldStateChanged);
    sipUAHelper_->setHoldStateListener(std::move(hold));

    IceConnectionStateListener ice;
    ice.onIceStateChanged = guarded(&SipCallManagerImpl::onIceStateChanged);
    sipUAHelper_->setIceConnectionStateListener(std::move(ice));

    AudioDeviceListener devices;
    devices.onMissingDevicesChanged = guarded(&SipCallManagerImpl::onMissingDevicesChanged);
    sipUAHelper_->setAudioDeviceListener(std::move(devices));

    // A transfer the far end accepted ends our leg (reported as the call's
    // end); one it refused or that failed keeps the call, and the user is told.
    TransferListener transfer;
    transfer.onTransferFailed = [self](const QString& target, int statusCode, const QString& reason) {
        if (!self) return;
        callFlow(QStringLiteral("transfer to %1 failed (%2 %3) — the call continues")
                     .arg(target)
                     .arg(statusCode)
                     .arg(reason));
        self->notice(CustomLocalizationsDelegate::stringsBase->transferFailed());
    };
    sipUAHelper_->setTransferListener(std::move(transfer));

    installIncomingCallHandling();
}

// ---- helpers ------------------------------------------------------------------

QDateTime SipCallManagerImpl::now() const
{
    return support_->now();
}

std::unique_ptr<OneShotTimer> SipCallManagerImpl::makeTimer() const
{
    return support_->makeTimer();
}

std::shared_ptr<AccessManager> SipCallManagerImpl::accessManager() const
{
    return support_->accessManager();
}

void SipCallManagerImpl::notice(const QString& text) const
{
    support_->notice(text);
}

QString SipCallManagerImpl::webSocketUrl(const QString& domain) const
{
    return support_->webSocketUrl(domain);
}

void SipCallManagerImpl::logError(const QString& what, const std::exception_ptr& error) const
{
    support_->logError(what, error);
}

// ---- registration ---------------------------------------------------------------

void SipCallManagerImpl::withGates(Path path, const std::function<void(const SipConfigModel&)>& next)
{
    SipConfigModel account;
    switch (gates_->check(account)) {
    case SipRegistrationGates::Outcome::pass:
        next(account);
        return;
    case SipRegistrationGates::Outcome::noRole:
        if (path == Path::full) unregister();
        return;
    case SipRegistrationGates::Outcome::closed:
        return;
    }
}

void SipCallManagerImpl::registerAccount()
{
    if (destroyed_) return;
    if (sipUAHelper_->hasCurrentCall()) {
        callFlow(QStringLiteral("full register() skipped — active call in progress"));
        return;
    }
    try {
        accessManager()->determinateAppAccess();
    } catch (...) {
        logError(QStringLiteral("registration: the access flags cannot be computed"), std::current_exception());
        return;
    }
    withGates(Path::full, [this](const SipConfigModel& account) { continueFullRegistration(account); });
}

void SipCallManagerImpl::continueFullRegistration(const SipConfigModel& account)
{
    QPointer<SipCallManagerImpl> self(this);
    callRepository_->myExtension([self, account](const std::optional<Extension>& own) {
        if (!self || self->destroyed_) return;
        // A call that began meanwhile would be cut by the restart of the agent.
        if (self->sipUAHelper_->hasCurrentCall()) {
            callFlow(QStringLiteral("full register() skipped — active call in progress"));
            return;
        }
        const QString displayName =
            own ? own->extension + QLatin1Char('-') + own->description : account.extension;
        self->cached_.extension = account.extension;
        self->cached_.password = account.password;
        self->cached_.domain = account.user;
        self->cached_.server = account.user + QStringLiteral(":5060");
        // Writing the password to the keyring runs the event loop: a sign-out
        // (or anything else that unregisters) may come meanwhile. Then this
        // account is neither kept nor registered.
        const std::shared_ptr<SipCredentialCache> cache = self->credentialCache_;
        cache->save(self->cached_);
        if (!self || self->destroyed_) return;
        if (!self->cached_.complete()) {
            cache->clear();
            return;
        }
        self->dnd_->applyStored();
        // Two registrations started close together (the window coming to the
        // front while a sign-in registers) must not restart an agent that is
        // already registered with this very account: the restart drops the
        // registration for a moment and a call placed then is refused.
        const QString url = self->webSocketUrl(account.user);
        const std::optional<SipUserAgentSettings>& running = self->sipUAHelper_->settings();
        if (self->sipUAHelper_->isRegistered() && running && running->authorizationUser == account.extension &&
            running->password == account.password && running->webSocketUrl == QUrl(url) &&
            running->sipUri == QStringLiteral("sip:") + account.extension + QLatin1Char('@') + account.user) {
            callFlow(QStringLiteral("full register() — already registered with this account"));
            return;
        }
        self->sipUAHelper_->registerAccount(account.extension, displayName, account.user, account.password,
                                            account.extension, url);
    });
}

void SipCallManagerImpl::loadCachedCredentials()
{
    if (cached_.extension && cached_.password) return;
    credentialCache_->loadMissing(cached_);
}

void SipCallManagerImpl::forgetCachedAccount()
{
    cached_ = {};
    credentialCache_->clear();
}

void SipCallManagerImpl::fastRegister()
{
    if (destroyed_) return;
    if (sipUAHelper_->hasCurrentCall()) {
        callFlow(QStringLiteral("REGISTER skipped — INVITE/call already active"));
        return;
    }
    if (fastRegisterInFlight_) return;
    if (lastFastRegisterAt_ && lastFastRegisterAt_->msecsTo(now()) <= kFastRegisterSpacingMs) return;
    if (!cached_.complete()) {
        loadCachedCredentials();
        registerAccount();
        return;
    }
    withGates(Path::fast, [this](const SipConfigModel& account) {
        // The cached account must still be the stored one (a domain change
        // replaces the account); otherwise register it from the store.
        if (account.extension != *cached_.extension || account.user != *cached_.domain ||
            account.password != *cached_.password) {
            forgetCachedAccount();
            registerAccount();
            return;
        }
        const QString extension = *cached_.extension;
        const QString domain = *cached_.domain;
        callFlow(QStringLiteral("REGISTER started (ext=%1, fs=%2)").arg(extension, domain));
        dnd_->applyCurrent();
        // Restarting the agent reports the end of its previous run at once;
        // the in-flight mark and the watchdog belong to the new run.
        sipUAHelper_->registerAccount(extension, extension, domain, *cached_.password, extension,
                                      webSocketUrl(domain));
        fastRegisterInFlight_ = true;
        lastFastRegisterAt_ = now();
        armWatchdog();
    });
}

void SipCallManagerImpl::armWatchdog()
{
    QPointer<SipCallManagerImpl> self(this);
    fastRegisterWatchdog_->start(kWatchdogMs, [self] {
        if (self) self->onWatchdog();
    });
}

void SipCallManagerImpl::onWatchdog()
{
    if (!fastRegisterInFlight_) return;
    fastRegisterInFlight_ = false;
    if (sipUAHelper_->isRegistered()) return;
    // Only an accept that waits for its INVITE keeps the registration retrying.
    if (!pendingAccept_) return;
    if (watchdogRetries_ < kWatchdogRetries) {
        ++watchdogRetries_;
        fastRegister();
    }
}

void SipCallManagerImpl::trySelfHealRegister()
{
    const int n = selfHealAttempts_;
    if (n >= kSelfHealMaxAttempts) return;
    const qint64 backOffMs = std::min<qint64>(2000LL << n, 60000);
    if (lastSelfHealAt_ && lastSelfHealAt_->msecsTo(now()) < backOffMs) return;
    lastSelfHealAt_ = now();
    selfHealAttempts_ = n + 1;
    fastRegister();
}

void SipCallManagerImpl::resetSelfHeal()
{
    selfHealAttempts_ = 0;
    lastSelfHealAt_.reset();
}

void SipCallManagerImpl::recomputeStatus()
{
    connectionStatus_ = sipUAHelper_->isRegistered() && sipUAHelper_->isTransportConnected()
        ? SipConnectingStatus::CONNECTING
        : SipConnectingStatus::DISCONNECTING;
    connectionSubject_.add(connectionStatus_);
}

void SipCallManagerImpl::onRegistered()
{
    fastRegisterWatchdog_->cancel();
    watchdogRetries_ = 0;
    fastRegisterInFlight_ = false;
    resetSelfHeal();
    recomputeStatus();
    if (cached_.domain && support_->environment().desktop) support_->environment().desktop->ensureParkSlotsSubscribed(*cached_.domain);
}

void SipCallManagerImpl::onRegistrationLost()
{
    fastRegisterWatchdog_->cancel();
    fastRegisterInFlight_ = false;
    resetCallOnRegistrationLoss();
    recomputeStatus();
}

void SipCallManagerImpl::onTransportChanged(bool connected)
{
    resetCallOnRegistrationLoss();
    recomputeStatus();
    // The desktop is never in the background in the lifecycle's sense (the
    // window minimised or in the tray keeps its SIP socket).
    if (!connected || sipUAHelper_->isRegistered()) return;
    const std::optional<QDateTime> startedAt = sipUAHelper_->uaStartedAt();
    if (startedAt && startedAt->msecsTo(now()) <= kSelfHealQuietAfterStartMs) return;
    trySelfHealRegister();
}

void SipCallManagerImpl::resetCallOnRegistrationLoss()
{
    if (pendingAccept_ || sipUAHelper_->hasCurrentCall()) return;
    // An outgoing call being started is refused or placed by its own answer.
    if (pendingOutgoing_) return;
    resetModel();
    publish();
}

void SipCallManagerImpl::unregister()
{
    fastRegisterWatchdog_->cancel();
    fastRegisterInFlight_ = false;
    watchdogRetries_ = 0;
    // Nothing may register this account again on its own: sign-out, a
    // domain change, VoIP calling turned off or quitting come through here.
    forgetCachedAccount();
    sipUAHelper_->unregister();
}

void SipCallManagerImpl::isRegistered(Answer<bool> answer)
{
    answerWith(answer, sipUAHelper_->isRegistered());
}

void SipCallManagerImpl::setDND(bool value, Answer<bool> answer)
{
    dnd_->set(value);
    answerWith(answer, true);
}

void SipCallManagerImpl::getConnectionStatus(Answer<SipConnectingStatus> answer)
{
    answerWith(answer, connectionStatus_);
}

void SipCallManagerImpl::applicationStateChanged(Qt::ApplicationState state)
{
    if (destroyed_ || state != Qt::ApplicationActive) return;
    recomputeStatus();
    if (!sipUAHelper_->isRegistered()) {
        resetSelfHeal();
        fastRegister();
    }
    if (sipUAHelper_->hasCurrentCall() &&
        (viewState_ == CallViewState::GO_TO || viewState_ == CallViewState::IN_PROGRESS_IN)) {
        answerWith(viewCallAction_, viewState_);
    }
}

void SipCallManagerImpl::requestAudioPermission(Answer<bool> answer)
{
    bool granted = false;
    try {
        granted = devicePermissionManager_->requestPermission();
    } catch (...) {
        logError(QStringLiteral("requestAudioPermission"), std::current_exception());
    }
    answerWith(answer, granted);
}

void SipCallManagerImpl::destroy()
{
    if (destroyed_) return;
    destroyed_ = true;
    if (applicationStateConnection_) disconnect(applicationStateConnection_);
    outgoingSubscription_.cancel();
    fastRegisterWatchdog_->cancel();
    pendingAcceptTimer_->cancel();
    answerFirstTimer_->cancel();
    answerRetryTimer_->cancel();
    answerFreeTimer_->cancel();
    durationTimer_->cancel();
    sipUAHelper_->dispose();
}

// ---- model and view state ---------------------------------------------------------

void SipCallManagerImpl::resetModel()
{
    currentCall_ = std::make_shared<SipCallModel>();
    ++callGeneration_;
}

void SipCallManagerImpl::publish()
{
    callSubject_.add(currentCall_);
}

void SipCallManagerImpl::deriveViewState()
{
    const CallViewState derived = callViewStateFor(currentCall_->state, viewState_);
    if (derived == viewState_) return;
    viewState_ = derived;
    answerWith(viewCallAction_, derived);
    answerWith(returnCallAction_, derived);
}

void SipCallManagerImpl::setViewCallAction(ViewAction action)
{
    viewCallAction_ = std::move(action);
    if (viewState_ != CallViewState::NONE && sipUAHelper_->hasCurrentCall()) answerWith(viewCallAction_, viewState_);
}

void SipCallManagerImpl::setReturnCallAction(ViewAction action)
{
    returnCallAction_ = std::move(action);
    if (viewState_ != CallViewState::NONE && sipUAHelper_->hasCurrentCall())
        answerWith(returnCallAction_, viewState_);
}

void SipCallManagerImpl::getCurrentCall(Answer<SipCallModelRef> answer)
{
    answerWith(answer, SipCallModelRef(currentCall_));
}

// ---- contact lookup ----------------------------------------------------------------

BaseContact SipCallManagerImpl::builtContact(const QString& number, const QString& name)
{
    return CallManagerSupport::builtContact(number, name);
}

void SipCallManagerImpl::lookupContact(const QString& number, const QString& fallbackName,
                                       std::function<void(std::optional<BaseContact>)> done)
{
    support_->lookupContact(number, fallbackName, std::move(done));
}

// ---- outgoing calls --------------------------------------------------------------------

void SipCallManagerImpl::onOutgoingNumber(const QString& requested)
{
    if (destroyed_) return;
    try {
        if (!devicePermissionManager_->requestPermission()) return;
    } catch (...) {
        logError(QStringLiteral("outgoing call: permission"), std::current_exception());
        return;
    }
    if (AppUtils::cleanPhoneNumber(requested).isEmpty()) {
        // A row without a number (an anonymous caller): nothing to dial.
        callFlow(QStringLiteral("outgoing call refused — no number"));
        tellEndReason(CallEndReason::notFound);
        return;
    }
    if (sipUAHelper_->hasCurrentCall()) {
        // The controls act on the current call only: a second outgoing call
        // would ring unseen. The current call and its model stay as they are.
        callFlow(QStringLiteral("outgoing call refused — a call is in progress"));
        notice(CustomLocalizationsDelegate::stringsBase->callRefusedCallInProgress());
        return;
    }
    if (!sipUAHelper_->isRegistered()) {
        // Not dialled later either: a call that starts minutes after the
        // click would surprise the user.
        callFlow(QStringLiteral("outgoing call refused — not registered"));
        tellEndReason(CallEndReason::notRegistered);
        fastRegister();
        return;
    }
    const quint64 attempt = ++outgoingAttempt_;
    const QString number = AppUtils::cleanPhoneNumber(requested);
    number_ = number;
    QPointer<SipCallManagerImpl> self(this);
    lookupContact(requested, QString(), [self, attempt, requested, number](std::optional<BaseContact> contact) {
        if (!self || self->destroyed_ || attempt != self->outgoingAttempt_) return;
        if (contact) {
            self->placeOutgoing(attempt, number, contact);
            return;
        }
        // The lookup failed: name the call after the first extension with that number.
        try {
            self->callRepository_->getExtensions([self, attempt, requested, number](const QList<Extension>& list) {
                if (!self || self->destroyed_ || attempt != self->outgoingAttempt_) return;
                std::optional<BaseContact> byExtension;
                for (const Extension& e : list) {
                    if (e.extension == requested) {
                        byExtension = builtContact(e.extension, e.toString());
                        break;
                    }
                }
                self->placeOutgoing(attempt, number, byExtension);
            });
        } catch (...) {
            self->logError(QStringLiteral("outgoing call: extensions"), std::current_exception());
            self->placeOutgoing(attempt, number, std::nullopt);
        }
    });
}

void SipCallManagerImpl::placeOutgoing(quint64 attempt, const QString& number, const std::optional<BaseContact>& contact)
{
    if (sipUAHelper_->hasCurrentCall()) {
        callFlow(QStringLiteral("outgoing call refused — a call is in progress"));
        notice(CustomLocalizationsDelegate::stringsBase->callRefusedCallInProgress());
        return;
    }
    contact_ = contact;
    endingBecause_.reset();
    resetModel();
    currentCall_->state = CallState::INIT_CALL;
    currentCall_->phoneNumber = number;
    currentCall_->contact = contact;
    deriveViewState();
    pendingOutgoing_ = true;
    placedAfterHangUp_ = PlacedAfterHangUp::no;
    publish();
    QPointer<SipCallManagerImpl> self(this);
    startCall(number, [self, attempt](bool placed) {
        if (!self || self->destroyed_) return;
        if (attempt != self->outgoingAttempt_) {
            // Hung up (or overtaken) while it was being placed: end it once
            // the wrapper has taken it as its current call.
            if (placed) {
                self->placedAfterHangUp_ = PlacedAfterHangUp::toEnd;
                // The stack reports the new call on the event loop: end it after that.
                QTimer::singleShot(0, self, [self] {
                    if (self) self->endCallPlacedAfterHangUp();
                });
            }
            return;
        }
        if (!placed) {
            callFlow(QStringLiteral("outgoing call refused — the SIP transport is down"));
            self->refuseOutgoing(CallEndReason::notRegistered);
            if (!self->sipUAHelper_->isRegistered()) self->fastRegister();
        }
    });
}

void SipCallManagerImpl::endCallPlacedAfterHangUp()
{
    if (placedAfterHangUp_ != PlacedAfterHangUp::toEnd || !sipUAHelper_->hasCurrentCall()) return;
    placedAfterHangUp_ = PlacedAfterHangUp::ended;
    callFlow(QStringLiteral("a call placed after hang-up — ending it"));
    sipUAHelper_->hangUp(SipUAHelper::kDecline);
}

void SipCallManagerImpl::startCall(const QString& number, Answer<bool> answer)
{
    QPointer<SipCallManagerImpl> self(this);
    auto place = [self, number, answer] {
        if (!self) return;
        try {
            self->sipUAHelper_->startCall(number, [self, answer](bool placed) {
                if (self && placed) self->pendingOutgoing_ = false;
                answerWith(answer, placed);
            });
        } catch (...) {
            if (self) self->logError(QStringLiteral("startCall"), std::current_exception());
            answerWith(answer, false);
        }
    };
    if (support_->environment().desktop) support_->environment().desktop->stopAudioTest(place);
    else place();
}

void SipCallManagerImpl::refuseOutgoing(CallEndReason reason)
{
    pendingOutgoing_ = false;
    ++outgoingAttempt_;
    number_.clear();
    if (!sipUAHelper_->hasCurrentCall()) {
        resetModel();
        currentCall_->endReason = reason;
        publish();
        deriveViewState();
    }
    notice(callEndReasonText(reason));
}

void SipCallManagerImpl::tellEndReason(CallEndReason reason)
{
    const QString text = callEndReasonText(reason);
    if (text.isEmpty()) return;
    if (currentCall_->state == CallState::NONE) {
        currentCall_->endReason = reason;
        publish();
    }
    notice(text);
}

void SipCallManagerImpl::onMissingDevicesChanged(bool inputMissing, bool outputMissing)
{
    const bool inputGone = inputMissing && !currentCall_->inputMissing;
    const bool outputGone = outputMissing && !currentCall_->outputMissing;
    if (inputMissing == currentCall_->inputMissing && outputMissing == currentCall_->outputMissing) return;
    callFlow(QStringLiteral("audio devices: microphone %1, output %2")
                 .arg(inputMissing ? QStringLiteral("missing") : QStringLiteral("in use"),
                      outputMissing ? QStringLiteral("missing") : QStringLiteral("in use")));
    currentCall_->inputMissing = inputMissing;
    currentCall_->outputMissing = outputMissing;
    publish();
    // One toast (a new toast replaces the one on screen) for what went missing now.
    QStringList gone;
    if (inputGone) gone << CustomLocalizationsDelegate::stringsBase->callNoMicrophone();
    if (outputGone) gone << CustomLocalizationsDelegate::stringsBase->callNoAudioOutput();
    if (!gone.isEmpty()) notice(gone.join(QLatin1Char(' ')));
}

// ---- wrapper reports ------------------------------------------------------------------

void SipCallManagerImpl::onCallConnected(const QString& number, const QString& displayName)
{
    callFlow(QStringLiteral("callConnected (number=%1) — call is up").arg(number));
    if (placedAfterHangUp_ != PlacedAfterHangUp::no) {
        endCallPlacedAfterHangUp();
        return;
    }
    currentCall_->state = CallState::OUTGOING_PROGRESS_IN;
    const quint64 generation = callGeneration_;
    QPointer<SipCallManagerImpl> self(this);
    lookupContact(number, displayName, [self, generation, number](std::optional<BaseContact> contact) {
        // The call ended (or another took its place) during the lookup.
        if (!self || self->destroyed_ || generation != self->callGeneration_ || !self->sipUAHelper_->hasCurrentCall())
            return;
        self->contact_ = contact;
        self->currentCall_->phoneNumber = number;
        self->currentCall_->contact = contact;
        self->currentCall_->duration = 0;
        self->currentCall_->hold = false;
        self->startDurationTimer();
        self->deriveViewState();
        self->publish();
        if (DesktopCallServices* desktop = self->support_->desktop()) {
            desktop->cancelIncomingNotification();
            desktop->dismissCard(true);
            desktop->stopRingtone();
        }
    });
}

void SipCallManagerImpl::startDurationTimer()
{
    durationTimer_->cancel();
    QPointer<SipCallManagerImpl> self(this);
    durationTimer_->start(kDurationTickMs, [self] {
        if (self) self->onDurationTick();
    });
}

void SipCallManagerImpl::onDurationTick()
{
    // Re-armed first: the callbacks below may take their time.
    startDurationTimer();
    currentCall_->duration += 1;
    if (heldCall_) heldCall_->duration += 1;
    const QString text = Calendar::secondsToDurationStringPlayFormat(currentCall_->duration);
    answerWith(timerChangedOut_, text);
    answerWith(timerChangedIn_, text);
}

void SipCallManagerImpl::onCallEnded(CallEndReason reason)
{
    durationTimer_->cancel();
    clearPendingAccept();
    number_.clear();
    if (endingBecause_) reason = *std::exchange(endingBecause_, std::nullopt);
    callFlow(QStringLiteral("call ended (reason %1)").arg(int(reason)));
    resetModel();
    currentCall_->endReason = reason;
    publish();
    deriveViewState();
    if (const QString text = callEndReasonText(reason); !text.isEmpty()) notice(text);
    heldCall_.reset();
    if (DesktopCallServices* desktop = support_->desktop()) {
        desktop->clearCallWaiting();
        desktop->cancelIncomingNotification();
        desktop->dismissCard(false);
        desktop->stopRingtone();
    }
    pendingOutgoing_ = false;
    placedAfterHangUp_ = PlacedAfterHangUp::no;
}

void SipCallManagerImpl::onHoldStateChanged(HoldState state)
{
    currentCall_->hold = state == HoldState::localHold;
    currentCall_->remoteHold =
        state == HoldState::remoteHold || (state == HoldState::localHold && sipUAHelper_->isRemoteHeld());
    publish();
    deriveViewState();
}

void SipCallManagerImpl::onIceStateChanged(IceConnectionState state)
{
    currentCall_->iceState = state;
    publish();
    if (state == IceConnectionState::failed) {
        if (logger_) logger_->log(QStringLiteral("[CALL FLOW] media path failed — hanging up"));
        if (sipUAHelper_->hasCurrentCall()) endingBecause_ = CallEndReason::mediaLost;
        handUpCall(false, {});
    }
}

// ---- pending accept ------------------------------------------------------------------------

void SipCallManagerImpl::setPendingAccept(const QString& number)
{
    pendingAccept_ = true;
    pendingAcceptNumber_ = number;
    QPointer<SipCallManagerImpl> self(this);
    pendingAcceptTimer_->start(kPendingAcceptMs, [self] {
        if (!self || !self->pendingAccept_ || self->sipUAHelper_->hasCurrentCall()) return;
        callFlow(QStringLiteral("pendingAccept timeout — no INVITE arrived, clearing flag"));
        self->pendingAccept_ = false;
        self->pendingAcceptNumber_.clear();
        IncomingCallService::instance().endAllCalls();
        self->resetModel();
        self->publish();
        self->deriveViewState();
    });
}

void SipCallManagerImpl::clearPendingAccept()
{
    pendingAccept_ = false;
    pendingAcceptNumber_.clear();
    pendingAcceptTimer_->cancel();
}

// ---- call controls -------------------------------------------------------------------------

void SipCallManagerImpl::pickUpCall(Done done)
{
    // The views' Accept answers a ringing call the way the card and the
    // notification do: with the retrying answer sequence, connected only
    // once the stack says so.
    if (isUnansweredIncoming()) {
        if (currentCall_->state == CallState::INCOMING) acceptFromDesktop();
        else answerWithRetry();
        answerWith(done);
        return;
    }
    answerOnce(std::move(done));
}

void SipCallManagerImpl::handUpCall(bool /*hard*/, Done done)
{
    if (DesktopCallServices* desktop = support_->desktop()) desktop->stopRingtone();
    try {
        if (sipUAHelper_->hasCurrentCall()) {
            sipUAHelper_->hangUp(SipUAHelper::kDecline);
        } else if (pendingOutgoing_ || pendingAccept_ || currentCall_->state != CallState::NONE) {
            // No SIP call yet (being placed, or an accept waiting for its
            // INVITE): drop it now, so nothing is dialled or answered later.
            callFlow(QStringLiteral("hang-up without a SIP call — pending call dropped"));
            pendingOutgoing_ = false;
            ++outgoingAttempt_;
            clearPendingAccept();
            number_.clear();
            durationTimer_->cancel();
            resetModel();
            publish();
            deriveViewState();
        }
    } catch (...) {
        logError(QStringLiteral("handUpCall"), std::current_exception());
    }
    answerWith(done);
}

void SipCallManagerImpl::holdAction(Answer<bool> answer)
{
    bool held = false;
    try {
        held = sipUAHelper_->hold();
    } catch (...) {
        logError(QStringLiteral("holdAction"), std::current_exception());
    }
    answerWith(answer, held);
}

void SipCallManagerImpl::muteAction(Answer<bool> answer)
{
    try {
        const bool value = !currentCall_->mute;
        sipUAHelper_->mute(value);
        currentCall_->mute = value;
        publish();
        deriveViewState();
    } catch (...) {
        logError(QStringLiteral("muteAction"), std::current_exception());
        answerWith(answer, false);
        return;
    }
    answerWith(answer, true);
}

void SipCallManagerImpl::enableSpeaker(Answer<bool> answer)
{
    try {
        currentCall_->speaker = !currentCall_->speaker;
        sipUAHelper_->enableSpeaker(currentCall_->speaker);
        if (currentCall_->speaker && currentCall_->bluetooth) currentCall_->bluetooth = false;
        publish();
        deriveViewState();
    } catch (...) {
        logError(QStringLiteral("enableSpeaker"), std::current_exception());
        answerWith(answer, false);
        return;
    }
    answerWith(answer, true);
}

void SipCallManagerImpl::setBluetooth(Answer<int> answer)
{
    try {
        currentCall_->bluetooth = !currentCall_->bluetooth;
        if (currentCall_->bluetooth && currentCall_->speaker) {
            currentCall_->speaker = false;
            sipUAHelper_->enableSpeaker(false);
        }
        publish();
        deriveViewState();
    } catch (...) {
        logError(QStringLiteral("setBluetooth"), std::current_exception());
        answerWith(answer, -1);
        return;
    }
    answerWith(answer, 0);
}

void SipCallManagerImpl::sendTone(const QString& tone, Answer<QString> answer)
{
    try {
        sipUAHelper_->sendDTMF(tone);
    } catch (...) {
        logError(QStringLiteral("sendTone"), std::current_exception());
    }
    answerWith(answer, tone);
}

void SipCallManagerImpl::transfer(const QString& target, Done done)
{
    try {
        sipUAHelper_->transfer(target);
    } catch (...) {
        logError(QStringLiteral("transfer"), std::current_exception());
    }
    answerWith(done);
}

void SipCallManagerImpl::connectingWaiting(const QString& /*ignored*/, Done done)
{
    // A ringing call is shown connected once it is, not before.
    if (isUnansweredIncoming()) {
        answerWith(done);
        return;
    }
    currentCall_->state = CallState::OUTGOING_PROGRESS_IN;
    publish();
    deriveViewState();
    answerWith(done);
}

void SipCallManagerImpl::returnToCall(Done done)
{
    connectingWaiting(QString(), std::move(done));
}

void SipCallManagerImpl::callInProgressOut(Done done)
{
    if (currentCall_->state != CallState::NONE) {
        currentCall_->state = CallState::OUTGOING_PROGRESS_OUT;
        publish();
        deriveViewState();
    }
    answerWith(done);
}

void SipCallManagerImpl::inCallPage()
{
    currentCall_->insideCallPage = true;
}

void SipCallManagerImpl::outCallPage()
{
    currentCall_->insideCallPage = false;
}

// ---- incoming calls, answering and call waiting -------------------------------------

void SipCallManagerImpl::installIncomingCallHandling()
{
    QPointer<SipCallManagerImpl> self(this);
    auto guarded = [self](auto member) {
        return [self, member](auto&&... args) {
            if (self && !self->destroyed_) (self.data()->*member)(std::forward<decltype(args)>(args)...);
        };
    };
    IncomingCallListener incoming;
    incoming.onIncomingCall = [self](const QString& number, bool /*video*/, const QString& displayName) {
        if (self && !self->destroyed_) self->onIncomingCall(number, displayName);
    };
    sipUAHelper_->setIncomingCallListener(std::move(incoming));

    CallWaitingListener waiting;
    waiting.onWaitingCall = guarded(&SipCallManagerImpl::onWaitingCall);
    waiting.onWaitingEnded = guarded(&SipCallManagerImpl::onWaitingEnded);
    waiting.onHeldEnded = guarded(&SipCallManagerImpl::onHeldEnded);
    waiting.onHeldRestored = guarded(&SipCallManagerImpl::onHeldRestored);
    sipUAHelper_->setCallWaitingListener(std::move(waiting));
    sipUAHelper_->setCallWaitingEnabled(true);

    if (DesktopCallServices* desktop = support_->desktop()) {
        DesktopCallActions actions;
        actions.notificationAccept = guarded(&SipCallManagerImpl::acceptFromDesktop);
        actions.notificationDecline = guarded(&SipCallManagerImpl::declineFromDesktop);
        actions.notificationOpen = guarded(&SipCallManagerImpl::openFromNotification);
        actions.cardAccept = guarded(&SipCallManagerImpl::acceptFromDesktop);
        actions.cardDecline = guarded(&SipCallManagerImpl::declineFromDesktop);
        actions.acceptWaiting = guarded(&SipCallManagerImpl::acceptWaitingCall);
        actions.rejectWaiting = guarded(&SipCallManagerImpl::rejectWaitingCall);
        actions.swap = guarded(&SipCallManagerImpl::swapCalls);
        actions.hangUpHeld = [self] {
            if (self && !self->destroyed_) self->sipUAHelper_->hangUpHeld();
        };
        desktop->setActions(std::move(actions));
    }
}

QString SipCallManagerImpl::shownName(const std::optional<BaseContact>& contact, const QString& fallback)
{
    return contact ? contact->displayName() : fallback;
}

bool SipCallManagerImpl::isUnansweredIncoming() const
{
    return incomingGeneration_ == callGeneration_ && sipUAHelper_->hasCurrentCall() &&
           !sipUAHelper_->isCurrentConnected() &&
           (currentCall_->state == CallState::INCOMING || currentCall_->state == CallState::INIT_CALL);
}

void SipCallManagerImpl::onIncomingCall(const QString& number, const QString& displayName)
{
    callFlow(QStringLiteral("SIP INVITE received (number=%1)").arg(number));
    if (dnd_->refusesCalls()) {
        callFlow(QStringLiteral("DND active — rejecting INVITE with 486"));
        sipUAHelper_->hangUp(SipUAHelper::kBusyHere);
        clearPendingAccept();
        IncomingCallService::instance().endAllCalls();
        return;
    }
    pendingOutgoing_ = false;
    number_ = number;
    // The call's own model from now on: a lookup still running for an
    // earlier call changes nothing.
    resetModel();
    const quint64 generation = callGeneration_;
    incomingGeneration_ = generation;
    QPointer<SipCallManagerImpl> self(this);
    lookupContact(number, displayName, [self, generation, number, displayName](std::optional<BaseContact> contact) {
        // The call ended (or another took its place) during the lookup:
        // nothing rings and nothing shows.
        if (!self || self->destroyed_ || generation != self->callGeneration_ || !self->sipUAHelper_->hasCurrentCall())
            return;
        self->presentIncoming(number, displayName, contact);
    });
}

void SipCallManagerImpl::presentIncoming(const QString& number, const QString& displayName,
                                         const std::optional<BaseContact>& contact)
{
    contact_ = contact;
    currentCall_->phoneNumber = number;
    currentCall_->contact = contact;
    if (pendingAccept_) {
        const bool same = pendingAcceptNumber_ == number;
        clearPendingAccept();
        if (same) {
            currentCall_->state = CallState::INIT_CALL;
            publish();
            deriveViewState();
            callFlow(QStringLiteral("INVITE arrived with pendingAccept → auto-answer"));
            answerWithRetry(true);
            return;
        }
        // Kept for another caller: this one rings like any call.
        callFlow(QStringLiteral("pendingAccept was for another call — dropped"));
    }
    currentCall_->state = CallState::INCOMING;
    publish();
    deriveViewState();
    DesktopCallServices* desktop = support_->desktop();
    if (!desktop) return;
    desktop->stopAudioTest({});
    desktop->startRingtone();
    const QString name = shownName(contact, displayName);
    if (desktop->isWindowInFront()) return;
    const quint64 generation = callGeneration_;
    desktop->showIncomingNotification(name, number);
    // Answered, declined or ended meanwhile: no card.
    if (generation == callGeneration_ && currentCall_->state == CallState::INCOMING) desktop->showCard(name, number);
}

void SipCallManagerImpl::answerOnce(Done done)
{
    if (DesktopCallServices* desktop = support_->desktop()) desktop->stopRingtone();
    if (!sipUAHelper_->hasCurrentCall()) {
        // Its SIP call is missing. An accept is kept only for the call the
        // user saw (and only that caller's INVITE answers it); without one,
        // it would open the microphone on whichever call came next.
        const bool seen = incomingGeneration_ == callGeneration_ && !currentCall_->phoneNumber.isEmpty() &&
                          (currentCall_->state == CallState::INCOMING || currentCall_->state == CallState::INIT_CALL);
        if (!seen) {
            callFlow(QStringLiteral("accept without a call — not kept"));
            answerWith(done);
            return;
        }
        setPendingAccept(currentCall_->phoneNumber);
        if (!sipUAHelper_->isRegistered()) fastRegister();
        answerWith(done);
        return;
    }
    if (currentCall_->state == CallState::NONE) {
        // The SIP call is not shown yet (its contact is being looked up):
        // an Accept from a view that still shows nothing answers nothing.
        callFlow(QStringLiteral("accept with no call shown — ignored"));
        answerWith(done);
        return;
    }
    try {
        sipUAHelper_->answer([done] { answerWith(done); });
    } catch (...) {
        logError(QStringLiteral("pickUpCall"), std::current_exception());
        answerWith(done);
    }
}

void SipCallManagerImpl::answerWithRetry(bool restart)
{
    if (!restart) {
        if (answerInProgress_) return;
        if (lastAnswerAt_ && lastAnswerAt_->msecsTo(now()) <= kAnswerRepeatMs) return;
    }
    answerInProgress_ = true;
    lastAnswerAt_ = now();
    QPointer<SipCallManagerImpl> self(this);
    answerFirstTimer_->start(0, [self] {
        if (!self) return;
        callFlow(QStringLiteral("answer attempt #1"));
        self->answerOnce({});
    });
    answerRetryTimer_->start(kAnswerRetryMs, [self] {
        if (!self) return;
        const CallState state = self->currentCall_->state;
        if (state == CallState::OUTGOING_PROGRESS_IN || state == CallState::OUTGOING_PROGRESS_OUT ||
            state == CallState::HOLD || !self->sipUAHelper_->hasCurrentCall())
            return;
        callFlow(QStringLiteral("answer attempt #2 (retry — not in progress)"));
        self->answerOnce({});
    });
    answerFreeTimer_->start(kAnswerFreeMs, [self] {
        if (self) self->answerInProgress_ = false;
    });
}

void SipCallManagerImpl::acceptFromDesktop()
{
    DesktopCallServices* desktop = support_->desktop();
    if (desktop && desktop->waitingCall()) {
        desktop->bringToFront();
        acceptWaitingCall();
        return;
    }
    if (desktop) {
        if (desktop->isCardActive()) desktop->dismissCard(true);
        else desktop->bringToFront();
        desktop->cancelIncomingNotification();
    }
    if (!sipUAHelper_->hasCurrentCall() || currentCall_->state != CallState::INCOMING) return;
    currentCall_->state = CallState::INIT_CALL;
    publish();
    deriveViewState();
    answerWithRetry();
}

void SipCallManagerImpl::declineFromDesktop()
{
    DesktopCallServices* desktop = support_->desktop();
    if (desktop && desktop->waitingCall()) {
        desktop->cancelIncomingNotification();
        sipUAHelper_->rejectWaiting();
        return;
    }
    if (desktop) {
        desktop->dismissCard(false);
        desktop->cancelIncomingNotification();
    }
    handUpCall(false, {});
}

void SipCallManagerImpl::openFromNotification()
{
    DesktopCallServices* desktop = support_->desktop();
    if (!desktop) return;
    if (desktop->isCardActive()) desktop->dismissCard(true);
    else desktop->bringToFront();
}

void SipCallManagerImpl::onWaitingCall(const QString& number, const QString& displayName)
{
    if (dnd_->refusesCalls()) {
        // Do-not-disturb refuses every call, the second one too.
        callFlow(QStringLiteral("DND active — rejecting the second INVITE with 486"));
        sipUAHelper_->rejectWaiting();
        return;
    }
    const quint64 generation = ++waitingGeneration_;
    QPointer<SipCallManagerImpl> self(this);
    lookupContact(number, displayName, [self, generation, number, displayName](std::optional<BaseContact> contact) {
        if (!self || self->destroyed_ || generation != self->waitingGeneration_ || !self->sipUAHelper_->hasWaitingCall())
            return;
        self->waitingContact_ = contact;
        DesktopCallServices* desktop = self->support_->desktop();
        if (!desktop) return;
        const QString name = shownName(contact, displayName);
        desktop->setWaitingCall(DesktopOtherCall{number, name});
        desktop->startWaitingTone();
        if (!desktop->isWindowInFront()) desktop->showIncomingNotification(name, number);
    });
}

void SipCallManagerImpl::onWaitingEnded()
{
    ++waitingGeneration_;
    waitingContact_.reset();
    if (DesktopCallServices* desktop = support_->desktop()) {
        desktop->stopWaitingTone();
        desktop->setWaitingCall(std::nullopt);
        desktop->cancelIncomingNotification();
    }
}

void SipCallManagerImpl::onHeldEnded()
{
    heldCall_.reset();
    if (DesktopCallServices* desktop = support_->desktop()) desktop->setHeldCall(std::nullopt);
}

void SipCallManagerImpl::onHeldRestored(const QString& number, const QString& /*displayName*/)
{
    std::shared_ptr<SipCallModel> restored = heldCall_;
    if (!restored) {
        restored = std::make_shared<SipCallModel>();
        restored->phoneNumber = number;
        restored->state = CallState::OUTGOING_PROGRESS_IN;
    }
    heldCall_.reset();
    if (DesktopCallServices* desktop = support_->desktop()) desktop->setHeldCall(std::nullopt);
    restored->hold = true;
    currentCall_ = restored;
    ++callGeneration_;
    number_ = restored->phoneNumber;
    contact_ = restored->contact;
    publish();
    deriveViewState();
}

void SipCallManagerImpl::acceptWaitingCall()
{
    DesktopCallServices* desktop = support_->desktop();
    const std::optional<DesktopOtherCall> waiting = desktop ? desktop->waitingCall() : std::nullopt;
    if (!waiting) return;
    ++waitingGeneration_;
    desktop->stopWaitingTone();
    desktop->setWaitingCall(std::nullopt);
    desktop->cancelIncomingNotification();
    if (!sipUAHelper_->hasWaitingCall() || !sipUAHelper_->hasCurrentCall()) {
        // The caller gave up a moment ago.
        waitingContact_.reset();
        return;
    }
    // The contact was looked up when the call began to wait.
    const std::optional<BaseContact> contact = std::exchange(waitingContact_, std::nullopt);
    currentCall_->hold = true;
    heldCall_ = currentCall_;
    desktop->setHeldCall(DesktopOtherCall{heldCall_->phoneNumber, shownName(heldCall_->contact, QString())});
    number_ = waiting->number;
    contact_ = contact ? contact : std::optional<BaseContact>(builtContact(waiting->number, waiting->name));
    resetModel();
    currentCall_->phoneNumber = waiting->number;
    currentCall_->contact = contact_;
    currentCall_->state = CallState::INIT_CALL;
    publish();
    deriveViewState();
    sipUAHelper_->acceptWaiting([](bool accepted) {
        if (!accepted) callFlow(QStringLiteral("acceptWaiting failed — the waiting call is gone"));
    });
}

void SipCallManagerImpl::rejectWaitingCall()
{
    if (DesktopCallServices* desktop = support_->desktop()) desktop->cancelIncomingNotification();
    sipUAHelper_->rejectWaiting();
}

void SipCallManagerImpl::swapCalls()
{
    if (!heldCall_ || !sipUAHelper_->swapCalls()) return;
    std::shared_ptr<SipCallModel> former = heldCall_;
    currentCall_->hold = true;
    heldCall_ = currentCall_;
    if (DesktopCallServices* desktop = support_->desktop())
        desktop->setHeldCall(DesktopOtherCall{heldCall_->phoneNumber, shownName(heldCall_->contact, QString())});
    former->hold = false;
    currentCall_ = former;
    ++callGeneration_;
    number_ = former->phoneNumber;
    contact_ = former->contact;
    publish();
    deriveViewState();
}
