#pragma once

#include "platform/sip/sip_call_event.h"
#include "platform/sip/sip_transport.h"
#include "platform/sip/sip_user_agent.h"
#include "platform/sip/sip_user_agent_settings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class SipStackCall;

// The SIP user agent of the stack as SipUAHelper drives it (the stack's
// listener interface is its signals). Signals are delivered from the event
// loop, never from inside an operation.
class SipStackAgent : public QObject {
    Q_OBJECT
public:
    // Changes an outgoing call's SDP offer before it is sent.
    using OfferModifier = std::function<QString(const QString& sdp)>;

    using QObject::QObject;

    // Stops a running agent, then starts with these settings.
    virtual void start(const SipUserAgentSettings& settings) = 0;
    // Ends calls and subscriptions, unregisters and closes the transport.
    virtual void stop() = 0;
    virtual void registerNow() = 0;
    // Removes the registration; the transport stays up.
    virtual void unregister() = 0;
    // Whole header lines added to every REGISTER from now on.
    virtual void setExtraRegisterHeaders(const QStringList& lines) = 0;
    virtual bool isRegistered() const = 0;
    virtual bool isConnected() const = 0;
    // A voice call to `target`; nullptr (and no call) when the transport is
    // down or the target is no valid address.
    virtual SipStackCall* call(const QString& target, OfferModifier offerModifier) = 0;
    // Subscribes to `event` for `target`; false when it cannot be sent.
    virtual bool subscribe(const QString& target, const QString& event, const QString& accept) = 0;

signals:
    void registrationStateChanged(SipUserAgent::RegistrationState state, int statusCode, const QString& reason);
    void transportStateChanged(SipTransport::State state);
    // Every event of every call, the creation (New) first.
    void callEvent(SipStackCall* call, const SipCallEvent& event);
    // A NOTIFY in the dialog of one of our subscriptions (NOTIFYs of no
    // subscription of ours are refused by the stack): the subscription's
    // target, the NOTIFY's From header and its body.
    void notifyReceived(const QString& subscriptionTarget, const QString& from, const QByteArray& body);
    // A MESSAGE outside any dialog (already answered).
    void messageReceived(const QString& from, const QString& contentType, const QByteArray& body);
};
