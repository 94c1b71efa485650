#pragma once

#include "platform/sip/sip_user_agent_settings.h"
#include "sip/ice_connection_state.h"
#include "sip/sip_stack_agent.h"
#include "sip/sip_stack_call.h"
#include "sip/sip_ua_listeners.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class OneShotTimer;

// The application's only contact with the SIP stack and, through it, with
// the media engine: registration of the account, the calls (current,
// waiting, held), their controls, the park-slot subscriptions and the
// watching of the current call's media path. It turns the stack's events
// into the callback records of sip_ua_listeners.h. One lazy singleton of the
// registry; everything runs on the UI event loop.
//
// There is no second, push-triggered user agent on the desktop: its
// operations (unregisterKamailio) do nothing.
class SipUAHelper : public QObject {
    Q_OBJECT
public:
    static constexpr int kIceDisconnectedRenoticeMs = 20000;
    static constexpr int kRegisterExpires = 60;
    static constexpr int kBusyHere = 486;
    static constexpr int kDecline = 603;
    // The park-slot codes, in order.
    static const QStringList& parkSlotCodes();

    using TimerFactory = std::function<std::unique_ptr<OneShotTimer>()>;
    using Clock = std::function<QDateTime()>;
    // Runs before a call is placed, answered or taken from waiting (the
    // saved audio devices are applied there); calls `done` when finished.
    using AudioDevicesStep = std::function<void(std::function<void()> done)>;
    // The park-slot NOTIFY hook: the subscription's target (which names the
    // slot) and the NOTIFY's body ("" when none).
    using ParkingNotifyHook = std::function<void(const QString& subscriptionTarget, const QString& body)>;

    // `networkQualityGood` answers whether the network quality of the moment
    // is good (16 kHz capture then, 8 kHz otherwise); empty: never good.
    // `extraCaCertificates` are trusted for the WebSocket besides the system's.
    SipUAHelper(std::unique_ptr<SipStackAgent> primaryAgent, std::function<bool()> networkQualityGood,
                QList<QSslCertificate> extraCaCertificates = {}, QObject* parent = nullptr);
    ~SipUAHelper() override;

    // Attaches the wrapper to the primary agent's events. Called once at start.
    void init();
    // Stops the media-path watching and detaches from the agent.
    void dispose();

    // Registration.

    // Starts (or restarts) the primary agent with these account settings and
    // the do-not-disturb header; `uaStartedAt` becomes now.
    void registerAccount(const QString& authorizationUser, const QString& displayName, const QString& domain,
                         const QString& password, const QString& uriUser, const QString& webSocketUrl);
    // Sets the do-not-disturb flag and the "X-DND" REGISTER header; registers
    // again at once when registered.
    void setDnd(bool value);
    // Unregisters and stops the primary agent.
    void unregister();
    // The push-triggered agent does not exist on the desktop: nothing.
    void unregisterKamailio() {}
    // When registered: stops the primary agent.
    void closePrimarySocket();

    // Calls.

    // Places a voice call with G722 first in the offer; answers whether the
    // stack placed it (not while the transport is down, nor while a call is
    // current).
    void startCall(const QString& target, std::function<void(bool placed)> done);
    // Answers the current call; a second answer while one is under way is ignored.
    void answer(std::function<void()> done = {});
    void hangUp(int statusCode = kDecline);
    // Toggles our own hold of the current call; false without one.
    bool hold();
    bool mute(bool value);
    void sendDTMF(const QString& tones);
    // Blind transfer of the current call (REFER). The outcome is reported to
    // the TransferListener; an accepted transfer ends our leg.
    void transfer(const QString& target);
    // The speakerphone flag (the desktop has no separate speakerphone route).
    void enableSpeaker(bool value);

    // Call waiting.

    // Takes the waiting call; the current one is put on hold as the held call.
    void acceptWaiting(std::function<void(bool)> done = {});
    // Rejects the waiting call with 486.
    void rejectWaiting();
    // Exchanges the current and the held call.
    bool swapCalls();
    // Hangs up the held call with 603.
    void hangUpHeld();

    // Park slots: subscribes to the "dialog" event of "sip:park+<code>@<domain>"
    // for each code.
    void subscribeParkSlots(const QString& domain);

    // The capture rate of a call set up now: 16000 Hz on a good network, else 8000 Hz.
    int captureSampleRate() const;

    // Listener records, filled once by the call manager.
    void setRegisterListener(RegisterListener l) { registerListener_ = std::move(l); }
    void setIncomingCallListener(IncomingCallListener l) { incomingCallListener_ = std::move(l); }
    void setCallListener(CallListener l) { callListener_ = std::move(l); }
    void setHoldStateListener(HoldStateListener l) { holdStateListener_ = std::move(l); }
    void setIceConnectionStateListener(IceConnectionStateListener l) { iceListener_ = std::move(l); }
    void setCallWaitingListener(CallWaitingListener l) { callWaitingListener_ = std::move(l); }
    void setTransferListener(TransferListener l) { transferListener_ = std::move(l); }
    void setAudioDeviceListener(AudioDeviceListener l) { audioDeviceListener_ = std::move(l); }
    void setParkingNotifyHook(ParkingNotifyHook hook) { parkingNotifyHook_ = std::move(hook); }
    void setCallWaitingEnabled(bool enabled) { callWaitingEnabled_ = enabled; }
    void setAudioDevicesStep(AudioDevicesStep step) { audioDevicesStep_ = std::move(step); }
    // For tests: timers and the clock of `uaStartedAt`.
    void setTimerFactory(TimerFactory factory);
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // State.
    bool isRegistered() const { return registered_; }
    bool isTransportConnected() const { return transportConnected_; }
    std::optional<QDateTime> uaStartedAt() const { return uaStartedAt_; }
    bool hasCurrentCall() const { return !currentCall_.isNull(); }
    bool hasWaitingCall() const { return !waitingCall_.isNull(); }
    bool hasHeldCall() const { return !heldCall_.isNull(); }
    bool isCurrentConnected() const { return currentConnected_; }
    bool callWaitingEnabled() const { return callWaitingEnabled_; }
    bool isMuted() const { return muted_; }
    bool isSpeakerOn() const { return speakerOn_; }
    // Our own hold of the current call.
    bool isOnHold() const { return onHold_; }
    // The other party's hold of the current call.
    bool isRemoteHeld() const { return remoteHeld_; }
    bool dnd() const { return dnd_; }
    bool isAnswering() const { return answering_; }
    std::optional<IceConnectionState> lastIceState() const { return lastIceState_; }
    const std::optional<SipUserAgentSettings>& settings() const { return settings_; }

private:
    // What a stopped or restarted run of the agent leaves to report.
    struct RunEnd {
        bool wasRegistered;
        bool wasConnected;
        bool hadCurrent;
        bool hadWaiting;
        bool hadHeld;
    };
    RunEnd captureRunEnd() const;
    void reportRunEnded(const RunEnd& end);
    void onRegistrationState(SipUserAgent::RegistrationState state);
    void onTransportState(SipTransport::State state);
    void onCallEvent(SipStackCall* call, const SipCallEvent& event);
    void dispatchCallEvent(SipStackCall* call, const SipCallEvent& event);
    // Our hold of `call` as this side wants it; sent when the stack can.
    void setWantedHold(SipStackCall* call, bool held);
    void applyWantedHold(SipStackCall* call);
    void onNotify(const QString& subscriptionTarget, const QString& from, const QByteArray& body);
    // Events of a call other than the current one; true when claimed.
    bool routeSecondCall(SipStackCall* call, const SipCallEvent& event);
    void handleCurrentCallEvent(SipStackCall* call, const SipCallEvent& event);
    void callConnected(SipStackCall* call);
    void callEnded(CallEndReason reason);
    void onTransferEvent(SipStackCall* call, const SipCallEvent& event);
    void reportHoldState();
    void parkCurrentAsHeld();
    void restoreHeld();
    void startIceMonitoring(SipStackCall* call);
    void stopIceMonitoring();
    void onEngineIceState(SipStackCall* call, MediaSession::IceState engineState);
    void onMissingDevices(SipStackCall* call, MediaSession::MissingDevices missing);
    void runAudioDevicesStep(std::function<void()> next);
    QStringList dndHeader() const;
    QDateTime now() const;

    std::unique_ptr<SipStackAgent> primaryAgent_;
    std::function<bool()> networkQualityGood_;
    QList<QSslCertificate> extraCaCertificates_;

    QPointer<SipStackCall> currentCall_;
    bool callWaitingEnabled_ = false;
    QPointer<SipStackCall> waitingCall_;
    QPointer<SipStackCall> heldCall_;
    bool currentConnected_ = false;
    bool registered_ = false;
    std::optional<QDateTime> uaStartedAt_;
    bool transportConnected_ = false;
    bool muted_ = false;
    bool speakerOn_ = false;
    bool onHold_ = false;
    bool remoteHeld_ = false;
    bool dnd_ = false;
    std::optional<SipUserAgentSettings> settings_;
    bool answering_ = false;
    std::optional<IceConnectionState> lastIceState_;
    std::unique_ptr<OneShotTimer> iceDisconnectTimer_;
    bool heldWasOnHold_ = false;
    // Our own hold each call should have (set by the Hold control, taking a
    // waiting call and swapping), until the call ends.
    QHash<const SipStackCall*, bool> wantedHold_;
    // The call whose media path is watched (the current one, once connected).
    QPointer<SipStackCall> monitoredCall_;
    // The target of the REFER under way on the current call.
    QString transferTarget_;
    QPointer<SipStackCall> transferCall_;

    RegisterListener registerListener_;
    IncomingCallListener incomingCallListener_;
    CallListener callListener_;
    HoldStateListener holdStateListener_;
    IceConnectionStateListener iceListener_;
    CallWaitingListener callWaitingListener_;
    TransferListener transferListener_;
    AudioDeviceListener audioDeviceListener_;
    ParkingNotifyHook parkingNotifyHook_;
    AudioDevicesStep audioDevicesStep_;
    TimerFactory timerFactory_;
    Clock clock_;
    bool attached_ = false;
};
