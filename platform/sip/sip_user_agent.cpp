#include "platform/sip/sip_user_agent.h"

#include "platform/sip/media_session.h"
#include "platform/sip/sip_address.h"
#include "platform/sip/sip_call.h"
#include "platform/sip/sip_dialog.h"
#include "platform/sip/sip_digest.h"
#include "platform/sip/sip_subscription.h"
#include "platform/sip/sip_transaction_layer.h"

#include <QRegularExpression>

namespace {

// The traced copy of a request hides its digest responses: with the nonce
// beside them they allow guessing the password offline.
QByteArray withoutDigestResponses(const QByteArray& message)
{
    if (!message.contains("Authorization:")) return message;
    static const QRegularExpression response(QStringLiteral("(?im)^((?:Proxy-)?Authorization:.*?\\bresponse=)\"[^\"]*\""));
    return QString::fromUtf8(message).replace(response, QStringLiteral("\\1\"<hidden>\"")).toUtf8();
}

} // namespace

SipUserAgent::SipUserAgent(MediaSessionFactory* mediaFactory, QObject* parent)
    : QObject(parent), m_mediaFactory(mediaFactory)
{
    m_registerRefresh.setSingleShot(true);
    connect(&m_registerRefresh, &QTimer::timeout, this, [this] {
        if (m_wantRegistered) sendRegister(false);
    });
}

SipUserAgent::~SipUserAgent()
{
    hardStop();
}

bool SipUserAgent::isConnected() const
{
    return m_transport && m_transport->isConnected();
}

void SipUserAgent::post(std::function<void()> f)
{
    if (!m_started) return;
    const quint64 epoch = m_epoch;
    QMetaObject::invokeMethod(this, [this, epoch, f = std::move(f)] {
        if (epoch == m_epoch && m_started) f();
    }, Qt::QueuedConnection);
}

void SipUserAgent::start(const SipUserAgentSettings& settings)
{
    hardStop();
    ++m_epoch;
    m_settings = settings;
    m_started = true;
    m_wantRegistered = settings.registerOnStart;
    m_regState = RegistrationState::Unregistered;
    m_registerCallId = SipTransactionLayer::randomToken(12);
    m_registerFromTag = SipTransactionLayer::randomToken(6);
    m_registerCSeq = 0;
    m_contactUser = SipTransactionLayer::randomToken(4);
    m_viaHost = SipTransactionLayer::randomToken(6) + QStringLiteral(".invalid");

    m_transport = std::make_unique<SipTransport>();
    m_transactions = std::make_unique<SipTransactionLayer>(m_transport.get(), m_viaHost);
    connect(m_transport.get(), &SipTransport::stateChanged, this, &SipUserAgent::onTransportState);
    connect(m_transport.get(), &SipTransport::traffic, this, [this](bool outgoing, const QByteArray& message) {
        emit trace(outgoing, outgoing ? withoutDigestResponses(message) : message);
    });
    connect(m_transport.get(), &SipTransport::error, this, [this](const QString& text) {
        post([this, text] { emit transportError(text); });
    });
    connect(m_transactions.get(), &SipTransactionLayer::requestReceived, this, &SipUserAgent::onRequest);
    connect(m_transactions.get(), &SipTransactionLayer::clientFinished, this, &SipUserAgent::maybeFinishStopLater);
    connect(m_transactions.get(), &SipTransactionLayer::strayResponse, this, [this](const SipMessage& r) {
        // A 2xx of an INVITE after its transaction ended: a repeated 2xx whose
        // ACK got lost, or the 2xx of another branch of a forked INVITE. Calls
        // already ended still take it while they wait for late answers.
        if (r.cseqMethod() != QLatin1String("INVITE") || r.statusCode() / 100 != 2) return;
        for (SipCall* c : findChildren<SipCall*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (c->m_callId == r.callId() && c->m_localTag == r.fromTag()) {
                c->onLateInviteSuccess(r);
                return;
            }
        }
    });

    SipTransport::Settings ts;
    ts.url = settings.webSocketUrl;
    ts.origin = settings.origin;
    ts.extraCaCertificates = settings.extraCaCertificates;
    ts.minBackoffMs = settings.minReconnectMs;
    ts.maxBackoffMs = settings.maxReconnectMs;
    m_transport->start(ts);
}

void SipUserAgent::hardStop()
{
    m_started = false;
    m_stopping = false;
    m_endedSubscriptions.clear();
    ++m_epoch;
    m_registerRefresh.stop();
    // Every call and subscription of this run, also those already ended
    // that still wait for a last answer.
    m_calls.clear();
    qDeleteAll(findChildren<SipCall*>(QString(), Qt::FindDirectChildrenOnly));
    m_subscriptions.clear();
    qDeleteAll(findChildren<SipSubscription*>(QString(), Qt::FindDirectChildrenOnly));
    m_transactions.reset();
    m_transport.reset();
    m_regState = RegistrationState::Unregistered;
    m_registerInFlight = false;
    m_registerAgain = false;
}

void SipUserAgent::stop(int maxWaitMs)
{
    if (!m_started) return;
    // Let the far ends know, then close once they have answered (or after
    // maxWaitMs). Nothing is delivered any more.
    const QList<SipCall*> calls = m_calls; // hanging up removes them from m_calls
    for (SipCall* c : calls) c->hangUp(c->direction() == SipCall::Direction::Incoming ? 480 : 603);
    const QList<SipSubscription*> subs = m_subscriptions;
    for (SipSubscription* s : subs) s->unsubscribe();
    const bool unregister = isConnected() && (m_regState == RegistrationState::Registered || m_regState == RegistrationState::Registering);
    m_started = false;
    ++m_epoch;
    m_wantRegistered = false;
    m_registerRefresh.stop();
    if (!isConnected() || !m_transactions) {
        hardStopLater(0);
        return;
    }
    m_stopping = true;
    if (unregister) {
        m_registerInFlight = false;
        sendRegister(true);
    }
    hardStopLater(maxWaitMs);
    maybeFinishStopLater();
}

void SipUserAgent::maybeFinishStopLater()
{
    if (!m_stopping) return;
    QTimer::singleShot(0, this, [this, epoch = m_epoch] {
        if (epoch == m_epoch) maybeFinishStop();
    });
}

void SipUserAgent::maybeFinishStop()
{
    if (!m_stopping || m_started) return;
    if (m_transactions && m_transactions->hasPendingClients()) return;
    m_endedSubscriptions.removeIf([](const EndedSubscription& e) { return e.expiry.hasExpired(); });
    if (!m_endedSubscriptions.isEmpty()) return;
    hardStopLater(0);
}

void SipUserAgent::awaitFinalNotify(const QString& callId, const QString& localTag, const QString& event,
                                    const QString& remoteTag)
{
    m_endedSubscriptions.removeIf([](const EndedSubscription& e) { return e.expiry.hasExpired(); });
    m_endedSubscriptions.append({callId, localTag, event, remoteTag, QDeadlineTimer(SipTransactionLayer::kTimeoutMs)});
}

void SipUserAgent::forgetFinalNotify(const QString& callId, const QString& localTag)
{
    m_endedSubscriptions.removeIf([&](const EndedSubscription& e) { return e.callId == callId && e.localTag == localTag; });
    maybeFinishStopLater();
}

bool SipUserAgent::takeFinalNotify(const SipMessage& notify)
{
    const QString event = notify.header(QStringLiteral("Event")).section(QLatin1Char(';'), 0, 0).trimmed();
    for (qsizetype i = 0; i < m_endedSubscriptions.size(); ++i) {
        const EndedSubscription& e = m_endedSubscriptions.at(i);
        if (e.expiry.hasExpired() || e.callId != notify.callId() || e.localTag != notify.toTag() ||
            e.event.compare(event, Qt::CaseInsensitive) != 0 || (!e.remoteTag.isEmpty() && e.remoteTag != notify.fromTag()))
            continue;
        m_transactions->sendResponse(notify, 200, QString(), QString(), [this](SipMessage& r) {
            r.addHeader(QStringLiteral("Contact"), contactHeader());
        });
        const QString state = notify.header(QStringLiteral("Subscription-State")).section(QLatin1Char(';'), 0, 0).trimmed();
        if (state.compare(QLatin1String("terminated"), Qt::CaseInsensitive) == 0) {
            m_endedSubscriptions.removeAt(i);
            maybeFinishStopLater();
        }
        return true;
    }
    return false;
}

void SipUserAgent::hardStopLater(int ms)
{
    QTimer::singleShot(ms, this, [this, epoch = m_epoch] {
        if (epoch == m_epoch && !m_started) hardStop();
    });
}

void SipUserAgent::registerNow()
{
    if (!m_started) return;
    m_wantRegistered = true;
    if (isConnected()) sendRegister(false);
}

void SipUserAgent::unregister()
{
    if (!m_started) return;
    m_wantRegistered = false;
    m_registerRefresh.stop();
    if (isConnected() && m_regState != RegistrationState::Unregistered) sendRegister(true);
    else setRegistrationState(RegistrationState::Unregistered, 0, QString());
}

void SipUserAgent::setExtraRegisterHeaders(const QStringList& lines)
{
    m_settings.extraRegisterHeaders = lines;
}

QString SipUserAgent::contactHeader() const
{
    return QStringLiteral("<sip:%1@%2;transport=ws>").arg(m_contactUser, m_viaHost);
}

QString SipUserAgent::allowedMethods()
{
    return QStringLiteral("INVITE, ACK, CANCEL, BYE, UPDATE, REFER, NOTIFY, MESSAGE, OPTIONS, INFO");
}

QString SipUserAgent::targetUri(const QString& target) const
{
    const QString t = target.trimmed();
    if (t.isEmpty() || SipUri::hasControl(t)) return QString();
    if (t.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive) || t.startsWith(QLatin1String("sips:"), Qt::CaseInsensitive)) {
        const SipUri uri = SipUri::parse(t);
        return uri.isValid() ? uri.toString() : QString();
    }
    const qsizetype at = t.lastIndexOf(QLatin1Char('@'));
    const QString hostPort = at >= 0 ? t.mid(at + 1) : SipUri::parse(m_settings.sipUri).hostPort();
    const SipUri uri = SipUri::fromUser(at >= 0 ? t.left(at) : t, hostPort);
    return uri.isValid() ? uri.toString() : QString();
}

QString SipUserAgent::localAddress() const
{
    return SipAddress::nameAddr(m_settings.displayName, SipUri::parse(m_settings.sipUri));
}

void SipUserAgent::sendRegister(bool unregistering)
{
    if (!m_transactions) return;
    if (m_registerInFlight) {
        m_registerAgain = true;
        return;
    }
    m_registerInFlight = true;
    m_registerRefresh.stop();
    const SipUri aor = SipUri::parse(m_settings.sipUri);
    if (!aor.isValid()) {
        m_registerInFlight = false;
        setRegistrationState(unregistering ? RegistrationState::Unregistered : RegistrationState::Failed, 0,
                             QStringLiteral("invalid account address"));
        return;
    }
    SipMessage r = SipMessage::request(QStringLiteral("REGISTER"), QStringLiteral("sip:") + aor.host());
    r.addHeader(QStringLiteral("Max-Forwards"), QStringLiteral("70"));
    r.addHeader(QStringLiteral("From"), localAddress() + QStringLiteral(";tag=") + m_registerFromTag);
    r.addHeader(QStringLiteral("To"), localAddress());
    r.addHeader(QStringLiteral("Call-ID"), m_registerCallId);
    r.addHeader(QStringLiteral("CSeq"), QString::number(++m_registerCSeq) + QStringLiteral(" REGISTER"));
    if (unregistering) {
        // Our own binding only: "*" would remove every device of the account.
        r.addHeader(QStringLiteral("Contact"), contactHeader() + QStringLiteral(";expires=0"));
        r.addHeader(QStringLiteral("Expires"), QStringLiteral("0"));
    } else {
        r.addHeader(QStringLiteral("Contact"), contactHeader());
        r.addHeader(QStringLiteral("Expires"), QString::number(m_settings.registerExpires));
    }
    r.addHeader(QStringLiteral("Allow"), allowedMethods());
    r.addHeader(QStringLiteral("User-Agent"), m_settings.userAgent);
    for (const QString& line : std::as_const(m_settings.extraRegisterHeaders)) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0) r.addHeader(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    if (!unregistering && m_regState != RegistrationState::Registered)
        setRegistrationState(RegistrationState::Registering, 0, QString());
    sendRequest(r, [this, unregistering](const SipMessage& resp) {
        if (resp.statusCode() >= 200) onRegisterResponse(resp, unregistering);
    }, [this] { return ++m_registerCSeq; });
}

void SipUserAgent::onRegisterResponse(const SipMessage& resp, bool unregistering)
{
    m_registerInFlight = false;
    const int code = resp.statusCode();
    if (!m_started) return; // the un-REGISTER of stop(): maybeFinishStop() follows

    if (code == 423 && !unregistering) { // Interval Too Brief
        const int min = resp.header(QStringLiteral("Min-Expires")).toInt();
        if (min > m_settings.registerExpires && min < 86400) {
            m_settings.registerExpires = min;
            sendRegister(false);
            return;
        }
    }
    if (code / 100 == 2) {
        if (unregistering) {
            setRegistrationState(RegistrationState::Unregistered, code, resp.reason());
        } else {
            int expires = -1;
            const SipUri own = SipAddress::parse(contactHeader()).uri();
            for (const QString& c : resp.headerValues(QStringLiteral("Contact"))) {
                const SipAddress a = SipAddress::parse(c);
                if (a.uri().user() == own.user() && a.uri().host() == own.host()) {
                    const QString e = a.param(QStringLiteral("expires"));
                    if (!e.isNull()) expires = e.toInt();
                }
            }
            if (expires < 0 && resp.hasHeader(QStringLiteral("Expires"))) expires = resp.header(QStringLiteral("Expires")).toInt();
            if (expires <= 0) expires = m_settings.registerExpires;
            expires = qMin(expires, 86400); // a day at most: the milliseconds below stay in range
            // Refresh well before the binding runs out.
            m_registerRefresh.start(qMax(1000, expires * 1000 - qMin(expires * 250, 10000)));
            setRegistrationState(RegistrationState::Registered, code, resp.reason());
        }
    } else {
        setRegistrationState(unregistering ? RegistrationState::Unregistered : RegistrationState::Failed, code, resp.reason());
    }
    if (m_registerAgain) {
        m_registerAgain = false;
        if (m_wantRegistered) sendRegister(false);
        else if (m_regState == RegistrationState::Registered) sendRegister(true);
    }
}

void SipUserAgent::setRegistrationState(RegistrationState s, int code, const QString& reason)
{
    const bool changed = s != m_regState;
    m_regState = s;
    // Every successful (re-)registration and every failure is reported.
    if (!changed && s != RegistrationState::Registered && s != RegistrationState::Failed) return;
    post([this, s, code, reason] { emit registrationStateChanged(s, code, reason); });
}

void SipUserAgent::onTransportState(SipTransport::State s)
{
    post([this, s] { emit transportStateChanged(s); });
    if (s == SipTransport::State::Connected) {
        if (m_wantRegistered) sendRegister(false);
    } else if (s == SipTransport::State::Disconnected) {
        m_registerInFlight = false;
        m_registerAgain = false;
        m_registerRefresh.stop();
        if (m_regState != RegistrationState::Unregistered)
            setRegistrationState(RegistrationState::Unregistered, 0, QStringLiteral("transport closed"));
    }
}

void SipUserAgent::sendRequest(SipMessage request, ResponseHandler handler, std::function<quint32()> renumber,
                               RequestSent sent)
{
    if (!m_transactions) return;
    auto attempt = std::make_shared<int>(0);
    auto self = QPointer<SipUserAgent>(this);
    std::shared_ptr<std::function<void(SipMessage)>> go = std::make_shared<std::function<void(SipMessage)>>();
    std::weak_ptr<std::function<void(SipMessage)>> weakGo = go;
    *go = [self, handler, renumber, sent, attempt, weakGo](SipMessage req) mutable {
        auto go = weakGo.lock();
        if (!go || !self || !self->m_transactions) return;
        const SipMessage outgoing = self->m_transactions->sendRequest(req, [self, handler, renumber, req, attempt, go](const SipMessage& resp) {
            if (!self) return;
            const int code = resp.statusCode();
            if ((code == 401 || code == 407) && *attempt < 2) {
                const QString challengeHeader = code == 401 ? QStringLiteral("WWW-Authenticate") : QStringLiteral("Proxy-Authenticate");
                // The first challenge we can answer: a server may offer several
                // (other schemes, algorithms or realms), in its order of preference.
                std::optional<SipDigest::Challenge> challenge;
                for (const QString& value : resp.headerValues(challengeHeader)) {
                    challenge = SipDigest::parseChallenge(value);
                    if (challenge) break;
                }
                if (challenge && (*attempt == 0 || challenge->stale)) {
                    ++*attempt;
                    SipMessage again = req;
                    again.removeHeader(QStringLiteral("Via"));
                    const quint32 cseq = renumber ? renumber() : req.cseq() + 1;
                    again.setHeader(QStringLiteral("CSeq"), QString::number(cseq) + QLatin1Char(' ') + req.method());
                    if (challenge->nonce != self->m_lastNonce) {
                        self->m_lastNonce = challenge->nonce;
                        self->m_nonceCount = 0;
                    }
                    const QString user = self->m_settings.authorizationUser.isEmpty()
                        ? SipUri::parse(self->m_settings.sipUri).user() : self->m_settings.authorizationUser;
                    again.setHeader(code == 401 ? QStringLiteral("Authorization") : QStringLiteral("Proxy-Authorization"),
                                    SipDigest::authorization(*challenge, user, self->m_settings.password, req.method(),
                                                             req.requestUri(), ++self->m_nonceCount,
                                                             SipTransactionLayer::randomToken(8)));
                    (*go)(again);
                    return;
                }
            }
            handler(resp);
        });
        if (sent) sent(outgoing);
    };
    (*go)(std::move(request));
}

SipCall* SipUserAgent::call(const QString& target, OfferModifier offerModifier)
{
    if (!m_started || !isConnected() || !m_mediaFactory || localAddress().isEmpty()) return nullptr;
    const QString uri = targetUri(target);
    if (uri.isEmpty()) return nullptr;
    auto* c = new SipCall(this, SipCall::Direction::Outgoing, this);
    m_calls << c;
    QPointer<SipCall> p(c);
    post([this, p] { if (p) emit newCall(p); });
    c->startOutgoing(uri, std::move(offerModifier));
    return c;
}

QList<SipCall*> SipUserAgent::calls() const
{
    return m_calls;
}

void SipUserAgent::deliverCallEvent(SipCall* call, const SipCallEvent& event)
{
    QPointer<SipCall> p(call);
    post([this, p, event] {
        if (!p) return;
        emit callEvent(p, event);
        if (event.type == SipCallEvent::Type::Ended || event.type == SipCallEvent::Type::Failed) {
            p->m_finalDelivered = true;
            p->maybeDelete();
        }
    });
}

void SipUserAgent::forgetCall(SipCall* call)
{
    m_calls.removeAll(call);
}

SipSubscription* SipUserAgent::subscribe(const QString& target, const QString& event, const QString& accept)
{
    if (!m_started || !isConnected() || localAddress().isEmpty()) return nullptr;
    const QString uri = targetUri(target);
    if (uri.isEmpty() || event.isEmpty() || SipUri::hasControl(event) || SipUri::hasControl(accept)) return nullptr;
    auto* s = new SipSubscription(this, uri, event, accept, m_settings.subscribeExpires, this);
    m_subscriptions << s;
    connect(s, &SipSubscription::terminated, this, [this, s] {
        m_subscriptions.removeAll(s);
        s->deleteLater();
    }, Qt::QueuedConnection);
    s->send(m_settings.subscribeExpires);
    return s;
}

bool SipUserAgent::sendMessage(const QString& target, const QString& contentType, const QByteArray& body)
{
    if (!m_started || !isConnected() || localAddress().isEmpty()) return false;
    const QString uri = targetUri(target);
    if (uri.isEmpty() || SipUri::hasControl(contentType)) return false;
    SipMessage m = SipMessage::request(QStringLiteral("MESSAGE"), uri);
    m.addHeader(QStringLiteral("Max-Forwards"), QStringLiteral("70"));
    m.addHeader(QStringLiteral("From"), localAddress() + QStringLiteral(";tag=") + SipTransactionLayer::randomToken(6));
    m.addHeader(QStringLiteral("To"), QLatin1Char('<') + uri + QLatin1Char('>'));
    m.addHeader(QStringLiteral("Call-ID"), SipTransactionLayer::randomToken(12));
    m.addHeader(QStringLiteral("CSeq"), QStringLiteral("1 MESSAGE"));
    m.addHeader(QStringLiteral("User-Agent"), m_settings.userAgent);
    m.setBody(body, contentType);
    sendRequest(m, [](const SipMessage&) {});
    return true;
}

void SipUserAgent::onRequest(const SipMessage& req)
{
    const QString method = req.method();
    auto reply = [this, &req](int code, const QString& field = {}, const QString& value = {}) {
        m_transactions->sendResponse(req, code, QString(), SipTransactionLayer::randomToken(6),
                                     [code, &field, &value](SipMessage& r) {
                                         if (code == 405 || code == 200) r.addHeader(QStringLiteral("Allow"), allowedMethods());
                                         if (!field.isEmpty()) r.addHeader(field, value);
                                     });
    };
    // The last NOTIFY of a subscription we ended (also while stopping).
    if (method == QLatin1String("NOTIFY") && takeFinalNotify(req)) return;
    if (!m_started) {
        if (method != QLatin1String("ACK")) reply(503);
        return;
    }
    // What we cannot take, in the order of RFC 3261 section 8.2: the method,
    // the Request-URI's scheme, an extension the request requires, the body.
    if (method != QLatin1String("ACK")) {
        if (!allowedMethods().split(QStringLiteral(", ")).contains(method)) {
            // A method we know of but do not take is "not allowed" (with the
            // list we do take); one we have never heard of is not implemented.
            static const QStringList known = {QStringLiteral("REGISTER"), QStringLiteral("SUBSCRIBE"),
                                              QStringLiteral("PUBLISH"), QStringLiteral("PRACK")};
            reply(known.contains(method) ? 405 : 501);
            return;
        }
        const QString scheme = req.requestUri().section(QLatin1Char(':'), 0, 0).toLower();
        if (scheme != QLatin1String("sip") && scheme != QLatin1String("sips")) {
            reply(416);
            return;
        }
        // We support no extension (we send no Supported): every option tag
        // a request requires is one we lack. A CANCEL is never refused so.
        const QStringList required = req.headerValues(QStringLiteral("Require"));
        if (!required.isEmpty() && method != QLatin1String("CANCEL")) {
            reply(420, QStringLiteral("Unsupported"), required.join(QStringLiteral(", ")));
            return;
        }
        // A session's offers and answers are SDP, never encoded.
        if ((method == QLatin1String("INVITE") || method == QLatin1String("UPDATE")) && !req.body().isEmpty()) {
            // "application/sdp", in any case, white space and parameters aside.
            const QString type =
                req.header(QStringLiteral("Content-Type")).section(QLatin1Char(';'), 0, 0).simplified().remove(QLatin1Char(' '));
            if (type.compare(QLatin1String("application/sdp"), Qt::CaseInsensitive) != 0) {
                reply(415, QStringLiteral("Accept"), QStringLiteral("application/sdp"));
                return;
            }
            for (const QString& coding : req.headerValues(QStringLiteral("Content-Encoding"))) {
                if (coding.compare(QLatin1String("identity"), Qt::CaseInsensitive) != 0) {
                    reply(415, QStringLiteral("Accept-Encoding"), QStringLiteral("identity"));
                    return;
                }
            }
        }
    }
    if (req.toTag().isEmpty() && method != QLatin1String("ACK") && m_transactions->isLoopedRequest(req)) {
        reply(482); // the same request came by another path: it is already being handled
        return;
    }
    if (method == QLatin1String("MESSAGE")) {
        reply(200);
        const QString from = req.header(QStringLiteral("From"));
        const QString type = req.header(QStringLiteral("Content-Type"));
        const QByteArray body = req.body();
        post([this, from, type, body] { emit messageReceived(from, type, body); });
        return;
    }
    if (method == QLatin1String("OPTIONS")) {
        reply(200);
        return;
    }
    for (SipCall* c : std::as_const(m_calls)) {
        if (c->matches(req)) {
            c->onRequest(req);
            return;
        }
    }
    if (method == QLatin1String("NOTIFY")) {
        for (SipSubscription* s : std::as_const(m_subscriptions)) {
            if (s->matches(req)) {
                if (!s->onNotify(req)) return;
                QPointer<SipSubscription> p(s);
                post([this, p, req] { if (p) emit notifyReceived(p, req); });
                return;
            }
        }
        reply(481); // belongs to no live subscription
        return;
    }
    if (method == QLatin1String("INVITE") && req.toTag().isEmpty()) {
        const bool sdp = req.header(QStringLiteral("Content-Type")).startsWith(QLatin1String("application/sdp"), Qt::CaseInsensitive);
        if (SipDialog::contactTarget(req).isEmpty()) {
            reply(400); // no valid Contact: nothing to send our requests to
            return;
        }
        if (!sdp || req.body().isEmpty() || !m_mediaFactory) {
            reply(488);
            return;
        }
        auto* c = new SipCall(this, SipCall::Direction::Incoming, this);
        m_calls << c;
        QPointer<SipCall> p(c);
        post([this, p] { if (p) emit newCall(p); });
        c->startIncoming(req);
        return;
    }
    if (method == QLatin1String("ACK")) {
        // A call hung up before the ACK of its 2xx still takes it (then sends BYE).
        for (SipCall* c : findChildren<SipCall*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (c->matches(req)) {
                c->onRequest(req);
                return;
            }
        }
        return;
    }
    if (method == QLatin1String("INVITE") || method == QLatin1String("BYE") || method == QLatin1String("CANCEL") ||
        method == QLatin1String("UPDATE") || method == QLatin1String("REFER") || method == QLatin1String("INFO")) {
        reply(481);
        return;
    }
    reply(405);
}
