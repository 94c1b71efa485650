#include "sip/sip_ua_helper.h"

#include "sip/sdp_codec_optimizer.h"
#include "utils/one_shot_timer_impl.h"

#include <QDebug>
#include <QMetaEnum>

namespace {

void trace(const QString& line)
{
    qDebug().noquote() << QStringLiteral("[SipUAHelper] ") + line;
}

template <class E>
QString enumName(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
}

QString directionName(const SipStackCall* call)
{
    return call->direction() == SipStackCall::Direction::Incoming ? QStringLiteral("incoming")
                                                                  : QStringLiteral("outgoing");
}

bool isFinal(SipCallEvent::Type type)
{
    return type == SipCallEvent::Type::Ended || type == SipCallEvent::Type::Failed;
}

template <class F, class... A>
void notify(const F& f, A&&... args)
{
    if (f) f(std::forward<A>(args)...);
}

} // namespace

const QStringList& SipUAHelper::parkSlotCodes()
{
    static const QStringList codes = {QStringLiteral("*5901"), QStringLiteral("*5902"), QStringLiteral("*5903"),
                                      QStringLiteral("*5904")};
    return codes;
}

SipUAHelper::SipUAHelper(std::unique_ptr<SipStackAgent> primaryAgent, std::function<bool()> networkQualityGood,
                         QList<QSslCertificate> extraCaCertificates, QObject* parent)
    : QObject(parent), primaryAgent_(std::move(primaryAgent)), networkQualityGood_(std::move(networkQualityGood)),
      extraCaCertificates_(std::move(extraCaCertificates))
{
}

SipUAHelper::~SipUAHelper()
{
    dispose();
    for (SipStackCall* c : {currentCall_.data(), heldCall_.data()}) {
        if (c) {
            c->setIceStateListener({});
            c->setMissingDevicesListener({});
        }
    }
}

void SipUAHelper::setTimerFactory(TimerFactory factory)
{
    timerFactory_ = std::move(factory);
    iceDisconnectTimer_.reset();
}

QDateTime SipUAHelper::now() const
{
    return clock_ ? clock_() : QDateTime::currentDateTime();
}

void SipUAHelper::init()
{
    if (attached_) return;
    attached_ = true;
    SipStackAgent* a = primaryAgent_.get();
    connect(a, &SipStackAgent::registrationStateChanged, this,
            [this](SipUserAgent::RegistrationState s, int, const QString&) { onRegistrationState(s); });
    connect(a, &SipStackAgent::transportStateChanged, this, &SipUAHelper::onTransportState);
    connect(a, &SipStackAgent::callEvent, this, &SipUAHelper::onCallEvent);
    connect(a, &SipStackAgent::notifyReceived, this, &SipUAHelper::onNotify);
    connect(a, &SipStackAgent::messageReceived, this, [] { trace(QStringLiteral("New SIP message")); });
}

void SipUAHelper::dispose()
{
    stopIceMonitoring();
    if (attached_) {
        attached_ = false;
        disconnect(primaryAgent_.get(), nullptr, this, nullptr);
    }
}

// ---- registration -----------------------------------------------------------

QStringList SipUAHelper::dndHeader() const
{
    return {QStringLiteral("X-DND: ") + (dnd_ ? QStringLiteral("1") : QStringLiteral("0"))};
}

void SipUAHelper::registerAccount(const QString& authorizationUser, const QString& displayName,
                                  const QString& domain, const QString& password, const QString& uriUser,
                                  const QString& webSocketUrl)
{
    SipUserAgentSettings s;
    s.webSocketUrl = QUrl(webSocketUrl);
    s.origin = QStringLiteral("https://") + domain;
    s.extraCaCertificates = extraCaCertificates_;
    s.sipUri = QStringLiteral("sip:") + uriUser + QLatin1Char('@') + domain;
    s.authorizationUser = authorizationUser;
    s.password = password;
    s.displayName = displayName;
    s.userAgent = QStringLiteral("Quorvix-Mobile-SIP");
    s.registerOnStart = true;
    s.registerExpires = kRegisterExpires;
    s.extraRegisterHeaders = dndHeader();
    settings_ = s;
    uaStartedAt_ = now();
    const RunEnd end = captureRunEnd();
    // The stack stops a running agent before it starts again.
    primaryAgent_->start(s);
    reportRunEnded(end);
}

void SipUAHelper::setDnd(bool value)
{
    dnd_ = value;
    if (settings_) {
        settings_->extraRegisterHeaders = dndHeader();
        primaryAgent_->setExtraRegisterHeaders(settings_->extraRegisterHeaders);
    }
    if (registered_) primaryAgent_->registerNow();
}

void SipUAHelper::unregister()
{
    // Stopping removes our registration first, then closes the transport.
    const RunEnd end = captureRunEnd();
    primaryAgent_->stop();
    reportRunEnded(end);
}

void SipUAHelper::closePrimarySocket()
{
    if (!registered_) return;
    const RunEnd end = captureRunEnd();
    primaryAgent_->stop();
    reportRunEnded(end);
}

SipUAHelper::RunEnd SipUAHelper::captureRunEnd() const
{
    return RunEnd{registered_, transportConnected_, !currentCall_.isNull(), !waitingCall_.isNull(),
                  !heldCall_.isNull()};
}

void SipUAHelper::reportRunEnded(const RunEnd& end)
{
    // The stack delivers nothing of a run it stopped: the end of that run's
    // calls, registration and transport is reported here instead.
    stopIceMonitoring();
    for (SipStackCall* c : {currentCall_.data(), heldCall_.data()}) {
        if (c) {
            c->setIceStateListener({});
            c->setMissingDevicesListener({});
        }
    }
    currentCall_.clear();
    waitingCall_.clear();
    heldCall_.clear();
    transferCall_.clear();
    wantedHold_.clear();
    currentConnected_ = false;
    answering_ = false;
    onHold_ = false;
    remoteHeld_ = false;
    muted_ = false;
    registered_ = false;
    transportConnected_ = false;
    if (end.hadWaiting) notify(callWaitingListener_.onWaitingEnded);
    if (end.hadHeld) notify(callWaitingListener_.onHeldEnded);
    if (end.hadCurrent) notify(callListener_.onCallEnded, CallEndReason::hungUp);
    if (end.wasConnected) notify(registerListener_.onTransportChanged, false);
    if (end.wasRegistered) notify(registerListener_.onUnregistered);
}

void SipUAHelper::onRegistrationState(SipUserAgent::RegistrationState state)
{
    using S = SipUserAgent::RegistrationState;
    trace(QStringLiteral("Registration state: ") + enumName(state));
    switch (state) {
    case S::Registered:
        registered_ = true;
        notify(registerListener_.onRegistered);
        break;
    case S::Failed:
        registered_ = false;
        notify(registerListener_.onRegistrationFailed);
        break;
    case S::Unregistered:
        if (primaryAgent_->isRegistered()) {
            trace(QStringLiteral("Evento de la UA anterior ignorado (la actual sigue conectada/registrada)"));
            return;
        }
        registered_ = false;
        notify(registerListener_.onUnregistered);
        break;
    case S::Registering:
        break;
    }
}

void SipUAHelper::onTransportState(SipTransport::State state)
{
    trace(QStringLiteral("Transport state: ") + enumName(state));
    switch (state) {
    case SipTransport::State::Connected:
        transportConnected_ = true;
        notify(registerListener_.onTransportChanged, true);
        break;
    case SipTransport::State::Disconnected:
        if (primaryAgent_->isConnected()) {
            trace(QStringLiteral("Evento de la UA anterior ignorado (la actual sigue conectada/registrada)"));
            return;
        }
        transportConnected_ = false;
        notify(registerListener_.onTransportChanged, false);
        break;
    case SipTransport::State::Connecting:
        break;
    }
}

void SipUAHelper::onNotify(const QString& subscriptionTarget, const QString& from, const QByteArray& body)
{
    trace(QStringLiteral("New NOTIFY from=") + from);
    // The slot comes from our own subscription, never from what the NOTIFY claims.
    if (parkingNotifyHook_) parkingNotifyHook_(subscriptionTarget, QString::fromUtf8(body));
}

void SipUAHelper::subscribeParkSlots(const QString& domain)
{
    for (const QString& code : parkSlotCodes()) {
        const QString target = QStringLiteral("sip:park+") + code + QLatin1Char('@') + domain;
        if (primaryAgent_->subscribe(target, QStringLiteral("dialog"), QStringLiteral("application/dialog-info+xml"))) {
            trace(QStringLiteral("SUBSCRIBE dialog → ") + target);
        } else {
            trace(QStringLiteral("subscribe error ") + target + QStringLiteral(": not sent (no connection or bad address)"));
        }
    }
}

// ---- calls ------------------------------------------------------------------

int SipUAHelper::captureSampleRate() const
{
    return networkQualityGood_ && networkQualityGood_() ? 16000 : 8000;
}

void SipUAHelper::runAudioDevicesStep(std::function<void()> next)
{
    if (!audioDevicesStep_) {
        next();
        return;
    }
    QPointer<SipUAHelper> self(this);
    audioDevicesStep_([self, next = std::move(next)] {
        if (self) next();
    });
}

void SipUAHelper::startCall(const QString& target, std::function<void(bool)> done)
{
    runAudioDevicesStep([this, target, done = std::move(done)] {
        bool placed = false;
        if (currentCall_) {
            // A second outgoing call would ring the far end unseen and unreachable
            // by the controls, which act on the current call only.
            trace(QStringLiteral("startCall refused: a call is in progress"));
        } else {
            placed = primaryAgent_->call(target, [](const QString& sdp) {
                return SdpCodecOptimizer::prioritizeG722(sdp);
            }) != nullptr;
            if (!placed) trace(QStringLiteral("startCall refused by the stack (transport down or bad target)"));
        }
        notify(done, placed);
    });
}

void SipUAHelper::answer(std::function<void()> done)
{
    if (!currentCall_ || answering_) {
        notify(done);
        return;
    }
    answering_ = true;
    QPointer<SipStackCall> call = currentCall_;
    runAudioDevicesStep([this, call, done = std::move(done)] {
        if (call && call == currentCall_) call->answer();
        notify(done);
    });
}

void SipUAHelper::hangUp(int statusCode)
{
    if (currentCall_) currentCall_->hangUp(statusCode);
}

bool SipUAHelper::hold()
{
    if (!currentCall_) return false;
    setWantedHold(currentCall_, !onHold_);
    return true;
}

bool SipUAHelper::mute(bool value)
{
    muted_ = value;
    if (currentCall_) currentCall_->mute(value);
    return muted_;
}

void SipUAHelper::sendDTMF(const QString& tones)
{
    if (currentCall_) currentCall_->sendDtmf(tones);
}

void SipUAHelper::transfer(const QString& target)
{
    if (!currentCall_) return;
    transferCall_ = currentCall_;
    transferTarget_ = target;
    trace(QStringLiteral("REFER → ") + target);
    currentCall_->refer(target);
}

void SipUAHelper::enableSpeaker(bool value)
{
    speakerOn_ = value;
}

// ---- call events ------------------------------------------------------------

void SipUAHelper::onCallEvent(SipStackCall* call, const SipCallEvent& event)
{
    if (!call) return;
    trace(QStringLiteral("Call state: ") + SipCallEvent::typeName(event.type) + QStringLiteral(" | direction: ") +
          directionName(call));
    QPointer<SipStackCall> guard(call);
    dispatchCallEvent(call, event);
    if (!guard) return;
    if (isFinal(event.type)) wantedHold_.remove(call);
    else applyWantedHold(call);
}

void SipUAHelper::setWantedHold(SipStackCall* call, bool held)
{
    wantedHold_.insert(call, held);
    applyWantedHold(call);
}

void SipUAHelper::applyWantedHold(SipStackCall* call)
{
    // The stack sends a hold or resume only when no other offer is under way
    // and the call is confirmed; what it could not send yet goes out after
    // the call's next event.
    const auto it = wantedHold_.constFind(call);
    if (it == wantedHold_.constEnd() || call->isLocalHold() == *it) return;
    if (*it) call->hold();
    else call->unhold();
}

void SipUAHelper::dispatchCallEvent(SipStackCall* call, const SipCallEvent& event)
{
    // The outcome of our REFER, also when its call was put on hold meanwhile.
    if (call == transferCall_ &&
        (event.type == SipCallEvent::Type::ReferProgress || event.type == SipCallEvent::Type::ReferFailed)) {
        onTransferEvent(call, event);
        return;
    }
    // A waiting or held call's own events go to it first, also when no call is
    // current at the moment (the waiting call rejected as the current one ended).
    if (call == waitingCall_ || call == heldCall_) {
        routeSecondCall(call, event);
        return;
    }
    if (currentCall_ && call != currentCall_) {
        if (routeSecondCall(call, event)) return;
        if (event.type == SipCallEvent::Type::New && call->direction() == SipStackCall::Direction::Incoming) {
            trace(QStringLiteral("Llamada en curso — rechazando 2º INVITE con 486 Busy Here"));
            call->hangUp(kBusyHere);
        }
        return;
    }
    if (!currentCall_) {
        // Only a new call becomes the current one: a late event of a call
        // that is gone or was refused must not take its place.
        if (event.type != SipCallEvent::Type::New) return;
        currentCall_ = call;
    }
    handleCurrentCallEvent(call, event);
}

void SipUAHelper::handleCurrentCallEvent(SipStackCall* call, const SipCallEvent& event)
{
    using T = SipCallEvent::Type;
    const bool local = event.originator == SipCallEvent::Originator::Local;
    switch (event.type) {
    case T::New:
        answering_ = false;
        if (call->direction() == SipStackCall::Direction::Incoming) {
            notify(incomingCallListener_.onIncomingCall, call->remoteUser(), false, call->remoteDisplayName());
        }
        break;
    case T::Progress:
        break;
    case T::Accepted:
    case T::Confirmed:
        callConnected(call);
        break;
    case T::Hold:
    case T::Unhold:
        // Our own hold and the other party's are kept apart: the Hold
        // control toggles ours only.
        if (local) onHold_ = event.type == T::Hold;
        else remoteHeld_ = event.type == T::Hold;
        reportHoldState();
        break;
    case T::Muted:
        muted_ = true;
        break;
    case T::Unmuted:
        muted_ = false;
        break;
    case T::ReInvite:
        trace(QStringLiteral("New ReINVITE"));
        break;
    case T::Refer:
        trace(QStringLiteral("Call REFER received"));
        break;
    case T::ReferProgress:
    case T::ReferFailed:
        break;
    case T::Ended:
    case T::Failed:
        trace(QStringLiteral("Call %1: %2 %3 %4 %5")
                  .arg(SipCallEvent::typeName(event.type), SipCallEvent::originatorName(event.originator))
                  .arg(event.statusCode)
                  .arg(SipCallEvent::causeName(event.cause), event.text));
        callEnded(callEndReasonOf(event));
        break;
    }
}

void SipUAHelper::reportHoldState()
{
    const HoldState state = onHold_ ? HoldState::localHold : remoteHeld_ ? HoldState::remoteHold : HoldState::active;
    notify(holdStateListener_.onHoldStateChanged, state);
}

void SipUAHelper::callConnected(SipStackCall* call)
{
    currentConnected_ = true;
    if (call->hasMedia()) startIceMonitoring(call);
    notify(callListener_.onCallConnected, call->remoteUser(), call->remoteDisplayName());
}

void SipUAHelper::callEnded(CallEndReason reason)
{
    stopIceMonitoring();
    answering_ = false;
    onHold_ = false;
    remoteHeld_ = false;
    muted_ = false;
    if (transferCall_ == currentCall_) transferCall_.clear();
    currentCall_.clear();
    currentConnected_ = false;
    if (heldCall_) {
        restoreHeld();
        return;
    }
    if (waitingCall_) rejectWaiting();
    notify(callListener_.onCallEnded, reason);
}

void SipUAHelper::onTransferEvent(SipStackCall* call, const SipCallEvent& event)
{
    const QString target = transferTarget_;
    if (event.type == SipCallEvent::Type::ReferFailed) {
        trace(QStringLiteral("transfer to %1 failed: %2 %3").arg(target).arg(event.statusCode).arg(event.text));
        transferCall_.clear();
        notify(transferListener_.onTransferFailed, target, event.statusCode, event.text);
        return;
    }
    // The REFER's own 2xx only says the far end will try; the final word is
    // the status line of its NOTIFY (a sipfrag, "SIP/2.0 200 OK").
    const bool reportedByNotify = event.text.startsWith(QLatin1String("SIP/"));
    if (!reportedByNotify || event.statusCode / 100 != 2) return;
    trace(QStringLiteral("transfer to %1 completed — ending our leg").arg(target));
    transferCall_.clear();
    notify(transferListener_.onTransferCompleted, target);
    // A transferor left in the call would hold the line busy for nothing.
    if (call == currentCall_ || call == heldCall_) call->hangUp(kDecline);
}

bool SipUAHelper::routeSecondCall(SipStackCall* call, const SipCallEvent& event)
{
    const bool final = isFinal(event.type);
    if (event.type == SipCallEvent::Type::New && call->direction() == SipStackCall::Direction::Incoming &&
        callWaitingEnabled_ && currentConnected_ && !waitingCall_ && !heldCall_ && call != currentCall_) {
        waitingCall_ = call;
        trace(QStringLiteral("Llamada en espera de ") + call->remoteUser());
        notify(callWaitingListener_.onWaitingCall, call->remoteUser(), call->remoteDisplayName());
        return true;
    }
    if (call == waitingCall_) {
        if (final) {
            waitingCall_.clear();
            trace(QStringLiteral("Llamada en espera terminada"));
            notify(callWaitingListener_.onWaitingEnded);
        }
        return true;
    }
    if (call == heldCall_) {
        if (final) {
            call->setIceStateListener({});
            heldCall_.clear();
            trace(QStringLiteral("Llamada retenida terminada"));
            notify(callWaitingListener_.onHeldEnded);
        }
        return true;
    }
    return false;
}

// ---- call waiting -----------------------------------------------------------

void SipUAHelper::parkCurrentAsHeld()
{
    heldWasOnHold_ = onHold_;
    currentCall_->setIceStateListener({});
    stopIceMonitoring();
    heldCall_ = currentCall_;
}

void SipUAHelper::restoreHeld()
{
    SipStackCall* h = heldCall_;
    heldCall_.clear();
    currentCall_ = h;
    answering_ = true;
    currentConnected_ = true;
    onHold_ = true;
    remoteHeld_ = h->isRemoteHold();
    muted_ = false;
    if (h->hasMedia()) startIceMonitoring(h);
    notify(callWaitingListener_.onHeldRestored, h->remoteUser(), h->remoteDisplayName());
}

void SipUAHelper::acceptWaiting(std::function<void(bool)> done)
{
    if (!waitingCall_ || !currentCall_) {
        notify(done, false);
        return;
    }
    QPointer<SipStackCall> w = waitingCall_;
    QPointer<SipStackCall> a = currentCall_;
    waitingCall_.clear();
    parkCurrentAsHeld();
    currentCall_ = w;
    answering_ = true;
    currentConnected_ = false;
    onHold_ = false;
    remoteHeld_ = false;
    muted_ = false;
    if (!heldWasOnHold_) setWantedHold(a, true);
    runAudioDevicesStep([this, w, done = std::move(done)] {
        if (!w || w != currentCall_) {
            trace(QStringLiteral("acceptWaiting error: the waiting call is gone"));
            notify(done, false);
            return;
        }
        w->answer();
        notify(done, true);
    });
}

void SipUAHelper::rejectWaiting()
{
    if (!waitingCall_) return;
    // Its end comes back as an event and clears it (routeSecondCall).
    waitingCall_->hangUp(kBusyHere);
}

bool SipUAHelper::swapCalls()
{
    if (!heldCall_ || !currentCall_) return false;
    SipStackCall* h = heldCall_;
    SipStackCall* a = currentCall_;
    parkCurrentAsHeld();
    currentCall_ = h;
    currentConnected_ = true;
    onHold_ = false;
    remoteHeld_ = h->isRemoteHold();
    if (!heldWasOnHold_) setWantedHold(a, true);
    setWantedHold(h, false);
    if (h->hasMedia()) startIceMonitoring(h);
    return true;
}

void SipUAHelper::hangUpHeld()
{
    if (heldCall_) heldCall_->hangUp(kDecline);
}

// ---- media path -------------------------------------------------------------

void SipUAHelper::startIceMonitoring(SipStackCall* call)
{
    // The accepted and the confirmed report both start it: once is enough.
    if (monitoredCall_ == call) return;
    lastIceState_.reset();
    if (iceDisconnectTimer_) iceDisconnectTimer_->cancel();
    monitoredCall_ = call;
    QPointer<SipStackCall> p(call);
    call->setIceStateListener([this, p](MediaSession::IceState s) {
        if (p) onEngineIceState(p, s);
    });
    call->setMissingDevicesListener([this, p](MediaSession::MissingDevices missing) {
        if (p) onMissingDevices(p, missing);
    });
    // The path may have moved before the call was up: start from where it is.
    onMissingDevices(call, call->missingDevices());
    onEngineIceState(call, call->iceState());
}

void SipUAHelper::onMissingDevices(SipStackCall* call, MediaSession::MissingDevices missing)
{
    if (!call || call != monitoredCall_ || call != currentCall_) return;
    notify(audioDeviceListener_.onMissingDevicesChanged, missing.input, missing.output);
}

void SipUAHelper::stopIceMonitoring()
{
    if (iceDisconnectTimer_) iceDisconnectTimer_->cancel();
    lastIceState_.reset();
    monitoredCall_.clear();
}

void SipUAHelper::onEngineIceState(SipStackCall* call, MediaSession::IceState engineState)
{
    if (!call || call != monitoredCall_ || call != currentCall_) return;
    const std::optional<IceConnectionState> state = iceConnectionStateFrom(engineState);
    if (!state || state == lastIceState_) return;
    lastIceState_ = state;
    trace(QStringLiteral("ICE connection state: ") + engineIceStateName(engineState) + QStringLiteral(" → ") +
          iceConnectionStateText(*state));
    if (!iceDisconnectTimer_) iceDisconnectTimer_ = timerFactory_ ? timerFactory_() : std::make_unique<OneShotTimerImpl>();
    switch (*state) {
    case IceConnectionState::connected:
    case IceConnectionState::completed:
    case IceConnectionState::failed:
        iceDisconnectTimer_->cancel();
        break;
    case IceConnectionState::disconnected:
        iceDisconnectTimer_->cancel();
        iceDisconnectTimer_->start(kIceDisconnectedRenoticeMs, [this] {
            if (lastIceState_ != IceConnectionState::disconnected) return;
            trace(QStringLiteral("ICE disconnected timeout (20s) — still disconnected, waiting..."));
            notify(iceListener_.onIceStateChanged, IceConnectionState::disconnected);
        });
        break;
    case IceConnectionState::checking:
    case IceConnectionState::closed:
        break;
    }
    // Last: the listener may end the call.
    notify(iceListener_.onIceStateChanged, *state);
}
