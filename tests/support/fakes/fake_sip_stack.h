#pragma once

#include "sip/sip_stack_agent.h"
#include "sip/sip_stack_call.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

// A call of FakeSipStackAgent: records what it is asked, delivers nothing by
// itself. The test raises its events through the agent.
class FakeSipStackCall : public SipStackCall {
public:
    FakeSipStackCall(Direction direction, QString user, QString displayName, QObject* parent = nullptr)
        : SipStackCall(parent), direction_(direction), user_(std::move(user)), displayName_(std::move(displayName))
    {
    }

    Direction direction() const override { return direction_; }
    QString remoteUser() const override { return user_; }
    QString remoteDisplayName() const override { return displayName_; }
    bool isLocalHold() const override { return localHold; }
    bool isRemoteHold() const override { return remoteHold; }
    bool hasMedia() const override { return media; }
    MediaSession::IceState iceState() const override { return ice; }
    void setIceStateListener(IceListener listener) override { iceListener = std::move(listener); }
    void answer() override { ++answers; }
    void hangUp(int statusCode) override { hangUps << statusCode; }
    void hold() override { ++holds; }
    void unhold() override { ++unholds; }
    void mute(bool muted) override { mutes << muted; }
    void sendDtmf(const QString& tones) override { dtmf += tones; }
    void refer(const QString& target) override { refers << target; }

    // The media engine reports an ICE state (through the installed handler, if any).
    void reportIce(MediaSession::IceState state)
    {
        ice = state;
        if (iceListener) iceListener(state);
    }

    // The media engine reports the devices it cannot open.
    void reportMissingDevices(MediaSession::MissingDevices devices)
    {
        missing = devices;
        if (devicesListener) devicesListener(devices);
    }
    MediaSession::MissingDevices missingDevices() const override { return missing; }
    void setMissingDevicesListener(DevicesListener listener) override { devicesListener = std::move(listener); }

    bool media = true;
    MediaSession::MissingDevices missing;
    DevicesListener devicesListener;
    bool localHold = false;
    bool remoteHold = false;
    MediaSession::IceState ice = MediaSession::IceState::New;
    IceListener iceListener;
    int answers = 0;
    QList<int> hangUps;
    int holds = 0;
    int unholds = 0;
    QList<bool> mutes;
    QString dtmf;
    QStringList refers;

private:
    Direction direction_;
    QString user_;
    QString displayName_;
};

// A SIP stack agent without a network. Tests set its registered and
// connected flags and raise its events by hand; it records what it is asked.
class FakeSipStackAgent : public SipStackAgent {
public:
    struct SubscribeRequest {
        QString target;
        QString event;
        QString accept;
    };

    void start(const SipUserAgentSettings& settings) override
    {
        starts << settings;
        started = true;
        registered = false;
        connected = false;
    }
    void stop() override
    {
        ++stops;
        started = false;
        registered = false;
        connected = false;
    }
    void registerNow() override
    {
        ++registerNows;
        registerHeadersSent << extraRegisterHeaders;
    }
    void unregister() override { ++unregisters; }
    void setExtraRegisterHeaders(const QStringList& lines) override { extraRegisterHeaders = lines; }
    bool isRegistered() const override { return registered; }
    bool isConnected() const override { return connected; }
    SipStackCall* call(const QString& target, OfferModifier offerModifier) override
    {
        callTargets << target;
        offerModifiers.push_back(offerModifier);
        if (!connected || refuseCalls) return nullptr;
        auto* c = new FakeSipStackCall(SipStackCall::Direction::Outgoing, target, QString(), this);
        outgoing << c;
        return c;
    }
    bool subscribe(const QString& target, const QString& event, const QString& accept) override
    {
        subscriptions << SubscribeRequest{target, event, accept};
        return !refusedSubscriptionTargets.contains(target);
    }

    // A new incoming call with its creation event (and the ringing one).
    FakeSipStackCall* incoming(const QString& user, const QString& displayName = {})
    {
        auto* c = new FakeSipStackCall(SipStackCall::Direction::Incoming, user, displayName, this);
        raise(c, SipCallEvent::Type::New, SipCallEvent::Originator::Remote);
        raise(c, SipCallEvent::Type::Progress, SipCallEvent::Originator::Local, 180);
        return c;
    }
    // One event of `call`.
    void raise(SipStackCall* call, SipCallEvent::Type type,
               SipCallEvent::Originator originator = SipCallEvent::Originator::System, int statusCode = 0,
               const QString& text = {}, SipCallEvent::Cause cause = SipCallEvent::Cause::None)
    {
        SipCallEvent e;
        e.type = type;
        e.originator = originator;
        e.statusCode = statusCode;
        e.text = text;
        e.cause = cause;
        // A hold or resume event is what the stack knows from then on.
        auto* fake = dynamic_cast<FakeSipStackCall*>(call);
        if (fake && (type == SipCallEvent::Type::Hold || type == SipCallEvent::Type::Unhold)) {
            bool& held = originator == SipCallEvent::Originator::Local ? fake->localHold : fake->remoteHold;
            held = type == SipCallEvent::Type::Hold;
        }
        emit callEvent(call, e);
    }
    void setRegistration(SipUserAgent::RegistrationState state)
    {
        registered = state == SipUserAgent::RegistrationState::Registered;
        emit registrationStateChanged(state, registered ? 200 : 0, QString());
    }
    void setTransport(SipTransport::State state)
    {
        connected = state == SipTransport::State::Connected;
        emit transportStateChanged(state);
    }

    bool started = false;
    bool registered = false;
    bool connected = false;
    bool refuseCalls = false;
    QList<SipUserAgentSettings> starts;
    int stops = 0;
    int registerNows = 0;
    int unregisters = 0;
    QStringList extraRegisterHeaders;
    // The extra REGISTER headers in force at each registerNow().
    QList<QStringList> registerHeadersSent;
    QStringList callTargets;
    std::vector<OfferModifier> offerModifiers;
    QList<QPointer<FakeSipStackCall>> outgoing;
    QList<SubscribeRequest> subscriptions;
    QStringList refusedSubscriptionTargets;
};
