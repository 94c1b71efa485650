#pragma once

#include "platform/sip/sip_call_event.h"
#include "platform/sip/sip_message.h"
#include "platform/sip/sip_transport.h"
#include "platform/sip/sip_user_agent_settings.h"

#include <QDeadlineTimer>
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
    // How long stop() waits at most for the far ends' answers: the pause the
    // application's quit sequence leaves before it ends the process.
    static constexpr int kStopWaitMs = 400;

    // Ends calls and subscriptions and removes our registration, then
    // closes the transport once the far ends have answered (the BYEs and
    // CANCELs, the un-SUBSCRIBEs and their last NOTIFYs, the un-REGISTER),
    // or after `maxWaitMs`. Pending events of this run are dropped.
    void stop(int maxWaitMs = kStopWaitMs);
    bool isStarted() const { return m_started; }

    void registerNow();
    // Removes our own binding (our Contact with expires 0; never "*", which
    // would remove the account's other devices too); the transport stays up.
    void unregister();
    // Whole header lines added to every REGISTER from now on.
    void setExtraRegisterHeaders(const QStringList& lines);
    bool isRegistered() const { return m_regState == RegistrationState::Registered; }
    bool isConnected() const;
    const SipUserAgentSettings& settings() const { return m_settings; }

    // Places a voice call. Answers nullptr (and creates no call) when the
    // transport is down or the target is no valid SIP address (targetUri).
    SipCall* call(const QString& target, OfferModifier offerModifier = {});
    QList<SipCall*> calls() const;

    // Subscribes to `event` for `target` (expiry refreshed by the agent).
    // nullptr when the transport is down or the target is invalid.
    SipSubscription* subscribe(const QString& target, const QString& event, const QString& accept);

    // Sends a MESSAGE outside any dialog; false (nothing sent) when the
    // transport is down or the target is invalid.
    bool sendMessage(const QString& target, const QString& contentType, const QByteArray& body);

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
    // "Name" <sip:user@domain>; "" when the account's address is invalid.
    QString localAddress() const;
    // The value of the Allow header: the methods we take.
    static QString allowedMethods();
    // A target (typed, from a contact or from the service) as the canonical
    // text of a valid SIP URI: "1002" -> "sip:1002@<our domain>", "1002@host"
    // -> "sip:1002@host" (the user part %-escaped where RFC 3261 asks),
    // "sip:..." checked as it is. "" for anything else: empty, a control
    // character (CR, LF, ...) anywhere, an invalid host or URI.
    QString targetUri(const QString& target) const;
    void deliverCallEvent(SipCall* call, const SipCallEvent& event);
    // An ended subscription whose notifier's last NOTIFY (RFC 6665) is still
    // to come: it is answered 200 (not delivered) when it comes, for 64*T1.
    void awaitFinalNotify(const QString& callId, const QString& localTag, const QString& event, const QString& remoteTag);
    // Its un-SUBSCRIBE was refused: no last NOTIFY will come.
    void forgetFinalNotify(const QString& callId, const QString& localTag);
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
    // While stopping: closes once nothing is waited for any more.
    void maybeFinishStop();
    void maybeFinishStopLater();
    // Answers the last NOTIFY of an ended subscription; false when it is none.
    bool takeFinalNotify(const SipMessage& notify);

    struct EndedSubscription {
        QString callId;
        QString localTag;
        QString event;
        QString remoteTag; // "" while unknown
        QDeadlineTimer expiry;
    };
    QList<EndedSubscription> m_endedSubscriptions;

    MediaSessionFactory* m_mediaFactory;
    SipUserAgentSettings m_settings;
    std::unique_ptr<SipTransport> m_transport;
    std::unique_ptr<SipTransactionLayer> m_transactions;
    QList<SipCall*> m_calls;
    QList<SipSubscription*> m_subscriptions;
    QTimer m_registerRefresh;
    RegistrationState m_regState = RegistrationState::Unregistered;
    bool m_started = false;
    bool m_stopping = false;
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
