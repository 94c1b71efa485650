#pragma once

#include "platform/sip/sip_call_event.h"
#include "platform/sip/sip_message.h"
#include "platform/sip/sip_transport.h"
#include "platform/sip/sip_user_agent_settings.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class MediaSessionFactory;
class SipCall;
class SipSubscription;
class SipTransactionLayer;

// A SIP user agent over secure WebSocket: registration with digest
// authentication, calls, subscriptions and out-of-dialog requests.
// Every signal is delivered from the Qt event loop, never from inside one
// of its operations; after stop() (or a new start()) nothing of the earlier
// run is delivered any more.
class SipUserAgent : public QObject {
    Q_OBJECT
public:
    enum class RegistrationState { Unregistered, Registering, Registered, Failed };
    Q_ENUM(RegistrationState)

    // Changes a call's offer before it is sent (the SDP text in, the SDP text out).
    using OfferModifier = std::function<QString(const QString& sdp)>;

    SipUserAgent(MediaSessionFactory* mediaFactory, QObject* parent = nullptr);
    ~SipUserAgent() override;

    // Stops a running agent, then starts with these settings: connects
    // and, when registerOnStart, registers.
    void start(const SipUserAgentSettings& settings);
    // Ends calls and subscriptions, then closes the transport. Pending
    // events of this run are dropped.
    void stop();
    bool isStarted() const { return m_started; }

    void registerNow();
    // REGISTER with Contact "*" and Expires 0; the transport stays up.
    void unregister();
    // Whole header lines added to every REGISTER from now on.
    void setExtraRegisterHeaders(const QStringList& lines);
    bool isRegistered() const { return m_regState == RegistrationState::Registered; }
    bool isConnected() const;
    const SipUserAgentSettings& settings() const { return m_settings; }

    // Places a voice call. Answers nullptr (and creates no call) when the
    // transport is down or the target is no valid SIP address.
    SipCall* call(const QString& target, OfferModifier offerModifier = {});
    QList<SipCall*> calls() const;

    // Subscribes to `event` for `target` (expiry refreshed by the agent).
    SipSubscription* subscribe(const QString& target, const QString& event, const QString& accept);

    // Sends a MESSAGE outside any dialog.
    void sendMessage(const QString& target, const QString& contentType, const QByteArray& body);

    // Internals shared with SipCall and SipSubscription.
    using ResponseHandler = std::function<void(const SipMessage&)>;
    using RequestSent = std::function<void(const SipMessage&)>;
    // Sends a request, answering 401/407 challenges once with the account's
    // credentials; `renumber` gives the CSeq of the authenticated copy.
    void sendRequest(SipMessage request, ResponseHandler handler, std::function<quint32()> renumber = {},
                     RequestSent sent = {});
    SipTransactionLayer* transactions() const { return m_transactions.get(); }
    // Runs `f` later on the event loop, unless this run ended meanwhile.
    void post(std::function<void()> f);
    QString contactHeader() const;
    QString localAddress() const; // "Name" <sip:user@domain>
    // The value of the Allow header: the methods we take.
    static QString allowedMethods();
    // A dialled target as a SIP URI: "1002" -> "sip:1002@<our domain>".
    QString targetUri(const QString& target) const;
    void deliverCallEvent(SipCall* call, const SipCallEvent& event);
    void forgetCall(SipCall* call);
    MediaSessionFactory* mediaFactory() const { return m_mediaFactory; }

signals:
    void transportStateChanged(SipTransport::State state);
    void registrationStateChanged(SipUserAgent::RegistrationState state, int statusCode, const QString& reason);
    void newCall(SipCall* call); // incoming or outgoing, before its first event
    void callEvent(SipCall* call, const SipCallEvent& event);
    // A NOTIFY of a live subscription (already answered 200).
    void notifyReceived(SipSubscription* subscription, const SipMessage& notify);
    // An out-of-dialog MESSAGE (already answered 200).
    void messageReceived(const QString& from, const QString& contentType, const QByteArray& body);
    void transportError(const QString& text);
    // Raw SIP traffic (emitted at once, for diagnostics only; digest responses hidden).
    void trace(bool outgoing, const QByteArray& message);

private:
    void onTransportState(SipTransport::State s);
    void onRequest(const SipMessage& request);
    void onRegisterResponse(const SipMessage& response, bool unregistering);
    void setRegistrationState(RegistrationState s, int code, const QString& reason);
    void sendRegister(bool unregistering);
    void hardStop();
    // hardStop() after `ms`, unless a new run started meanwhile.
    void hardStopLater(int ms);

    MediaSessionFactory* m_mediaFactory;
    SipUserAgentSettings m_settings;
    std::unique_ptr<SipTransport> m_transport;
    std::unique_ptr<SipTransactionLayer> m_transactions;
    QList<SipCall*> m_calls;
    QList<SipSubscription*> m_subscriptions;
    QTimer m_registerRefresh;
    RegistrationState m_regState = RegistrationState::Unregistered;
    bool m_started = false;
    bool m_wantRegistered = false;
    bool m_registerInFlight = false;
    bool m_registerAgain = false;
    quint64 m_epoch = 0;
    QString m_registerCallId;
    QString m_registerFromTag;
    quint32 m_registerCSeq = 0;
    QString m_contactUser;
    QString m_viaHost;
    // Requests sent with m_lastNonce: the nonce count starts again at 1 for each new nonce.
    QString m_lastNonce;
    int m_nonceCount = 0;
};
