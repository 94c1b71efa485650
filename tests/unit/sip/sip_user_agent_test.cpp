#include "fake_sip_server.h"

#include "platform/sip/sip_address.h"
#include "platform/sip/sip_call.h"
#include "platform/sip/sip_digest.h"
#include "platform/sip/sip_message_parser.h"
#include "platform/sip/sip_subscription.h"
#include "platform/sip/sip_transaction_layer.h"
#include "platform/sip/sip_user_agent.h"
#include "sip_test_media/test_media_session.h"

#include "support/wait.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Test media sessions whose answers (offers) can be held back while
// `holdAnswers` (`holdOffers`) is set, as a real media engine may take a
// while to answer. A released one of a disposed session answers nothing.
class GatedMediaFactory : public TestMediaSessionFactory {
public:
    std::unique_ptr<MediaSession> create() override;
    void releaseAnswers()
    {
        const QList<std::function<void()>> held = std::exchange(heldAnswers, {});
        for (const auto& f : held) f();
    }
    void releaseOffers()
    {
        const QList<std::function<void()>> held = std::exchange(heldOffers, {});
        for (const auto& f : held) f();
    }
    bool holdAnswers = false;
    QList<std::function<void()>> heldAnswers;
    bool holdOffers = false;
    QList<std::function<void()>> heldOffers;
};

class GatedMediaSession : public TestMediaSession {
public:
    GatedMediaSession(std::shared_ptr<Log> log, GatedMediaFactory* factory) : TestMediaSession(std::move(log)), m_factory(factory) {}
    ~GatedMediaSession() override { *m_alive = false; }
    void createAnswer(const QString& remoteOffer, SdpCallback done) override
    {
        gate(m_factory->holdAnswers, m_factory->heldAnswers,
             [this, remoteOffer, done] { TestMediaSession::createAnswer(remoteOffer, done); });
    }
    void createOffer(Direction direction, SdpCallback done) override
    {
        gate(m_factory->holdOffers, m_factory->heldOffers,
             [this, direction, done] { TestMediaSession::createOffer(direction, done); });
    }

private:
    // Runs `step` now, or when the factory releases it if it holds them
    // back; a session gone by then does nothing.
    void gate(bool holding, QList<std::function<void()>>& held, std::function<void()> step)
    {
        if (!holding) {
            step();
            return;
        }
        std::weak_ptr<bool> alive = m_alive;
        held << [alive, step] {
            const auto a = alive.lock();
            if (a && *a) step();
        };
    }

    GatedMediaFactory* m_factory;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

std::unique_ptr<MediaSession> GatedMediaFactory::create()
{
    auto log = std::make_shared<TestMediaSession::Log>();
    logs << log;
    return std::make_unique<GatedMediaSession>(log, this);
}

// A request of the far end with the headers every request carries.
SipMessage requestFromFar(const QString& method, const QString& uri, const QString& branch, const QString& from,
                          const QString& to, const QString& callId, int cseq = 1)
{
    SipMessage r = SipMessage::request(method, uri);
    r.addHeader(QStringLiteral("Via"), QStringLiteral("SIP/2.0/WSS proxy.test;branch=") + branch);
    r.addHeader(QStringLiteral("From"), from);
    r.addHeader(QStringLiteral("To"), to);
    r.addHeader(QStringLiteral("Call-ID"), callId);
    r.addHeader(QStringLiteral("CSeq"), QStringLiteral("%1 %2").arg(cseq).arg(method));
    return r;
}

struct Recorded {
    SipCall* call;
    SipCallEvent event;
};

// A user agent connected to a FakeSipServer, recording what it delivers
// and whether a delivery happened inside one of the agent's operations.
class SipUserAgentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QObject::connect(&ua, &SipUserAgent::registrationStateChanged, [this](SipUserAgent::RegistrationState s, int, const QString&) {
            reentrant = reentrant || insideOperation;
            registrations << s;
        });
        QObject::connect(&ua, &SipUserAgent::transportStateChanged, [this](SipTransport::State s) {
            reentrant = reentrant || insideOperation;
            transport << s;
        });
        QObject::connect(&ua, &SipUserAgent::callEvent, [this](SipCall* c, const SipCallEvent& e) {
            reentrant = reentrant || insideOperation;
            events << Recorded{c, e};
        });
        QObject::connect(&ua, &SipUserAgent::messageReceived, [this](const QString&, const QString&, const QByteArray& body) {
            messages << body;
        });
        settings.webSocketUrl = QUrl(server.url());
        settings.origin = QStringLiteral("https://pbx.test");
        settings.sipUri = QStringLiteral("sip:1001@pbx.test");
        settings.authorizationUser = QStringLiteral("1001");
        settings.password = QStringLiteral("s3cret");
        settings.extraRegisterHeaders = {QStringLiteral("X-DND: 0")};
    }

    void startRegistered()
    {
        ua.start(settings);
        ASSERT_TRUE(waitUntil([&] { return ua.isRegistered(); }));
    }

    // The far end calls us; answers the INVITE it sent.
    SipMessage incomingInvite(const QString& callId, const QString& branch)
    {
        SipMessage inv = requestFromFar(QStringLiteral("INVITE"), QStringLiteral("sip:x@y.invalid;transport=ws"), branch,
                                        QStringLiteral("\"Ann Lee\" <sip:3055550142@pbx.test>;tag=far"),
                                        QStringLiteral("<sip:1001@pbx.test>"), callId);
        inv.addHeader(QStringLiteral("Contact"), QStringLiteral("<sip:3055550142@proxy.test>"));
        TestMediaSession sdp;
        inv.setBody(sdp.sdp(MediaSession::Direction::SendRecv).toUtf8(), QStringLiteral("application/sdp"));
        server.send(inv);
        return inv;
    }

    // An incoming call answered and confirmed; answers the 200 we sent.
    SipMessage establishIncoming(const QString& callId)
    {
        incomingInvite(callId, QStringLiteral("z9hG4bK") + callId);
        EXPECT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::New); }));
        events.first().call->answer();
        const int ok = server.waitFor(isResponse(200, QStringLiteral("INVITE")));
        EXPECT_GE(ok, 0);
        if (ok < 0) return {};
        const SipMessage answer = server.received.at(ok);
        server.send(farRequest(QStringLiteral("ACK"), answer, 1));
        EXPECT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Confirmed); }));
        return answer;
    }

    // A request of the far end inside the dialog our 200 set up.
    static SipMessage farRequest(const QString& method, const SipMessage& ourAnswer, int cseq)
    {
        return requestFromFar(method, QStringLiteral("sip:x@y.invalid;transport=ws"), QStringLiteral("z9hG4bK%1%2").arg(method).arg(cseq),
                              ourAnswer.header(QStringLiteral("From")), ourAnswer.header(QStringLiteral("To")),
                              ourAnswer.callId(), cseq);
    }

    // Places a call to `target` and finds the INVITE it sent (at `index` of
    // the requests the server received).
    void placeCall(const QString& target, SipCall*& call, SipMessage& invite, int& index)
    {
        call = ua.call(target);
        ASSERT_NE(call, nullptr);
        index = server.waitFor(isRequest(QStringLiteral("INVITE")));
        ASSERT_GE(index, 0);
        invite = server.received.at(index);
    }

    // Subscribes to the dialog state of park slot *5901 and finds the
    // SUBSCRIBE it sent (at `index` of the requests the server received).
    void subscribeToPark(SipMessage& subscribe, int& index)
    {
        ASSERT_NE(ua.subscribe(QStringLiteral("sip:park+*5901@pbx.test"), QStringLiteral("dialog"),
                               QStringLiteral("application/dialog-info+xml")), nullptr);
        index = server.waitFor(isRequest(QStringLiteral("SUBSCRIBE")));
        ASSERT_GE(index, 0);
        subscribe = server.received.at(index);
    }

    // A NOTIFY of the park slot's notifier in the dialog `subscribe` set up.
    static SipMessage parkNotify(const SipMessage& subscribe, const QString& branch, int cseq, const QString& state,
                                 const QByteArray& body)
    {
        SipMessage n = requestFromFar(QStringLiteral("NOTIFY"), QStringLiteral("sip:x@y.invalid;transport=ws"), branch,
                                      QStringLiteral("<sip:park+*5901@pbx.test>;tag=srv"), subscribe.header(QStringLiteral("From")),
                                      subscribe.callId(), cseq);
        n.addHeader(QStringLiteral("Event"), QStringLiteral("dialog"));
        n.addHeader(QStringLiteral("Subscription-State"), state);
        n.setBody(body, QStringLiteral("application/dialog-info+xml"));
        return n;
    }

    // The same, carrying an offer of `far` with the given direction.
    static SipMessage farOffer(TestMediaSession& far, const QString& method, const SipMessage& ourAnswer, int cseq,
                               MediaSession::Direction direction)
    {
        SipMessage request = farRequest(method, ourAnswer, cseq);
        request.setBody(far.sdp(direction).toUtf8(), QStringLiteral("application/sdp"));
        return request;
    }

    bool hasEvent(SipCallEvent::Type t) const { return eventCount(t) > 0; }

    int eventCount(SipCallEvent::Type t) const
    {
        int n = 0;
        for (const Recorded& r : events)
            if (r.event.type == t) ++n;
        return n;
    }

    FakeSipServer server;
    GatedMediaFactory media;
    SipUserAgent ua{&media};
    SipUserAgentSettings settings;
    QList<SipUserAgent::RegistrationState> registrations;
    QList<SipTransport::State> transport;
    QList<Recorded> events;
    QList<QByteArray> messages;
    bool insideOperation = false;
    bool reentrant = false;
};

// A request of `method` whose To carries `toTag`.
std::function<bool(const SipMessage&)> isRequestTo(const QString& method, const QString& toTag)
{
    return [method, toTag](const SipMessage& m) { return m.isRequest() && m.method() == method && m.toTag() == toTag; };
}

} // namespace

TEST_F(SipUserAgentTest, RegisterCarriesTheAccountHeadersAndEventsComeFromTheLoop)
{
    insideOperation = true;
    ua.start(settings);
    insideOperation = false;
    ASSERT_TRUE(waitUntil([&] { return registrations.contains(SipUserAgent::RegistrationState::Registered); }));
    const int reg = server.find(isRequest(QStringLiteral("REGISTER")));
    ASSERT_GE(reg, 0);
    const SipMessage& r = server.received.at(reg);
    EXPECT_EQ(r.header(QStringLiteral("X-DND")), QStringLiteral("0"));
    EXPECT_EQ(r.header(QStringLiteral("User-Agent")), QStringLiteral("Quorvix-Mobile-SIP"));
    EXPECT_EQ(r.header(QStringLiteral("Expires")), QStringLiteral("60"));
    EXPECT_TRUE(r.header(QStringLiteral("Via")).startsWith(QLatin1String("SIP/2.0/WSS ")));
    EXPECT_TRUE(r.header(QStringLiteral("Via")).contains(QLatin1String(".invalid;branch=z9hG4bK")));
    EXPECT_TRUE(r.header(QStringLiteral("Contact")).contains(QLatin1String(";transport=ws>")));
    const QString contact = r.header(QStringLiteral("Contact"));

    // A DND change while registered goes out at once.
    const int before = server.received.size();
    insideOperation = true;
    ua.setExtraRegisterHeaders({QStringLiteral("X-DND: 1")});
    ua.registerNow();
    ua.unregister();
    insideOperation = false;
    const int again = server.waitFor(isRequest(QStringLiteral("REGISTER")), before);
    ASSERT_GE(again, 0);
    EXPECT_EQ(server.received.at(again).header(QStringLiteral("X-DND")), QStringLiteral("1"));
    // The un-REGISTER waits for the REGISTER in flight, then removes our own
    // binding only: "*" would silence the account's other devices too.
    const int unreg = server.waitFor([](const SipMessage& m) {
        return m.isRequest() && m.method() == QLatin1String("REGISTER") && m.header(QStringLiteral("Expires")) == QLatin1String("0");
    }, again + 1);
    ASSERT_GE(unreg, 0);
    const QStringList contacts = server.received.at(unreg).headerValues(QStringLiteral("Contact"));
    ASSERT_EQ(contacts.size(), 1);
    const SipAddress own = SipAddress::parse(contacts.first());
    EXPECT_EQ(own.uri().toString(), SipAddress::parse(contact).uri().toString());
    EXPECT_EQ(own.param(QStringLiteral("expires")), QStringLiteral("0"));
    EXPECT_TRUE(waitUntil([&] { return registrations.last() == SipUserAgent::RegistrationState::Unregistered; }));
    EXPECT_FALSE(reentrant);
}

TEST_F(SipUserAgentTest, AnswersDigestChallengesOnRegisterAndReInvite)
{
    // The server challenges REGISTER with 401 and the re-INVITE with 407.
    server.autoRegister = false;
    server.onRequest = [this](const SipMessage& m) {
        const bool reinvite = m.method() == QLatin1String("INVITE") && !m.toTag().isEmpty();
        if (m.method() != QLatin1String("REGISTER") && !reinvite) return false;
        const QString authHeader = reinvite ? QStringLiteral("Proxy-Authorization") : QStringLiteral("Authorization");
        const QString auth = m.header(authHeader);
        if (auth.isEmpty()) {
            server.respond(m, reinvite ? 407 : 401, [&](SipMessage& r) {
                r.addHeader(reinvite ? QStringLiteral("Proxy-Authenticate") : QStringLiteral("WWW-Authenticate"),
                            QStringLiteral("Digest realm=\"pbx.test\", nonce=\"abc123\", qop=\"auth\""));
            });
            return true;
        }
        const QString nc = SipMessage::parameter(QStringLiteral(";") + auth.mid(7).replace(QLatin1Char(','), QLatin1Char(';')), QStringLiteral("nc"));
        const QString cnonce = SipMessage::parameter(QStringLiteral(";") + auth.mid(7).replace(QLatin1Char(','), QLatin1Char(';')), QStringLiteral("cnonce"));
        const QString expected = SipDigest::response(QStringLiteral("1001"), QStringLiteral("pbx.test"), QStringLiteral("s3cret"),
                                                     m.method(), m.requestUri(), QStringLiteral("abc123"), QStringLiteral("auth"), nc, cnonce);
        const bool ok = auth.contains(QStringLiteral("response=\"%1\"").arg(expected));
        server.respond(m, ok ? 200 : 403, [&](SipMessage& r) {
            if (ok && m.method() == QLatin1String("INVITE")) {
                TestMediaSession sdp;
                r.addHeader(QStringLiteral("Contact"), QStringLiteral("<sip:far@proxy.test>"));
                r.setBody(sdp.sdp(MediaSession::Direction::RecvOnly, 0).toUtf8(), QStringLiteral("application/sdp"));
            }
        });
        return true;
    };
    ua.start(settings);
    ASSERT_TRUE(waitUntil([&] { return ua.isRegistered(); }));

    // An incoming call, answered, then held: the re-INVITE is challenged.
    incomingInvite(QStringLiteral("call-a"), QStringLiteral("z9hG4bKa"));
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::New); }));
    SipCall* call = events.first().call;
    call->answer();
    const int ok = server.waitFor(isResponse(200, QStringLiteral("INVITE")));
    ASSERT_GE(ok, 0);
    SipMessage ack = requestFromFar(QStringLiteral("ACK"), QStringLiteral("sip:x@y.invalid;transport=ws"), QStringLiteral("z9hG4bKack"),
                                    QStringLiteral("<sip:3055550142@pbx.test>;tag=far"),
                                    server.received.at(ok).header(QStringLiteral("To")), QStringLiteral("call-a"));
    server.send(ack);
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Confirmed); }));

    call->hold();
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Hold); }));
    const int first = server.find([](const SipMessage& m) { return m.isRequest() && m.method() == QLatin1String("INVITE"); });
    const int second = server.find([](const SipMessage& m) {
        return m.isRequest() && m.method() == QLatin1String("INVITE") && m.hasHeader(QStringLiteral("Proxy-Authorization"));
    });
    ASSERT_GE(first, 0);
    ASSERT_GT(second, first);
    EXPECT_EQ(server.received.at(second).cseq(), server.received.at(first).cseq() + 1);
    EXPECT_TRUE(server.received.at(second).body().contains("a=sendonly"));
    for (const Recorded& r : events) {
        if (r.event.type == SipCallEvent::Type::Hold) {
            EXPECT_EQ(r.event.originator, SipCallEvent::Originator::Local);
        }
    }
}

TEST_F(SipUserAgentTest, NonceCountStartsAtOneForEachNewNonce)
{
    // Each REGISTER is challenged; the registrar hands out these nonces in
    // turn and the nonce count of the answer is expected to follow them.
    const QStringList nonces{QStringLiteral("n1"), QStringLiteral("n2"), QStringLiteral("n2")};
    const QStringList expectedNc{QStringLiteral("00000001"), QStringLiteral("00000001"), QStringLiteral("00000002")};
    int challenged = 0;
    QStringList sentNc;
    server.autoRegister = false;
    server.onRequest = [&](const SipMessage& m) {
        if (m.method() != QLatin1String("REGISTER")) return false;
        const QString auth = m.header(QStringLiteral("Authorization"));
        if (auth.isEmpty()) {
            const QString nonce = nonces.value(challenged++, QStringLiteral("late"));
            server.respond(m, 401, [&](SipMessage& r) {
                r.addHeader(QStringLiteral("WWW-Authenticate"),
                            QStringLiteral("Digest realm=\"pbx.test\", nonce=\"%1\", qop=\"auth\"").arg(nonce));
            });
            return true;
        }
        sentNc << SipMessage::parameter(QStringLiteral(";") + QString(auth).mid(7).replace(QLatin1Char(','), QLatin1Char(';')),
                                        QStringLiteral("nc"));
        server.respond(m, 200);
        return true;
    };
    QList<QByteArray> traced;
    QObject::connect(&ua, &SipUserAgent::trace, [&](bool outgoing, const QByteArray& m) {
        if (outgoing && m.contains("Authorization:")) traced << m;
    });
    ua.start(settings);
    ASSERT_TRUE(waitUntil([&] { return sentNc.size() == 1 && ua.isRegistered(); }));
    ua.registerNow();
    ASSERT_TRUE(waitUntil([&] { return sentNc.size() == 2; }));
    ua.registerNow();
    ASSERT_TRUE(waitUntil([&] { return sentNc.size() == 3; }));
    EXPECT_EQ(sentNc, expectedNc);

    // The diagnostic trace never carries the digest responses themselves.
    ASSERT_EQ(traced.size(), 3);
    for (const QByteArray& m : traced) {
        EXPECT_TRUE(m.contains("response=\"<hidden>\"")) << m.constData();
        EXPECT_FALSE(QRegularExpression(QStringLiteral("response=\"[0-9a-f]{32}\"")).match(QString::fromUtf8(m)).hasMatch());
    }
}

TEST_F(SipUserAgentTest, AVeryLongGrantedExpiryDoesNotRefreshAtOnce)
{
    // 3,000,000 s in milliseconds overflows an int.
    server.autoRegister = false;
    server.onRequest = [this](const SipMessage& m) {
        if (m.method() != QLatin1String("REGISTER")) return false;
        server.respond(m, 200, [](SipMessage& r) { r.addHeader(QStringLiteral("Expires"), QStringLiteral("3000000")); });
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    const int first = server.find(isRequest(QStringLiteral("REGISTER")));
    spinFor(1500);
    EXPECT_LT(server.find(isRequest(QStringLiteral("REGISTER")), first + 1), 0);
}

TEST_F(SipUserAgentTest, IncomingInviteRingsAtOnceAndACancelEndsIt)
{
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    const SipMessage inv = incomingInvite(QStringLiteral("call-b"), QStringLiteral("z9hG4bKb"));
    ASSERT_GE(server.waitFor(isResponse(100, QStringLiteral("INVITE"))), 0);
    ASSERT_GE(server.waitFor(isResponse(180, QStringLiteral("INVITE"))), 0);
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::New); }));
    EXPECT_EQ(events.first().call->direction(), SipCall::Direction::Incoming);
    EXPECT_EQ(events.first().call->remoteUser(), QStringLiteral("3055550142"));
    EXPECT_EQ(events.first().call->remoteDisplayName(), QStringLiteral("Ann Lee"));

    SipMessage cancel = SipMessage::request(QStringLiteral("CANCEL"), inv.requestUri());
    cancel.addHeader(QStringLiteral("Via"), inv.header(QStringLiteral("Via")));
    cancel.addHeader(QStringLiteral("From"), inv.header(QStringLiteral("From")));
    cancel.addHeader(QStringLiteral("To"), inv.header(QStringLiteral("To")));
    cancel.addHeader(QStringLiteral("Call-ID"), inv.callId());
    cancel.addHeader(QStringLiteral("CSeq"), QStringLiteral("1 CANCEL"));
    server.send(cancel);
    EXPECT_GE(server.waitFor(isResponse(200, QStringLiteral("CANCEL"))), 0);
    EXPECT_GE(server.waitFor(isResponse(487, QStringLiteral("INVITE"))), 0);
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Failed); }));
    EXPECT_EQ(events.last().event.cause, SipCallEvent::Cause::Canceled);
    EXPECT_EQ(events.last().event.originator, SipCallEvent::Originator::Remote);
    EXPECT_TRUE(ua.calls().isEmpty());
}

TEST_F(SipUserAgentTest, UnknownNotifyGets481AndMessageGets200)
{
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    SipMessage notify = requestFromFar(QStringLiteral("NOTIFY"), QStringLiteral("sip:x@y.invalid;transport=ws"), QStringLiteral("z9hG4bKn"),
                                       QStringLiteral("<sip:park+*5901@pbx.test>;tag=evil"),
                                       QStringLiteral("<sip:1001@pbx.test>;tag=guess"), QStringLiteral("forged"));
    notify.addHeader(QStringLiteral("Event"), QStringLiteral("dialog"));
    notify.setBody("<dialog-info/>", QStringLiteral("application/dialog-info+xml"));
    server.send(notify);
    EXPECT_GE(server.waitFor(isResponse(481, QStringLiteral("NOTIFY"))), 0);

    SipMessage msg = requestFromFar(QStringLiteral("MESSAGE"), QStringLiteral("sip:1001@pbx.test"), QStringLiteral("z9hG4bKm"),
                                    QStringLiteral("<sip:2002@pbx.test>;tag=m"), QStringLiteral("<sip:1001@pbx.test>"),
                                    QStringLiteral("msg-1"));
    msg.setBody("hello", QStringLiteral("text/plain"));
    server.send(msg);
    EXPECT_GE(server.waitFor(isResponse(200, QStringLiteral("MESSAGE"))), 0);
    EXPECT_TRUE(waitUntil([&] { return messages.contains("hello"); }));
}

TEST_F(SipUserAgentTest, AReplacedOrStoppedAgentDeliversNothingMore)
{
    // Two starts in a row: nothing of the first run arrives.
    ua.start(settings);
    ua.start(settings);
    ASSERT_TRUE(waitUntil([&] { return ua.isRegistered(); }));
    spinFor(50);
    EXPECT_EQ(transport.count(SipTransport::State::Connecting), 1);
    EXPECT_EQ(transport.count(SipTransport::State::Connected), 1);
    EXPECT_EQ(registrations.count(SipUserAgent::RegistrationState::Registered), 1);

    // An incoming call rings; events pending at stop() are dropped.
    incomingInvite(QStringLiteral("call-c"), QStringLiteral("z9hG4bKc"));
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::New); }));
    const int seen = events.size();
    ua.calls().first()->hangUp(486); // posts a failed event
    ua.stop();
    EXPECT_GE(server.waitFor(isResponse(486, QStringLiteral("INVITE"))), 0);
    spinFor(100);
    EXPECT_EQ(events.size(), seen);
}

TEST_F(SipUserAgentTest, CallIsRefusedAtOnceWithoutTransport)
{
    settings.webSocketUrl = QUrl(QStringLiteral("ws://127.0.0.1:1"));
    ua.start(settings);
    EXPECT_EQ(ua.call(QStringLiteral("1002")), nullptr);
    EXPECT_TRUE(ua.calls().isEmpty());
    EXPECT_TRUE(media.logs.isEmpty());
    spinFor(50);
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(SipUserAgentTest, RemoteHoldByReInviteAndResumeByUpdateAreReportedAsRemote)
{
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    const SipMessage answer = establishIncoming(QStringLiteral("call-d"));
    TestMediaSession far;

    SipMessage hold = farOffer(far, QStringLiteral("INVITE"), answer, 2, MediaSession::Direction::SendOnly);
    server.send(hold);
    const int ok = server.waitFor([](const SipMessage& m) { return !m.isRequest() && m.statusCode() == 200 && m.cseq() == 2; });
    ASSERT_GE(ok, 0);
    EXPECT_TRUE(server.received.at(ok).body().contains("a=recvonly")); // answered by the call's media session
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Hold); }));
    EXPECT_EQ(events.last().event.originator, SipCallEvent::Originator::Remote);
    EXPECT_FALSE(events.last().call->isLocalHold());

    SipMessage resume = farOffer(far, QStringLiteral("UPDATE"), answer, 3, MediaSession::Direction::SendRecv);
    server.send(resume);
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Unhold); }));
    EXPECT_EQ(events.last().event.originator, SipCallEvent::Originator::Remote);

    // A new request with an old CSeq is refused and changes nothing (the
    // same request again would be a retransmission, answered as before).
    SipMessage stale = farRequest(QStringLiteral("UPDATE"), answer, 3);
    stale.setHeader(QStringLiteral("Via"), QStringLiteral("SIP/2.0/WSS proxy.test;branch=z9hG4bKstale"));
    server.send(stale);
    EXPECT_GE(server.waitFor([](const SipMessage& m) { return !m.isRequest() && m.statusCode() == 500; }), 0);

    server.send(farRequest(QStringLiteral("BYE"), answer, 4));
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Ended); }));
    EXPECT_EQ(events.last().event.originator, SipCallEvent::Originator::Remote);
    EXPECT_TRUE(media.logs.first()->disposed);
}

TEST_F(SipUserAgentTest, HangingUpBeforeTheAckSendsTheByeOnceTheAckArrives)
{
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    incomingInvite(QStringLiteral("call-e"), QStringLiteral("z9hG4bKe"));
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::New); }));
    events.first().call->answer();
    const int ok = server.waitFor(isResponse(200, QStringLiteral("INVITE")));
    ASSERT_GE(ok, 0);
    events.first().call->hangUp();
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Ended); }));
    spinFor(50);
    EXPECT_LT(server.find(isRequest(QStringLiteral("BYE"))), 0);
    server.send(farRequest(QStringLiteral("ACK"), server.received.at(ok), 1));
    EXPECT_GE(server.waitFor(isRequest(QStringLiteral("BYE"))), 0);
    EXPECT_FALSE(hasEvent(SipCallEvent::Type::Confirmed));
}

TEST_F(SipUserAgentTest, IncomingReferIsAcceptedAndReportedWithASipfragNotify)
{
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    const SipMessage answer = establishIncoming(QStringLiteral("call-f"));
    SipMessage refer = farRequest(QStringLiteral("REFER"), answer, 2);
    refer.addHeader(QStringLiteral("Refer-To"), QStringLiteral("<sip:*5902@pbx.test>"));
    server.send(refer);
    EXPECT_GE(server.waitFor(isResponse(202, QStringLiteral("REFER"))), 0);
    const int notify = server.waitFor(isRequest(QStringLiteral("NOTIFY")));
    ASSERT_GE(notify, 0);
    const SipMessage& n = server.received.at(notify);
    EXPECT_EQ(n.header(QStringLiteral("Event")), QStringLiteral("refer"));
    EXPECT_TRUE(n.header(QStringLiteral("Content-Type")).startsWith(QLatin1String("message/sipfrag")));
    EXPECT_TRUE(n.body().startsWith("SIP/2.0 100 Trying"));
    EXPECT_EQ(n.callId(), QStringLiteral("call-f"));
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Refer); }));
    EXPECT_EQ(events.last().event.text, QStringLiteral("sip:*5902@pbx.test"));
}

TEST_F(SipUserAgentTest, SubscriptionIsRefreshedInItsDialogAndTakesItsNotify)
{
    server.onRequest = [this](const SipMessage& m) {
        if (m.method() != QLatin1String("SUBSCRIBE")) return false;
        server.respond(m, 200, [](SipMessage& r) {
            r.addHeader(QStringLiteral("Expires"), QStringLiteral("2"));
            r.addHeader(QStringLiteral("Contact"), QStringLiteral("<sip:park@proxy.test>"));
        });
        return true;
    };
    QList<QByteArray> bodies;
    QObject::connect(&ua, &SipUserAgent::notifyReceived, [&](SipSubscription*, const SipMessage& n) { bodies << n.body(); });
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    SipMessage sub;
    int first = -1;
    ASSERT_NO_FATAL_FAILURE(subscribeToPark(sub, first));
    EXPECT_EQ(sub.requestUri(), QStringLiteral("sip:park+*5901@pbx.test"));
    EXPECT_EQ(sub.header(QStringLiteral("Event")), QStringLiteral("dialog"));
    EXPECT_EQ(sub.header(QStringLiteral("Accept")), QStringLiteral("application/dialog-info+xml"));
    EXPECT_EQ(sub.header(QStringLiteral("Expires")), QStringLiteral("900"));

    // The notifier's NOTIFY in that dialog is taken and delivered.
    server.send(parkNotify(sub, QStringLiteral("z9hG4bKnot1"), 1, QStringLiteral("active;expires=2"), "<dialog-info/>"));
    EXPECT_GE(server.waitFor(isResponse(200, QStringLiteral("NOTIFY"))), 0);
    EXPECT_TRUE(waitUntil([&] { return bodies.contains("<dialog-info/>"); }));

    // Before the granted 2 s run out the subscription is renewed in its dialog.
    const int refresh = server.waitFor(isRequest(QStringLiteral("SUBSCRIBE")), first + 1, 4000);
    ASSERT_GE(refresh, 0);
    const SipMessage& r = server.received.at(refresh);
    EXPECT_EQ(r.callId(), sub.callId());
    EXPECT_EQ(r.toTag(), QStringLiteral("srv"));
    EXPECT_GT(r.cseq(), sub.cseq());
    EXPECT_EQ(r.requestUri(), QStringLiteral("sip:park@proxy.test"));
}

TEST_F(SipUserAgentTest, EndOfASubscriptionComesFromTheLoopAndNotAfterStop)
{
    server.onRequest = [this](const SipMessage& m) {
        if (m.method() != QLatin1String("SUBSCRIBE")) return false;
        server.respond(m, 200, [](SipMessage& r) { r.addHeader(QStringLiteral("Expires"), QStringLiteral("900")); });
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    const QString target = QStringLiteral("sip:park+*5901@pbx.test");
    const QString accept = QStringLiteral("application/dialog-info+xml");
    SipSubscription* s = ua.subscribe(target, QStringLiteral("dialog"), accept);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(waitUntil([&] { return s->state() == SipSubscription::State::Active; }));
    int ended = 0;
    QObject::connect(s, &SipSubscription::terminated, [&] {
        reentrant = reentrant || insideOperation;
        ++ended;
    });
    insideOperation = true;
    s->unsubscribe();
    insideOperation = false;
    ASSERT_TRUE(waitUntil([&] { return ended == 1; }));
    EXPECT_FALSE(reentrant);

    // Unsubscribed by stop(): the stopped agent reports nothing more.
    SipSubscription* other = ua.subscribe(target, QStringLiteral("dialog"), accept);
    ASSERT_NE(other, nullptr);
    int otherEnded = 0;
    QObject::connect(other, &SipSubscription::terminated, [&] { ++otherEnded; });
    ua.stop();
    spinFor(100);
    EXPECT_EQ(otherEnded, 0);
}

TEST_F(SipUserAgentTest, AnOlderNotifyOfTheSubscriptionIsRefusedAndNotDelivered)
{
    QList<QByteArray> bodies;
    QObject::connect(&ua, &SipUserAgent::notifyReceived, [&](SipSubscription*, const SipMessage& n) { bodies << n.body(); });
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    SipMessage sub;
    int first = -1;
    ASSERT_NO_FATAL_FAILURE(subscribeToPark(sub, first));
    auto notify = [&](int cseq, const QByteArray& body) {
        server.send(parkNotify(sub, QStringLiteral("z9hG4bKold%1").arg(cseq), cseq, QStringLiteral("active;expires=900"), body));
    };
    notify(5, "<new/>");
    ASSERT_GE(server.waitFor(isResponse(200, QStringLiteral("NOTIFY"))), 0);
    ASSERT_TRUE(waitUntil([&] { return bodies.contains("<new/>"); }));
    notify(4, "<old/>");
    EXPECT_GE(server.waitFor(isResponse(500, QStringLiteral("NOTIFY"))), 0);
    spinFor(50);
    EXPECT_FALSE(bodies.contains("<old/>"));
}

TEST_F(SipUserAgentTest, EveryAnswerOfAForkedInviteIsAckedAndOnlyTheFirstDialogIsKept)
{
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    SipCall* call = nullptr;
    SipMessage inv;
    int i = -1;
    ASSERT_NO_FATAL_FAILURE(placeCall(QStringLiteral("1002"), call, inv, i));
    TestMediaSession far;
    // The 200 of the branch that answers with To tag `tag`.
    auto answerFrom = [&](const QString& tag) {
        server.respond(inv, 200, [&](SipMessage& r) {
            r.setHeader(QStringLiteral("To"), inv.header(QStringLiteral("To")) + QStringLiteral(";tag=") + tag);
            r.addHeader(QStringLiteral("Contact"), QStringLiteral("<sip:%1@proxy.test>").arg(tag));
            r.setBody(far.sdp(MediaSession::Direction::SendRecv).toUtf8(), QStringLiteral("application/sdp"));
        });
    };

    answerFrom(QStringLiteral("a"));
    ASSERT_GE(server.waitFor(isRequestTo(QStringLiteral("ACK"), QStringLiteral("a"))), 0);
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Confirmed); }));

    // A second branch answers as well: its 2xx is ACKed and its dialog ended.
    answerFrom(QStringLiteral("b"));
    EXPECT_GE(server.waitFor(isRequestTo(QStringLiteral("ACK"), QStringLiteral("b"))), 0);
    const int byeB = server.waitFor(isRequestTo(QStringLiteral("BYE"), QStringLiteral("b")));
    ASSERT_GE(byeB, 0);
    EXPECT_EQ(server.received.at(byeB).requestUri(), QStringLiteral("sip:b@proxy.test"));
    EXPECT_EQ(server.received.at(byeB).callId(), inv.callId());

    // The first 2xx once more (as if our ACK got lost): ACKed again, nothing else.
    const int before = server.received.size();
    answerFrom(QStringLiteral("a"));
    EXPECT_GE(server.waitFor(isRequestTo(QStringLiteral("ACK"), QStringLiteral("a")), before), 0);
    spinFor(50);
    EXPECT_LT(server.find(isRequestTo(QStringLiteral("BYE"), QStringLiteral("a"))), 0);
    EXPECT_EQ(call->state(), SipCall::State::Established);
    EXPECT_EQ(eventCount(SipCallEvent::Type::Accepted), 1);
    EXPECT_EQ(ua.calls().size(), 1);

    // Hung up, the call still takes the late answer of another branch.
    call->hangUp();
    ASSERT_GE(server.waitFor(isRequestTo(QStringLiteral("BYE"), QStringLiteral("a"))), 0);
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Ended); }));
    spinFor(50);
    answerFrom(QStringLiteral("c"));
    EXPECT_GE(server.waitFor(isRequestTo(QStringLiteral("ACK"), QStringLiteral("c"))), 0);
    EXPECT_GE(server.waitFor(isRequestTo(QStringLiteral("BYE"), QStringLiteral("c"))), 0);
}

TEST_F(SipUserAgentTest, AnInviteWhileTheFarEndsEarlierOneIsUnansweredGets500WithRetryAfter)
{
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    auto retryAfterOf500 = [&](int from) {
        const int i = server.waitFor(isResponse(500, QStringLiteral("INVITE")), from);
        EXPECT_GE(i, 0);
        if (i < 0) return -1;
        const QString v = server.received.at(i).header(QStringLiteral("Retry-After"));
        bool ok = false;
        const int seconds = v.toInt(&ok);
        EXPECT_TRUE(ok) << v.toStdString();
        return seconds;
    };

    // Ringing: the INVITE that set up the early dialog has no final answer yet.
    incomingInvite(QStringLiteral("call-r"), QStringLiteral("z9hG4bKr"));
    const int ringing = server.waitFor(isResponse(180, QStringLiteral("INVITE")));
    ASSERT_GE(ringing, 0);
    server.send(farRequest(QStringLiteral("INVITE"), server.received.at(ringing), 9)); // 9: a branch of its own
    int seconds = retryAfterOf500(0);
    EXPECT_GE(seconds, 0);
    EXPECT_LE(seconds, 10);
    events.first().call->hangUp(486);
    ASSERT_GE(server.waitFor(isResponse(486, QStringLiteral("INVITE"))), 0);
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Failed); }));
    events.clear();

    // Established: a re-INVITE whose answer is still being prepared.
    const SipMessage answer = establishIncoming(QStringLiteral("call-s"));
    media.holdAnswers = true;
    TestMediaSession far;
    SipMessage first = farOffer(far, QStringLiteral("INVITE"), answer, 2, MediaSession::Direction::SendOnly);
    server.send(first);
    ASSERT_TRUE(waitUntil([&] { return media.heldAnswers.size() == 1; }));
    const int before = server.received.size();
    SipMessage second = farOffer(far, QStringLiteral("INVITE"), answer, 3, MediaSession::Direction::SendRecv);
    server.send(second);
    seconds = retryAfterOf500(before);
    EXPECT_GE(seconds, 0);
    EXPECT_LE(seconds, 10);
    // So is an UPDATE with an offer.
    SipMessage update = farOffer(far, QStringLiteral("UPDATE"), answer, 4, MediaSession::Direction::SendRecv);
    server.send(update);
    EXPECT_GE(server.waitFor(isResponse(500, QStringLiteral("UPDATE"))), 0);

    media.holdAnswers = false;
    media.releaseAnswers();
    const int ok = server.waitFor([](const SipMessage& m) { return !m.isRequest() && m.statusCode() == 200 && m.cseq() == 2; });
    ASSERT_GE(ok, 0);
    EXPECT_TRUE(server.received.at(ok).body().contains("a=recvonly"));
    EXPECT_LT(server.find([](const SipMessage& m) { return !m.isRequest() && m.statusCode() == 200 && m.cseq() == 3; }), 0);
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Hold); }));
    EXPECT_EQ(media.logs.last()->answers.size(), 2); // the first answer and the re-INVITE's, nothing for the refused ones
}

TEST_F(SipUserAgentTest, ReInviteGlareGets491AndOurRefusedReInviteIsTriedAgain)
{
    // The far end leaves our first re-INVITE pending, answers it 491 when
    // told, and accepts the next one.
    QList<SipMessage> reInvites;
    server.onRequest = [&](const SipMessage& m) {
        if (m.method() != QLatin1String("INVITE") || m.toTag().isEmpty()) return false;
        reInvites << m;
        if (reInvites.size() == 1) return true;
        server.respond(m, 200, [](SipMessage& r) {
            TestMediaSession sdp;
            r.addHeader(QStringLiteral("Contact"), QStringLiteral("<sip:far@proxy.test>"));
            r.setBody(sdp.sdp(MediaSession::Direction::RecvOnly, 0).toUtf8(), QStringLiteral("application/sdp"));
        });
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    const SipMessage answer = establishIncoming(QStringLiteral("call-g"));
    SipCall* call = events.first().call;
    call->hold();
    ASSERT_TRUE(waitUntil([&] { return reInvites.size() == 1; }));

    // Their re-INVITE meets ours: 491.
    TestMediaSession far;
    SipMessage theirs = farOffer(far, QStringLiteral("INVITE"), answer, 2, MediaSession::Direction::SendOnly);
    server.send(theirs);
    EXPECT_GE(server.waitFor(isResponse(491, QStringLiteral("INVITE"))), 0);

    // Ours is refused with 491 in turn and goes again later, in the same dialog.
    server.respond(reInvites.first(), 491);
    ASSERT_TRUE(waitUntil([&] { return reInvites.size() == 2; }));
    EXPECT_GT(reInvites.at(1).cseq(), reInvites.at(0).cseq());
    EXPECT_EQ(reInvites.at(1).callId(), QStringLiteral("call-g"));
    EXPECT_TRUE(reInvites.at(1).body().contains("a=sendonly"));
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Hold); }));
    EXPECT_TRUE(call->isLocalHold());
}

TEST(SipCallReInviteRetry, WaitsWithinTheRangeOfItsSideInStepsOf10Ms)
{
    QRandomGenerator random(20240611);
    for (const bool ownsCallId : {true, false}) {
        const int low = ownsCallId ? 2100 : 0;
        const int high = ownsCallId ? 4000 : 2000;
        int seenLow = high;
        int seenHigh = low;
        for (int i = 0; i < 5000; ++i) {
            const int ms = SipCall::reInviteRetryDelayMs(ownsCallId, random);
            ASSERT_GE(ms, low) << ownsCallId;
            ASSERT_LE(ms, high) << ownsCallId;
            ASSERT_EQ(ms % 10, 0) << ms;
            seenLow = qMin(seenLow, ms);
            seenHigh = qMax(seenHigh, ms);
        }
        EXPECT_EQ(seenLow, low) << ownsCallId; // the whole range is used
        EXPECT_EQ(seenHigh, high) << ownsCallId;
    }
}

// Several challenges in one 401: the first that can be answered is used.
struct ChallengeCase {
    const char* name;
    QList<const char*> challenges;
    const char* nonceUsed;
};

void PrintTo(const ChallengeCase& c, std::ostream* os)
{
    *os << c.name;
}

class SipUserAgentChallenges : public SipUserAgentTest, public ::testing::WithParamInterface<ChallengeCase> {};

TEST_P(SipUserAgentChallenges, AnswersTheFirstChallengeItSupports)
{
    const ChallengeCase& c = GetParam();
    server.autoRegister = false;
    QString authorization;
    server.onRequest = [&](const SipMessage& m) {
        if (m.method() != QLatin1String("REGISTER")) return false;
        authorization = m.header(QStringLiteral("Authorization"));
        if (authorization.isEmpty()) {
            server.respond(m, 401, [&](SipMessage& r) {
                for (const char* ch : c.challenges) r.addHeader(QStringLiteral("WWW-Authenticate"), QString::fromLatin1(ch));
            });
            return true;
        }
        server.respond(m, 200, [&](SipMessage& r) {
            r.addHeader(QStringLiteral("Contact"), m.header(QStringLiteral("Contact")) + QStringLiteral(";expires=60"));
        });
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    EXPECT_TRUE(authorization.contains(QStringLiteral("nonce=\"%1\"").arg(QLatin1String(c.nonceUsed)))) << authorization.toStdString();
    EXPECT_TRUE(authorization.contains(QLatin1String("realm=\"pbx.test\"")));
    EXPECT_TRUE(authorization.contains(QLatin1String("algorithm=MD5")));
}

INSTANTIATE_TEST_SUITE_P(
    Several, SipUserAgentChallenges,
    ::testing::Values(
        ChallengeCase{"Sha256First",
                      {"Digest realm=\"pbx.test\", nonce=\"sha\", algorithm=SHA-256, qop=\"auth\"",
                       "Digest realm=\"pbx.test\", nonce=\"md5\", algorithm=MD5, qop=\"auth\""},
                      "md5"},
        ChallengeCase{"OtherSchemeFirst",
                      {"Basic realm=\"pbx.test\"", "Digest realm=\"pbx.test\", nonce=\"plain\""},
                      "plain"},
        ChallengeCase{"BothSupportedTakesTheFirst",
                      {"Digest realm=\"pbx.test\", nonce=\"one\", qop=\"auth\"",
                       "Digest realm=\"other.test\", nonce=\"two\", qop=\"auth\""},
                      "one"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SipUserAgentTest, ARequestThatCameByAnotherPathGets482AndCreatesNothing)
{
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    const SipMessage inv = incomingInvite(QStringLiteral("call-l"), QStringLiteral("z9hG4bKpath1"));
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::New); }));
    // The same INVITE (From tag, Call-ID, CSeq) over another path.
    SipMessage looped = inv;
    looped.setHeader(QStringLiteral("Via"), QStringLiteral("SIP/2.0/WSS other.test;branch=z9hG4bKpath2"));
    server.send(looped);
    const int loop = server.waitFor(isResponse(482, QStringLiteral("INVITE")));
    ASSERT_GE(loop, 0);
    EXPECT_EQ(server.received.at(loop).topViaBranch(), QStringLiteral("z9hG4bKpath2"));
    // The first path's retransmission is no loop: it gets its last answer again.
    const int before = server.received.size();
    server.send(inv);
    const int again = server.waitFor(isResponse(180, QStringLiteral("INVITE")), before);
    ASSERT_GE(again, 0);
    EXPECT_EQ(server.received.at(again).topViaBranch(), QStringLiteral("z9hG4bKpath1"));
    spinFor(50);
    EXPECT_EQ(ua.calls().size(), 1);
    EXPECT_EQ(eventCount(SipCallEvent::Type::New), 1);
    EXPECT_EQ(media.logs.size(), 1);

    // A looped MESSAGE reaches the user once.
    SipMessage msg = requestFromFar(QStringLiteral("MESSAGE"), QStringLiteral("sip:1001@pbx.test"), QStringLiteral("z9hG4bKm1"),
                                    QStringLiteral("<sip:2002@pbx.test>;tag=m"), QStringLiteral("<sip:1001@pbx.test>"),
                                    QStringLiteral("msg-l"));
    msg.setBody("once", QStringLiteral("text/plain"));
    server.send(msg);
    ASSERT_GE(server.waitFor(isResponse(200, QStringLiteral("MESSAGE"))), 0);
    msg.setHeader(QStringLiteral("Via"), QStringLiteral("SIP/2.0/WSS other.test;branch=z9hG4bKm2"));
    server.send(msg);
    EXPECT_GE(server.waitFor(isResponse(482, QStringLiteral("MESSAGE"))), 0);
    spinFor(50);
    EXPECT_EQ(messages.count("once"), 1);
}

TEST_F(SipUserAgentTest, EndingACallWhileOurAnswerIsPreparedStillAnswersTheInvite)
{
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    media.holdAnswers = true;

    // Hung up by us: the INVITE is refused with our code.
    incomingInvite(QStringLiteral("call-h"), QStringLiteral("z9hG4bKh"));
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::New); }));
    QPointer<SipCall> call = events.first().call;
    call->answer();
    ASSERT_TRUE(waitUntil([&] { return media.heldAnswers.size() == 1; }));
    call->hangUp();
    EXPECT_GE(server.waitFor(isResponse(603, QStringLiteral("INVITE"))), 0);
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Failed); }));
    EXPECT_EQ(events.last().event.cause, SipCallEvent::Cause::Rejected);
    media.releaseAnswers();
    EXPECT_TRUE(waitUntil([&] { return call.isNull(); })); // nothing left waiting
    EXPECT_LT(server.find(isResponse(200, QStringLiteral("INVITE"))), 0);
    events.clear();

    // Ended by the far end's BYE: the INVITE gets 487.
    incomingInvite(QStringLiteral("call-i"), QStringLiteral("z9hG4bKi"));
    const int ringing = server.waitFor([](const SipMessage& m) {
        return !m.isRequest() && m.statusCode() == 180 && m.callId() == QLatin1String("call-i");
    });
    ASSERT_GE(ringing, 0);
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::New); }));
    call = events.first().call;
    call->answer();
    ASSERT_TRUE(waitUntil([&] { return media.heldAnswers.size() == 1; }));
    server.send(farRequest(QStringLiteral("BYE"), server.received.at(ringing), 2));
    EXPECT_GE(server.waitFor(isResponse(200, QStringLiteral("BYE"))), 0);
    EXPECT_GE(server.waitFor(isResponse(487, QStringLiteral("INVITE"))), 0);
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Ended); }));
    media.releaseAnswers();
    EXPECT_TRUE(waitUntil([&] { return call.isNull(); }));
    EXPECT_LT(server.find(isResponse(200, QStringLiteral("INVITE"))), 0);
}

TEST_F(SipUserAgentTest, HangingUpWhileTheirReInviteIsUnansweredEndsItWith487)
{
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    const SipMessage answer = establishIncoming(QStringLiteral("call-j"));
    media.holdAnswers = true;
    TestMediaSession far;
    SipMessage reInvite = farOffer(far, QStringLiteral("INVITE"), answer, 2, MediaSession::Direction::SendOnly);
    server.send(reInvite);
    ASSERT_TRUE(waitUntil([&] { return media.heldAnswers.size() == 1; }));
    events.first().call->hangUp();
    EXPECT_GE(server.waitFor(isRequest(QStringLiteral("BYE"))), 0);
    const int ended = server.waitFor(isResponse(487, QStringLiteral("INVITE")));
    ASSERT_GE(ended, 0);
    EXPECT_EQ(server.received.at(ended).cseq(), 2u);
    media.releaseAnswers();
    spinFor(50);
    EXPECT_LT(server.find([](const SipMessage& m) { return !m.isRequest() && m.statusCode() == 200 && m.cseq() == 2; }), 0);
}

TEST_F(SipUserAgentTest, AByeChallengedAfterTheCallIsGoneGoesAgainWithTheNextCSeq)
{
    QList<SipMessage> byes;
    server.onRequest = [&](const SipMessage& m) {
        if (m.method() != QLatin1String("BYE")) return false;
        byes << m;
        if (byes.size() > 1) server.respond(m, 200);
        return true; // the first waits for the test
    };
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    establishIncoming(QStringLiteral("call-k"));
    QPointer<SipCall> call = events.first().call;
    call->hangUp();
    ASSERT_TRUE(waitUntil([&] { return byes.size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return call.isNull(); }));

    server.respond(byes.first(), 407, [](SipMessage& r) {
        r.addHeader(QStringLiteral("Proxy-Authenticate"), QStringLiteral("Digest realm=\"pbx.test\", nonce=\"bye1\", qop=\"auth\""));
    });
    ASSERT_TRUE(waitUntil([&] { return byes.size() == 2; }));
    EXPECT_EQ(byes.at(1).cseq(), byes.at(0).cseq() + 1);
    EXPECT_EQ(byes.at(1).callId(), QStringLiteral("call-k"));
    EXPECT_TRUE(byes.at(1).header(QStringLiteral("Proxy-Authorization")).contains(QLatin1String("nonce=\"bye1\"")));
}

TEST_F(SipUserAgentTest, OurReInviteAnsweredAfterTheHangUpIsStillAcked)
{
    QList<SipMessage> reInvites;
    server.onRequest = [&](const SipMessage& m) {
        if (m.method() != QLatin1String("INVITE") || m.toTag().isEmpty()) return false;
        reInvites << m;
        return true; // answered later by the test
    };
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    establishIncoming(QStringLiteral("call-m"));
    QPointer<SipCall> call = events.first().call;
    call->hold();
    ASSERT_TRUE(waitUntil([&] { return reInvites.size() == 1; }));
    call->hangUp();
    ASSERT_GE(server.waitFor(isRequest(QStringLiteral("BYE"))), 0);
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Ended); }));
    spinFor(50);

    const int before = server.received.size();
    server.respond(reInvites.first(), 200, [](SipMessage& r) {
        TestMediaSession sdp;
        r.addHeader(QStringLiteral("Contact"), QStringLiteral("<sip:far@proxy.test>"));
        r.setBody(sdp.sdp(MediaSession::Direction::RecvOnly, 0).toUtf8(), QStringLiteral("application/sdp"));
    });
    const int ack = server.waitFor(isRequest(QStringLiteral("ACK")), before);
    ASSERT_GE(ack, 0);
    EXPECT_EQ(server.received.at(ack).cseq(), reInvites.first().cseq());
    EXPECT_TRUE(waitUntil([&] { return call.isNull(); })); // and then the call is gone
    EXPECT_FALSE(hasEvent(SipCallEvent::Type::Hold));
}

TEST_F(SipUserAgentTest, AnUnsubscribeChallengedAfterTheSubscriptionIsGoneGoesAgainWithTheNextCSeq)
{
    QList<SipMessage> subscribes;
    server.onRequest = [&](const SipMessage& m) {
        if (m.method() != QLatin1String("SUBSCRIBE")) return false;
        subscribes << m;
        if (m.header(QStringLiteral("Expires")) != QLatin1String("0") || subscribes.size() > 2)
            server.respond(m, 200, [](SipMessage& r) { r.addHeader(QStringLiteral("Expires"), QStringLiteral("900")); });
        return true; // the first un-SUBSCRIBE waits for the test
    };
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    QPointer<SipSubscription> s = ua.subscribe(QStringLiteral("sip:park+*5901@pbx.test"), QStringLiteral("dialog"),
                                               QStringLiteral("application/dialog-info+xml"));
    ASSERT_FALSE(s.isNull());
    ASSERT_TRUE(waitUntil([&] { return s && s->state() == SipSubscription::State::Active; }));
    s->unsubscribe();
    ASSERT_TRUE(waitUntil([&] { return subscribes.size() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return s.isNull(); }));

    server.respond(subscribes.at(1), 407, [](SipMessage& r) {
        r.addHeader(QStringLiteral("Proxy-Authenticate"), QStringLiteral("Digest realm=\"pbx.test\", nonce=\"sub1\""));
    });
    ASSERT_TRUE(waitUntil([&] { return subscribes.size() == 3; }));
    EXPECT_EQ(subscribes.at(2).header(QStringLiteral("Expires")), QStringLiteral("0"));
    EXPECT_EQ(subscribes.at(2).cseq(), subscribes.at(1).cseq() + 1);
    EXPECT_TRUE(subscribes.at(2).hasHeader(QStringLiteral("Proxy-Authorization")));
}

TEST_F(SipUserAgentTest, AnOutgoingCallRingsLongerThanTheTransactionTimeout)
{
    // A second call is cancelled at once; its INVITE never gets a final
    // answer (its CANCEL does).
    server.onRequest = [&](const SipMessage& m) {
        if (m.method() != QLatin1String("CANCEL")) return false;
        server.respond(m, 200);
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    SipCall* call = nullptr;
    SipMessage inv;
    int i = -1;
    ASSERT_NO_FATAL_FAILURE(placeCall(QStringLiteral("1002"), call, inv, i));
    server.respond(inv, 180);
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Progress); }));

    QPointer<SipCall> cancelled = ua.call(QStringLiteral("1003"));
    ASSERT_FALSE(cancelled.isNull());
    const int j = server.waitFor(isRequest(QStringLiteral("INVITE")), i + 1);
    ASSERT_GE(j, 0);
    server.respond(server.received.at(j), 180);
    ASSERT_TRUE(waitUntil([&] { return cancelled->state() == SipCall::State::Ringing; }));
    cancelled->hangUp();
    ASSERT_GE(server.waitFor(isRequest(QStringLiteral("CANCEL"))), 0);

    // Still ringing once 64*T1 have passed since the 180: the callee may answer late.
    spinFor(SipTransactionLayer::kTimeoutMs + 1000);
    for (const Recorded& r : events) {
        if (r.call == call) {
            EXPECT_NE(r.event.type, SipCallEvent::Type::Failed);
        }
    }
    EXPECT_EQ(call->state(), SipCall::State::Ringing);
    EXPECT_TRUE(cancelled.isNull()); // the cancelled one is gone 64*T1 after its CANCEL
    server.respond(inv, 200, [](SipMessage& r) {
        TestMediaSession sdp;
        r.addHeader(QStringLiteral("Contact"), QStringLiteral("<sip:far@proxy.test>"));
        r.setBody(sdp.sdp(MediaSession::Direction::SendRecv).toUtf8(), QStringLiteral("application/sdp"));
    });
    EXPECT_GE(server.waitFor(isRequest(QStringLiteral("ACK"))), 0);
    EXPECT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Confirmed); }));
}

TEST_F(SipUserAgentTest, ACallEndedWhileItsOfferIsMadeIsReleased)
{
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    // Hold: the far end hangs up while the offer of our re-INVITE is made.
    const SipMessage answer = establishIncoming(QStringLiteral("call-o"));
    QPointer<SipCall> call = events.first().call;
    media.holdOffers = true;
    call->hold();
    ASSERT_TRUE(waitUntil([&] { return media.heldOffers.size() == 1; }));
    server.send(farRequest(QStringLiteral("BYE"), answer, 2));
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Ended); }));
    media.releaseOffers(); // the session was disposed: no offer comes
    EXPECT_TRUE(waitUntil([&] { return call.isNull(); }));
    EXPECT_LT(server.find(isRequestTo(QStringLiteral("INVITE"), answer.fromTag())), 0);
    events.clear();

    // Dialling: hung up before the offer of our INVITE is ready.
    QPointer<SipCall> dialled = ua.call(QStringLiteral("1002"));
    ASSERT_FALSE(dialled.isNull());
    ASSERT_TRUE(waitUntil([&] { return media.heldOffers.size() == 1; }));
    dialled->hangUp();
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Failed); }));
    media.releaseOffers();
    EXPECT_TRUE(waitUntil([&] { return dialled.isNull(); }));
    EXPECT_LT(server.find(isRequest(QStringLiteral("INVITE"))), 0);
}

TEST_F(SipUserAgentTest, TheAnswerToOurReferAfterTheCallEndedIsNoEvent)
{
    QList<SipMessage> refers;
    server.onRequest = [&](const SipMessage& m) {
        if (m.method() != QLatin1String("REFER")) return false;
        refers << m;
        return true; // answered later by the test
    };
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    SipCall* call = nullptr;
    SipMessage inv;
    int i = -1;
    ASSERT_NO_FATAL_FAILURE(placeCall(QStringLiteral("1002"), call, inv, i));
    server.respond(inv, 200, [](SipMessage& r) {
        TestMediaSession sdp;
        r.addHeader(QStringLiteral("Contact"), QStringLiteral("<sip:far@proxy.test>"));
        r.setBody(sdp.sdp(MediaSession::Direction::SendRecv).toUtf8(), QStringLiteral("application/sdp"));
    });
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Confirmed); }));

    // Blind transfer, hung up before the far end took the REFER.
    call->refer(QStringLiteral("1003"));
    ASSERT_TRUE(waitUntil([&] { return refers.size() == 1; }));
    call->hangUp();
    ASSERT_GE(server.waitFor(isRequest(QStringLiteral("BYE"))), 0);
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Ended); }));
    server.respond(refers.first(), 202);
    spinFor(100);
    EXPECT_EQ(events.last().event.type, SipCallEvent::Type::Ended);
    EXPECT_FALSE(hasEvent(SipCallEvent::Type::ReferProgress));
}

TEST_F(SipUserAgentTest, HangingUpBeforeTheAckWhileTheirUpdateIsUnansweredEndsTheAnsweredCallWithBye)
{
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    incomingInvite(QStringLiteral("call-u"), QStringLiteral("z9hG4bKu"));
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::New); }));
    SipCall* call = events.first().call;
    call->answer();
    const int ok = server.waitFor(isResponse(200, QStringLiteral("INVITE")));
    ASSERT_GE(ok, 0);
    // Their UPDATE offer comes before their ACK; its answer is still being made.
    media.holdAnswers = true;
    TestMediaSession far;
    SipMessage update = farRequest(QStringLiteral("UPDATE"), server.received.at(ok), 2);
    update.setBody(far.sdp(MediaSession::Direction::SendOnly).toUtf8(), QStringLiteral("application/sdp"));
    server.send(update);
    ASSERT_TRUE(waitUntil([&] { return media.heldAnswers.size() == 1; }));

    call->hangUp();
    EXPECT_GE(server.waitFor(isResponse(487, QStringLiteral("UPDATE"))), 0);
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Ended); }));
    EXPECT_FALSE(hasEvent(SipCallEvent::Type::Failed));
    // The INVITE keeps its one final answer, and the session ends with a BYE after the ACK.
    EXPECT_LT(server.find([](const SipMessage& m) {
        return !m.isRequest() && m.cseqMethod() == QLatin1String("INVITE") && m.statusCode() > 200;
    }), 0);
    server.send(farRequest(QStringLiteral("ACK"), server.received.at(ok), 1));
    EXPECT_GE(server.waitFor(isRequest(QStringLiteral("BYE"))), 0);
}

// ---- outside input ----------------------------------------------------------

namespace {

// The far end answers our INVITE `inv` with 200 and a Contact of its choosing.
void answerInvite(FakeSipServer& server, const SipMessage& inv, const QString& contact)
{
    TestMediaSession far;
    server.respond(inv, 200, [&](SipMessage& r) {
        r.setHeader(QStringLiteral("To"), inv.header(QStringLiteral("To")) + QStringLiteral(";tag=far"));
        if (!contact.isEmpty()) r.addHeader(QStringLiteral("Contact"), contact);
        r.setBody(far.sdp(MediaSession::Direction::SendRecv).toUtf8(), QStringLiteral("application/sdp"));
    });
}

bool anyFrameContains(const FakeSipServer& server, const QByteArray& text)
{
    for (const FakeSipServer::Frame& f : server.frames)
        if (f.bytes.contains(text)) return true;
    return false;
}

} // namespace

// A target typed, taken from a contact or from the service may carry a line
// break: it never splits a request, for calls, transfers, messages and
// subscriptions alike.
TEST_F(SipUserAgentTest, TargetsThatAreNoValidAddressSendNothing)
{
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    const char* const bad[] = {"1002\r\nX-Injected: 1", "sip:1002@pbx.test\r\nX-Injected: 1", "1002\nX-Injected: 1",
                               "<sip:1002@pbx.test>", "sip:10 02@pbx.test", "1002@pbx test", "", "   ", "1002@",
                               "sip:1002@pbx.test>;x=1", "1002\x01"};
    for (const char* t : bad) {
        const QString target = QString::fromUtf8(t);
        EXPECT_EQ(ua.targetUri(target), QString()) << t;
        EXPECT_EQ(ua.call(target), nullptr) << t;
        EXPECT_FALSE(ua.sendMessage(target, QStringLiteral("text/plain"), "hi")) << t;
        EXPECT_EQ(ua.subscribe(target, QStringLiteral("dialog"), QStringLiteral("application/dialog-info+xml")), nullptr) << t;
    }
    // What a valid target becomes.
    EXPECT_EQ(ua.targetUri(QStringLiteral("1002")), QStringLiteral("sip:1002@pbx.test"));
    EXPECT_EQ(ua.targetUri(QStringLiteral("john doe")), QStringLiteral("sip:john%20doe@pbx.test"));
    EXPECT_EQ(ua.targetUri(QStringLiteral("1002@other.test:5060")), QStringLiteral("sip:1002@other.test:5060"));
    EXPECT_EQ(ua.targetUri(QStringLiteral(" sip:1002@pbx.test;transport=ws ")), QStringLiteral("sip:1002@pbx.test;transport=ws"));

    SipCall* call = nullptr;
    SipMessage inv;
    int i = -1;
    ASSERT_NO_FATAL_FAILURE(placeCall(QStringLiteral("john doe"), call, inv, i));
    EXPECT_EQ(inv.requestUri(), QStringLiteral("sip:john%20doe@pbx.test"));
    EXPECT_EQ(inv.header(QStringLiteral("To")), QStringLiteral("<sip:john%20doe@pbx.test>"));
    answerInvite(server, inv, QStringLiteral("<sip:far@proxy.test>"));
    ASSERT_TRUE(waitUntil([&] { return call->state() == SipCall::State::Established; }));
    EXPECT_FALSE(call->refer(QStringLiteral("1003\r\nX-Injected: 1")));
    EXPECT_TRUE(call->refer(QStringLiteral("1003")));
    const int refer = server.waitFor(isRequest(QStringLiteral("REFER")));
    ASSERT_GE(refer, 0);
    EXPECT_EQ(server.received.at(refer).header(QStringLiteral("Refer-To")), QStringLiteral("<sip:1003@pbx.test>"));
    EXPECT_TRUE(ua.sendMessage(QStringLiteral("1003"), QStringLiteral("text/plain"), "hi"));
    EXPECT_GE(server.waitFor(isRequest(QStringLiteral("MESSAGE"))), 0);
    spinFor(50);
    EXPECT_FALSE(anyFrameContains(server, "X-Injected"));
}

// A display name with an escaped quote no longer hides the tag after it: the
// dialog keeps the far end's tag, and our BYE carries it.
TEST_F(SipUserAgentTest, AnEscapedQuoteInTheCallersNameKeepsTheirTag)
{
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    SipMessage inv = requestFromFar(QStringLiteral("INVITE"), QStringLiteral("sip:x@y.invalid;transport=ws"),
                                    QStringLiteral("z9hG4bKq1"), QStringLiteral(R"("Bob \"B" <sip:bob@pbx.test>;tag=abc)"),
                                    QStringLiteral("<sip:1001@pbx.test>"), QStringLiteral("quoted-call"));
    inv.addHeader(QStringLiteral("Contact"), QStringLiteral("<sip:bob@proxy.test>"));
    TestMediaSession sdp;
    inv.setBody(sdp.sdp(MediaSession::Direction::SendRecv).toUtf8(), QStringLiteral("application/sdp"));
    server.send(inv);
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::New); }));
    SipCall* call = events.first().call;
    EXPECT_EQ(call->remoteDisplayName(), QStringLiteral("Bob \"B"));
    call->answer();
    const int ok = server.waitFor(isResponse(200, QStringLiteral("INVITE")));
    ASSERT_GE(ok, 0);
    server.send(farRequest(QStringLiteral("ACK"), server.received.at(ok), 1));
    ASSERT_TRUE(waitUntil([&] { return hasEvent(SipCallEvent::Type::Confirmed); }));
    call->hangUp();
    const int bye = server.waitFor(isRequest(QStringLiteral("BYE")));
    ASSERT_GE(bye, 0);
    EXPECT_EQ(server.received.at(bye).toTag(), QStringLiteral("abc"));
    EXPECT_EQ(server.received.at(bye).requestUri(), QStringLiteral("sip:bob@proxy.test"));
}

// Our own display name with a quote: the far end's re-INVITE (its To is our
// From) belongs to the call, it is no new incoming call.
TEST_F(SipUserAgentTest, OurQuotedDisplayNameDoesNotTurnAReInviteIntoANewCall)
{
    settings.displayName = QStringLiteral("Ann \"Front Desk\" Lee");
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    SipCall* call = nullptr;
    SipMessage inv;
    int i = -1;
    ASSERT_NO_FATAL_FAILURE(placeCall(QStringLiteral("1002"), call, inv, i));
    EXPECT_EQ(SipAddress::parse(inv.header(QStringLiteral("From"))).displayName(), settings.displayName);
    answerInvite(server, inv, QStringLiteral("<sip:far@proxy.test>"));
    ASSERT_TRUE(waitUntil([&] { return call->state() == SipCall::State::Established; }));
    int newCalls = 0;
    QObject::connect(&ua, &SipUserAgent::newCall, [&] { ++newCalls; });

    TestMediaSession far;
    SipMessage reinvite = requestFromFar(QStringLiteral("INVITE"), QStringLiteral("sip:x@y.invalid;transport=ws"),
                                         QStringLiteral("z9hG4bKre1"),
                                         inv.header(QStringLiteral("To")) + QStringLiteral(";tag=far"),
                                         inv.header(QStringLiteral("From")), inv.callId(), 1);
    reinvite.addHeader(QStringLiteral("Contact"), QStringLiteral("<sip:far@proxy.test>"));
    reinvite.setBody(far.sdp(MediaSession::Direction::SendOnly).toUtf8(), QStringLiteral("application/sdp"));
    server.send(reinvite);
    const int ok = server.waitFor([](const SipMessage& m) {
        return !m.isRequest() && m.cseqMethod() == QLatin1String("INVITE") && m.statusCode() >= 200;
    });
    ASSERT_GE(ok, 0);
    EXPECT_EQ(server.received.at(ok).statusCode(), 200);
    spinFor(50);
    EXPECT_EQ(newCalls, 0);
    EXPECT_EQ(ua.calls().size(), 1);
    EXPECT_TRUE(call->isRemoteHold());
}

// A Contact that is no valid URI is never adopted as the dialog's target.
TEST_F(SipUserAgentTest, AnInvalidContactIsNotAdoptedAsTheRemoteTarget)
{
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    SipCall* call = nullptr;
    SipMessage inv;
    int i = -1;
    ASSERT_NO_FATAL_FAILURE(placeCall(QStringLiteral("1002"), call, inv, i));
    // The 2xx with a malformed Contact: the request URI stays the target.
    answerInvite(server, inv, QStringLiteral("<sip:a b@h>"));
    ASSERT_TRUE(waitUntil([&] { return call->state() == SipCall::State::Established; }));
    const int ack = server.waitFor(isRequest(QStringLiteral("ACK")));
    ASSERT_GE(ack, 0);
    EXPECT_EQ(server.received.at(ack).requestUri(), QStringLiteral("sip:1002@pbx.test"));
    // A target refresh with a valid Contact is taken; an invalid one is not.
    TestMediaSession far;
    auto reinvite = [&](int cseq, const QString& contact) {
        SipMessage r = requestFromFar(QStringLiteral("INVITE"), QStringLiteral("sip:x@y.invalid;transport=ws"),
                                      QStringLiteral("z9hG4bKri%1").arg(cseq), inv.header(QStringLiteral("To")) + QStringLiteral(";tag=far"),
                                      inv.header(QStringLiteral("From")), inv.callId(), cseq);
        r.addHeader(QStringLiteral("Contact"), contact);
        r.setBody(far.sdp(MediaSession::Direction::SendRecv).toUtf8(), QStringLiteral("application/sdp"));
        const int from = server.received.size();
        server.send(r);
        EXPECT_GE(server.waitFor(isResponse(200, QStringLiteral("INVITE")), from), 0);
        SipMessage ackOf = requestFromFar(QStringLiteral("ACK"), QStringLiteral("sip:x@y.invalid;transport=ws"),
                                          QStringLiteral("z9hG4bKra%1").arg(cseq), r.header(QStringLiteral("From")),
                                          r.header(QStringLiteral("To")), inv.callId(), cseq);
        server.send(ackOf);
    };
    reinvite(1, QStringLiteral("<sip:far@proxy.test>"));
    reinvite(2, QStringLiteral("<sip:far@proxy.test;x=\"y\">"));
    reinvite(3, QStringLiteral("*"));
    spinFor(50);
    call->hangUp();
    const int bye = server.waitFor(isRequest(QStringLiteral("BYE")));
    ASSERT_GE(bye, 0);
    EXPECT_EQ(server.received.at(bye).requestUri(), QStringLiteral("sip:far@proxy.test"));
    EXPECT_EQ(server.received.at(bye).toTag(), QStringLiteral("far"));
}

TEST_F(SipUserAgentTest, AnIncomingInviteWithoutAValidContactIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    for (const QString& contact : {QStringLiteral("<sip:a b@h>"), QString()}) {
        SipMessage inv = requestFromFar(QStringLiteral("INVITE"), QStringLiteral("sip:x@y.invalid;transport=ws"),
                                        QStringLiteral("z9hG4bKnc") + QString::number(contact.size()),
                                        QStringLiteral("<sip:bob@pbx.test>;tag=b"), QStringLiteral("<sip:1001@pbx.test>"),
                                        QStringLiteral("no-contact-") + QString::number(contact.size()));
        if (!contact.isEmpty()) inv.addHeader(QStringLiteral("Contact"), contact);
        TestMediaSession sdp;
        inv.setBody(sdp.sdp(MediaSession::Direction::SendRecv).toUtf8(), QStringLiteral("application/sdp"));
        const int from = server.received.size();
        server.send(inv);
        EXPECT_GE(server.waitFor(isResponse(400, QStringLiteral("INVITE")), from), 0) << contact.toStdString();
    }
    spinFor(50);
    EXPECT_FALSE(hasEvent(SipCallEvent::Type::New));
}

// The bytes of a message go out as Content-Length counted them: a body that
// is not UTF-8 travels in a binary frame, unchanged.
TEST_F(SipUserAgentTest, ABodyThatIsNotUtf8GoesInABinaryFrameUnchanged)
{
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    const QByteArray body("\xff\xfe\x00\xc3(abc\x80", 9);
    ASSERT_TRUE(ua.sendMessage(QStringLiteral("1002"), QStringLiteral("application/octet-stream"), body));
    const int i = server.waitFor(isRequest(QStringLiteral("MESSAGE")));
    ASSERT_GE(i, 0);
    EXPECT_EQ(server.received.at(i).body(), body);
    EXPECT_EQ(server.received.at(i).header(QStringLiteral("Content-Length")), QString::number(body.size()));
    ASSERT_FALSE(server.frames.isEmpty());
    EXPECT_TRUE(server.frames.last().binary);
    // A UTF-8 body still goes as text.
    ASSERT_TRUE(ua.sendMessage(QStringLiteral("1002"), QStringLiteral("text/plain"), QStringLiteral("¡hola!").toUtf8()));
    const int j = server.waitFor(isRequest(QStringLiteral("MESSAGE")), i + 1);
    ASSERT_GE(j, 0);
    EXPECT_EQ(server.received.at(j).body(), QStringLiteral("¡hola!").toUtf8());
    EXPECT_FALSE(server.frames.last().binary);
}

// stop() waits for the answers of what it sends (un-SUBSCRIBE and the last
// NOTIFY, BYE, un-REGISTER) before it closes the transport.
TEST_F(SipUserAgentTest, StopClosesOnlyOnceTheFarEndsHaveAnswered)
{
    QList<SipMessage> held; // requests sent at stop, answered by the test
    bool holding = false;
    server.onRequest = [&](const SipMessage& m) {
        if (m.method() == QLatin1String("SUBSCRIBE") && !holding) {
            server.respond(m, 200, [](SipMessage& r) { r.addHeader(QStringLiteral("Expires"), QStringLiteral("900")); });
            return true;
        }
        if (!holding || m.method() == QLatin1String("ACK")) return false;
        held << m;
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    SipMessage sub;
    int s = -1;
    ASSERT_NO_FATAL_FAILURE(subscribeToPark(sub, s));
    server.send(parkNotify(sub, QStringLiteral("z9hG4bKn1"), 1, QStringLiteral("active;expires=900"), "<a/>"));
    ASSERT_GE(server.waitFor(isResponse(200, QStringLiteral("NOTIFY"))), 0);
    establishIncoming(QStringLiteral("stop-call"));

    holding = true;
    ua.stop(10000);
    // BYE, un-SUBSCRIBE and un-REGISTER arrive and wait for their answers.
    ASSERT_TRUE(waitUntil([&] { return held.size() == 3; })) << held.size();
    spinFor(100);
    EXPECT_TRUE(server.clientConnected()) << "closed before the far ends answered";
    const int from = server.received.size();
    SipMessage unsubscribe;
    for (const SipMessage& m : held) {
        if (m.method() == QLatin1String("SUBSCRIBE")) unsubscribe = m;
        server.respond(m, 200);
    }
    ASSERT_EQ(unsubscribe.header(QStringLiteral("Expires")), QStringLiteral("0"));
    spinFor(100);
    EXPECT_TRUE(server.clientConnected()) << "closed before the last NOTIFY";
    server.send(parkNotify(sub, QStringLiteral("z9hG4bKn2"), 2, QStringLiteral("terminated;reason=timeout"), QByteArray()));
    EXPECT_GE(server.waitFor(isResponse(200, QStringLiteral("NOTIFY")), from), 0) << "the last NOTIFY was not answered";
    EXPECT_TRUE(waitUntil([&] { return !server.clientConnected(); }, 2000)) << "not closed once everything was answered";
}

TEST_F(SipUserAgentTest, StopClosesAfterItsBoundWhenNobodyAnswers)
{
    bool holding = false;
    server.onRequest = [&](const SipMessage&) { return holding; };
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    holding = true;
    const int from = server.received.size();
    ua.stop(300);
    ASSERT_GE(server.waitFor(isRequest(QStringLiteral("REGISTER")), from), 0);
    EXPECT_TRUE(waitUntil([&] { return !server.clientConnected(); }, 5000));
}

// ---- what a request gets when it cannot be taken ----------------------------
//
// A request of the far end as it arrived, and every answer it got: refused
// with the status RFC 3261 asks for (the fault named in a 400's reason
// phrase), not answered when no answer can be built from it (or it is an
// ACK), taken when RFC 3261 asks a parser to be lenient.

namespace {

struct AnswerCase {
    const char* name;
    const char* text;     // LF line ends (sent as CRLF); the case's Via branch is z9hG4bKt1
    const char* answers;  // the status of every answer, in order ("" for none)
    const char* reason;   // a part of the last answer's reason phrase
    const char* field;    // a header line the last answer carries
};

void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

const char* const kSdpBody = "v=0\no=- 1 1 IN IP4 192.0.2.1\ns=-\nc=IN IP4 192.0.2.1\nt=0 0\nm=audio 9 RTP/AVP 0\n";

class SipUserAgentAnswers : public SipUserAgentTest, public ::testing::WithParamInterface<AnswerCase> {};

} // namespace

TEST_P(SipUserAgentAnswers, WhatTheRequestGets)
{
    const AnswerCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startRegistered());
    const int firstFrame = server.frames.size();
    const int firstReceived = server.received.size();
    QByteArray text(c.text);
    text.replace("@SDP@", kSdpBody);
    server.send(text.replace("\n", "\r\n"));
    // Answers come in order: once the probe's has come, the case's have too.
    SipMessage probe = requestFromFar(QStringLiteral("OPTIONS"), QStringLiteral("sip:1001@pbx.test"), QStringLiteral("z9hG4bKprobe"),
                                      QStringLiteral("<sip:ann@pbx.test>;tag=p"), QStringLiteral("<sip:1001@pbx.test>"),
                                      QStringLiteral("probe"));
    server.send(probe);
    ASSERT_GE(server.waitFor([](const SipMessage& m) { return !m.isRequest() && m.callId() == QLatin1String("probe"); },
                             firstReceived),
              0);
    // The answers as they went out (the fake server's own reading aside).
    QStringList statuses;
    QByteArray last;
    for (int i = firstFrame; i < server.frames.size(); ++i) {
        const QByteArray& bytes = server.frames.at(i).bytes;
        if (!bytes.startsWith("SIP/2.0 ") || !bytes.contains("branch=z9hG4bKt1")) continue;
        statuses << QString::fromLatin1(bytes.mid(8, 3));
        last = bytes;
    }
    EXPECT_EQ(statuses.join(QLatin1Char(' ')).toStdString(), std::string(c.answers));
    if (last.isEmpty()) return;
    const QByteArray statusLine = last.left(last.indexOf("\r\n"));
    EXPECT_TRUE(statusLine.contains(c.reason)) << statusLine.toStdString();
    EXPECT_TRUE(last.contains(QByteArray("\r\n") + c.field + "\r\n")) << last.toStdString();
    // What we answered is one we read again, with one tag in its To.
    const auto answer = SipMessageParser::parse(last);
    ASSERT_TRUE(answer.message) << answer.error.toStdString();
    EXPECT_FALSE(answer.message->toTag().isEmpty());
}

#define T1_FIELDS "Via: SIP/2.0/WSS proxy.test;branch=z9hG4bKt1\nFrom: <sip:ann@pbx.test>;tag=f1\nTo: <sip:1001@pbx.test>\n"
#define T1_INVITE "INVITE sip:1001@pbx.test SIP/2.0\n" T1_FIELDS "Call-ID: t1\nCSeq: 1 INVITE\nContact: <sip:ann@proxy.test>\n"

INSTANTIATE_TEST_SUITE_P(
    Cases, SipUserAgentAnswers,
    ::testing::Values(
        // Two values of a single-value field, compact forms included: 400.
        AnswerCase{"TwoCallIds", "OPTIONS sip:1001@pbx.test SIP/2.0\n" T1_FIELDS "Call-ID: t1\ni: other\nCSeq: 1 OPTIONS\n\n",
                   "400", "More than one Call-ID", "Call-ID: t1"},
        AnswerCase{"TwoCSeqs", "OPTIONS sip:1001@pbx.test SIP/2.0\n" T1_FIELDS "Call-ID: t1\nCSeq: 1 OPTIONS\nCSeq: 2 OPTIONS\n\n",
                   "400", "More than one CSeq", "CSeq: 1 OPTIONS"},
        AnswerCase{"TwoFroms",
                   "INVITE sip:1001@pbx.test SIP/2.0\n" T1_FIELDS "f: \"Boss\" <sip:boss@pbx.test>;tag=f2\nCall-ID: t1\n"
                   "CSeq: 1 INVITE\nContact: <sip:ann@proxy.test>\nContent-Type: application/sdp\n\n@SDP@",
                   "400", "More than one From", "From: <sip:ann@pbx.test>;tag=f1"},
        AnswerCase{"TwoTos", "OPTIONS sip:1001@pbx.test SIP/2.0\n" T1_FIELDS "t: <sip:1002@pbx.test>\nCall-ID: t1\nCSeq: 1 OPTIONS\n\n",
                   "400", "More than one To", "CSeq: 1 OPTIONS"},
        AnswerCase{"TwoMaxForwards",
                   "OPTIONS sip:1001@pbx.test SIP/2.0\n" T1_FIELDS "Call-ID: t1\nCSeq: 1 OPTIONS\nMax-Forwards: 70\nMax-Forwards: 5\n\n",
                   "400", "More than one Max-Forwards", "Call-ID: t1"},
        AnswerCase{"TwoContentTypes",
                   T1_INVITE "Content-Type: application/sdp\nc: text/plain\n\n@SDP@", "400", "More than one Content-Type",
                   "Call-ID: t1"},
        // The same value twice misleads nobody.
        AnswerCase{"TheSameCallIdTwice", "OPTIONS sip:1001@pbx.test SIP/2.0\n" T1_FIELDS "Call-ID: t1\ni: t1\nCSeq: 1 OPTIONS\n\n",
                   "200", "OK", "Call-ID: t1"},
        // A Request-URI that is no URI does not ring.
        AnswerCase{"RequestUriInAngleBrackets",
                   "INVITE <sip:1001@pbx.test> SIP/2.0\n" T1_FIELDS "Call-ID: t1\nCSeq: 1 INVITE\n"
                   "Contact: <sip:ann@proxy.test>\nContent-Type: application/sdp\n\n@SDP@",
                   "400", "Malformed Request-URI", "Call-ID: t1"},
        AnswerCase{"RequestUriWithAMalformedIpv6Reference",
                   "INVITE sip:1001@[2001:db8:::192.0.2.1] SIP/2.0\n" T1_FIELDS "Call-ID: t1\nCSeq: 1 INVITE\n"
                   "Contact: <sip:ann@proxy.test>\nContent-Type: application/sdp\n\n@SDP@",
                   "400", "Malformed Request-URI", "Call-ID: t1"},
        AnswerCase{"RequestUriWithAnUnclosedIpv6Reference",
                   "OPTIONS sip:1001@[2001:db8::10 SIP/2.0\n" T1_FIELDS "Call-ID: t1\nCSeq: 1 OPTIONS\n\n", "400",
                   "Malformed Request-URI", "Call-ID: t1"},
        // Other faults that leave the request readable.
        AnswerCase{"AnotherSipVersion", "OPTIONS sip:1001@pbx.test SIP/7.0\n" T1_FIELDS "Call-ID: t1\nCSeq: 1 OPTIONS\n\n", "505",
                   "Version Not Supported", "Call-ID: t1"},
        AnswerCase{"CSeqOfAnotherMethod", "OPTIONS sip:1001@pbx.test SIP/2.0\n" T1_FIELDS "Call-ID: t1\nCSeq: 1 INVITE\n\n", "400",
                   "CSeq method differs", "CSeq: 1 INVITE"},
        AnswerCase{"BodyShorterThanContentLength",
                   "MESSAGE sip:1001@pbx.test SIP/2.0\n" T1_FIELDS "Call-ID: t1\nCSeq: 1 MESSAGE\nContent-Type: text/plain\n"
                   "Content-Length: 50\n\nhi",
                   "400", "Body shorter than Content-Length", "Call-ID: t1"},
        AnswerCase{"UnknownUriScheme",
                   "OPTIONS nobodyKnowsThisScheme:totallyopaquecontent SIP/2.0\n" T1_FIELDS "Call-ID: t1\nCSeq: 1 OPTIONS\n\n",
                   "416", "Unsupported URI Scheme", "Call-ID: t1"},
        AnswerCase{"TelUri", "INVITE tel:+13055550101 SIP/2.0\n" T1_FIELDS "Call-ID: t1\nCSeq: 1 INVITE\n"
                   "Contact: <sip:ann@proxy.test>\nContent-Type: application/sdp\n\n@SDP@",
                   "416", "Unsupported URI Scheme", "Call-ID: t1"},
        AnswerCase{"BodyOfAnotherType", T1_INVITE "Content-Type: application/unknownformat\n\n<x/>", "415",
                   "Unsupported Media Type", "Accept: application/sdp"},
        AnswerCase{"EncodedBody", T1_INVITE "Content-Type: application/sdp\nContent-Encoding: gzip\n\n@SDP@", "415",
                   "Unsupported Media Type", "Accept-Encoding: identity"},
        AnswerCase{"OptionsRequiringAnExtension",
                   "OPTIONS sip:1001@pbx.test SIP/2.0\n" T1_FIELDS "Call-ID: t1\nCSeq: 1 OPTIONS\nRequire: nothingSupportedHere\n\n",
                   "420", "Bad Extension", "Unsupported: nothingSupportedHere"},
        AnswerCase{"InviteRequiringExtensions", T1_INVITE "Require: 100rel\nk: timer\nRequire: precondition\n"
                   "Content-Type: application/sdp\n\n@SDP@",
                   "420", "Bad Extension", "Unsupported: 100rel, precondition"},
        // Not readable enough to answer: refused and not answered.
        AnswerCase{"UnbalancedQuotesInTo",
                   "MESSAGE sip:1001@pbx.test SIP/2.0\nVia: SIP/2.0/WSS proxy.test;branch=z9hG4bKt1\nFrom: <sip:ann@pbx.test>;tag=f1\n"
                   "To: \"Bob <sip:1001@pbx.test>\nCall-ID: t1\nCSeq: 1 MESSAGE\nContent-Type: text/plain\n\nhi",
                   "", "", ""},
        AnswerCase{"UnbalancedQuotesInFrom",
                   "INVITE sip:1001@pbx.test SIP/2.0\nVia: SIP/2.0/WSS proxy.test;branch=z9hG4bKt1\n"
                   "From: \"Ann <sip:ann@pbx.test>;tag=f1\nTo: <sip:1001@pbx.test>\nCall-ID: t1\nCSeq: 1 INVITE\n"
                   "Contact: <sip:ann@proxy.test>\nContent-Type: application/sdp\n\n@SDP@",
                   "", "", ""},
        AnswerCase{"AQuoteThatNeverClosesInTheFromTag",
                   "OPTIONS sip:1001@pbx.test SIP/2.0\nVia: SIP/2.0/WSS proxy.test;branch=z9hG4bKt1\n"
                   "From: <sip:ann@pbx.test>;tag=\"f1\nTo: <sip:1001@pbx.test>\nCall-ID: t1\nCSeq: 1 OPTIONS\n\n",
                   "", "", ""},
        AnswerCase{"AnEmptyVia", "OPTIONS sip:1001@pbx.test SIP/2.0\n" T1_FIELDS "Via:\nCall-ID: t1\nCSeq: 1 OPTIONS\n\n", "", "", ""},
        AnswerCase{"AnEmptyViaItem",
                   "OPTIONS sip:1001@pbx.test SIP/2.0\nVia: SIP/2.0/WSS proxy.test;branch=z9hG4bKt1, ,SIP/2.0/UDP 192.0.2.1\n"
                   "From: <sip:ann@pbx.test>;tag=f1\nTo: <sip:1001@pbx.test>\nCall-ID: t1\nCSeq: 1 OPTIONS\n\n",
                   "", "", ""},
        AnswerCase{"AViaWithoutSentBy",
                   "OPTIONS sip:1001@pbx.test SIP/2.0\n" T1_FIELDS "Via: SIP/2.0/UDP ;branch=z9hG4bKx\nCall-ID: t1\nCSeq: 1 OPTIONS\n\n",
                   "", "", ""},
        AnswerCase{"AnAckIsNeverAnswered",
                   "ACK sip:1001@pbx.test SIP/2.0\n" T1_FIELDS "Call-ID: t1\ni: other\nCSeq: 1 ACK\n\n", "", "", ""},
        AnswerCase{"AnAckOfAnotherVersion", "ACK sip:1001@pbx.test SIP/3.0\n" T1_FIELDS "Call-ID: t1\nCSeq: 1 ACK\n\n", "", "", ""},
        // What a robust parser takes: folded lines, white space around
        // every separator, names in any case and compact, unknown fields.
        AnswerCase{"FoldedLinesAndWhiteSpace",
                   "OPTIONS sip:1001@pbx.test;unknownparam SIP/2.0\n"
                   "TO :\n sip:1001@pbx.test\n"
                   "from   : \"J Rosenberg \\\\\\\"\"       <sip:jdrosen@example.com>\n  ;\n  tag = 98asjd8\n"
                   "MaX-fOrWaRdS: 0068\nCall-ID: t1\ncseq: 0009\n  OPTIONS\n"
                   "Via  : SIP  /   2.0\n /WSS\n    proxy.test;rport;branch=z9hG4bKt1\n"
                   "s :\nNewFangledHeader:   newfangled value\n continued newfangled value\n"
                   "UnknownHeaderWithUnusualValue: ;;,,;;,;\n"
                   "v:  SIP  / 2.0  / TCP     spindle.example.com   ;\n  branch  =   z9hG4bK9ikj8  ,\n"
                   " SIP  /    2.0   / UDP  [2001:db8::9:1]:5060   ; branch=\n z9hG4bK30239\n"
                   "m:\"Quoted string \\\"\\\"\" <sip:jdrosen@example.com> ; newparam =\n      newvalue ;\n  secondparam ; q = 0.33\n\n",
                   "200", "OK", "CSeq: 0009 OPTIONS"},
        AnswerCase{"EscapedUris",
                   "OPTIONS sip:sips%3A1001%40pbx.test@pbx.test;%6C%72 SIP/2.0\nVia: SIP/2.0/WSS proxy.test;branch=z9hG4bKt1\n"
                   "From: <sip:I%20have%20spaces@example.net>;tag=938\nTo: sip:%31001@pbx.test\nCall-ID: t1\nCSeq: 1 OPTIONS\n\n",
                   "200", "OK", "From: <sip:I%20have%20spaces@example.net>;tag=938"},
        AnswerCase{"Ipv6References",
                   "OPTIONS sip:1001@[2001:db8::192.0.2.1]:5070 SIP/2.0\nVia: SIP/2.0/WSS [2001:db8::10]:7443;branch=z9hG4bKt1\n"
                   "From: <sip:ann@[::1]>;tag=f1\nTo: <sip:1001@[2001:db8:0:0:0:0:0:1]>\nCall-ID: t1\nCSeq: 1 OPTIONS\n\n",
                   "200", "OK", "Call-ID: t1"},
        AnswerCase{"UnknownMethod",
                   "NEWFANGLED sip:1001@pbx.test SIP/2.0\n" T1_FIELDS "Call-ID: t1\nCSeq: 1 NEWFANGLED\n\n", "501", "Not Implemented",
                   "CSeq: 1 NEWFANGLED"},
        AnswerCase{"AKnownMethodWeDoNotTake",
                   "PUBLISH sip:1001@pbx.test SIP/2.0\n" T1_FIELDS "Call-ID: t1\nCSeq: 1 PUBLISH\n\n", "405", "Method Not Allowed",
                   "Allow: INVITE, ACK, CANCEL, BYE, UPDATE, REFER, NOTIFY, MESSAGE, OPTIONS, INFO"},
        AnswerCase{"AWellFormedInviteRings", T1_INVITE "Content-Type: Application/SDP ; x=1\n\n@SDP@", "100 180", "Ringing",
                   "Call-ID: t1"}),
    [](const auto& info) { return std::string(info.param.name); });

#undef T1_INVITE
#undef T1_FIELDS
