#include "media_test_env.h"
#include "support/wait.h"

#include "platform/media/media_session_factory_impl.h"
#include "platform/sip/sip_call.h"
#include "platform/sip/sip_user_agent.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

// Calls with a far end that speaks WebRTC SDP (UDP/TLS/RTP/SAVPF, BUNDLE,
// rtcp-mux, ICE credentials, a host candidate, a fingerprint) but never does
// ICE, answered and placed one after another with the real media engine and
// relay-only ICE over the loopback coturn. Each call runs the whole relay
// set-up (allocation, permission for the far end's candidate, checks that
// are never answered) while the call is answered and ended.

namespace {

// The far end's media: the WebRTC SDP a browser would send, a candidate on a
// loopback port that takes packets and never answers them.
class SilentWebRtcPeer : public MediaSession {
public:
    explicit SilentWebRtcPeer(quint16 port) : m_port(port) {}

    void createOffer(Direction, SdpCallback done) override { later([this, done] { done(sdp(QStringLiteral("0"), QStringLiteral("actpass")), {}); }); }
    void createAnswer(const QString& remoteOffer, SdpCallback done) override
    {
        static const QRegularExpression mid(QStringLiteral("^a=mid:(\\S+)"), QRegularExpression::MultilineOption);
        const QString ourMid = mid.match(remoteOffer).captured(1);
        later([this, done, ourMid] { done(sdp(ourMid.isEmpty() ? QStringLiteral("0") : ourMid, QStringLiteral("active")), {}); });
    }
    void setRemoteAnswer(const QString&, DoneCallback done) override { later([done] { done({}); }); }
    IceState iceState() const override { return IceState::New; }
    void setIceStateListener(std::function<void(IceState)>) override {}
    void setMuted(bool) override {}
    bool isMuted() const override { return false; }
    void sendDtmf(QChar, int) override {}
    void dispose() override { *m_alive = false; }

private:
    void later(std::function<void()> f)
    {
        std::weak_ptr<bool> alive = m_alive;
        QTimer::singleShot(0, [alive, f] {
            if (auto a = alive.lock(); a && *a) f();
        });
    }
    QString sdp(const QString& mid, const QString& setup) const
    {
        QStringList lines{
            QStringLiteral("v=0"),
            QStringLiteral("o=- 4611731400430051336 2 IN IP4 127.0.0.1"),
            QStringLiteral("s=-"),
            QStringLiteral("t=0 0"),
            QStringLiteral("a=group:BUNDLE %1").arg(mid),
            QStringLiteral("a=msid-semantic: WMS"),
            QStringLiteral("m=audio %1 UDP/TLS/RTP/SAVPF 111 0 8 101").arg(m_port),
            QStringLiteral("c=IN IP4 127.0.0.1"),
            QStringLiteral("a=rtcp:%1 IN IP4 127.0.0.1").arg(m_port),
            QStringLiteral("a=candidate:1 1 udp 2122260223 127.0.0.1 %1 typ host generation 0").arg(m_port),
            QStringLiteral("a=ice-ufrag:Zq3x"),
            QStringLiteral("a=ice-pwd:k2Yc8Lf0mWq1sVbN7tRr4hJd"),
            QStringLiteral("a=fingerprint:sha-256 "
                           "3A:4F:10:C2:9B:7E:55:01:AA:6D:E3:22:90:1C:BF:48:07:DD:64:31:F2:8C:5A:19:E0:73:2B:96:4D:C8:11:6E"),
            QStringLiteral("a=setup:%1").arg(setup),
            QStringLiteral("a=mid:%1").arg(mid),
            QStringLiteral("a=sendrecv"),
            QStringLiteral("a=rtcp-mux"),
            QStringLiteral("a=rtpmap:111 opus/48000/2"),
            QStringLiteral("a=fmtp:111 minptime=10;useinbandfec=1"),
            QStringLiteral("a=rtpmap:0 PCMU/8000"),
            QStringLiteral("a=rtpmap:8 PCMA/8000"),
            QStringLiteral("a=rtpmap:101 telephone-event/8000"),
        };
        return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    }

    quint16 m_port;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

class SilentWebRtcPeerFactory : public MediaSessionFactory {
public:
    explicit SilentWebRtcPeerFactory(quint16 port) : m_port(port) {}
    std::unique_ptr<MediaSession> create() override { return std::make_unique<SilentWebRtcPeer>(m_port); }

private:
    quint16 m_port;
};

class WebRtcPeerLoop : public ::testing::Test {
protected:
    static constexpr int kCalls = 20;

    void SetUp() override
    {
        env = MediaTestEnv::read(true);
        if (!env.missing.isEmpty()) GTEST_FAIL() << env.missing.toStdString();
        ASSERT_TRUE(sink.bind(QHostAddress::LocalHost, 0));
        farMedia = std::make_unique<SilentWebRtcPeerFactory>(sink.localPort());
        ourMedia = std::make_unique<MediaSessionFactoryImpl>(env.config(env.udpUrl(), 440.0));
        const int serial = QRandomGenerator::global()->bounded(100000, 999999);
        ourUser = QStringLiteral("w%1").arg(serial);
        farUser = QStringLiteral("f%1").arg(serial);
        us = std::make_unique<SipUserAgent>(ourMedia.get());
        far = std::make_unique<SipUserAgent>(farMedia.get());
        QObject::connect(us.get(), &SipUserAgent::newCall, [this](SipCall* c) {
            if (c->direction() == SipCall::Direction::Incoming) ourIncoming = c;
        });
        QObject::connect(far.get(), &SipUserAgent::newCall, [this](SipCall* c) {
            if (c->direction() == SipCall::Direction::Incoming) farIncoming = c;
        });
        us->start(settingsFor(ourUser));
        far->start(settingsFor(farUser));
        ASSERT_TRUE(waitUntil([&] { return us->isRegistered() && far->isRegistered(); }, 15000)) << "not registered";
    }

    void TearDown() override
    {
        if (us) us->stop();
        if (far) far->stop();
        spinFor(200);
    }

    SipUserAgentSettings settingsFor(const QString& user) const
    {
        const QString domain = qEnvironmentVariable("QUORVIX_SIP_DOMAIN");
        SipUserAgentSettings s;
        s.webSocketUrl = QUrl(qEnvironmentVariable("QUORVIX_KAMAILIO_WSS_URL"));
        s.origin = QStringLiteral("https://") + domain;
        s.extraCaCertificates = env.caCertificates();
        s.sipUri = QStringLiteral("sip:%1@%2").arg(user, domain);
        s.authorizationUser = user;
        s.password = qEnvironmentVariable("QUORVIX_SIP_PASSWORD");
        return s;
    }

    // Hangs up and waits until neither agent holds the call any more.
    void endCall(SipCall* call)
    {
        if (call) call->hangUp();
        EXPECT_TRUE(waitUntil([&] { return us->calls().isEmpty() && far->calls().isEmpty(); }, 15000));
    }

    MediaTestEnv env;
    QUdpSocket sink;
    std::unique_ptr<SilentWebRtcPeerFactory> farMedia;
    std::unique_ptr<MediaSessionFactoryImpl> ourMedia;
    std::unique_ptr<SipUserAgent> us;
    std::unique_ptr<SipUserAgent> far;
    QString ourUser;
    QString farUser;
    QPointer<SipCall> ourIncoming;
    QPointer<SipCall> farIncoming;
};

TEST_F(WebRtcPeerLoop, AnsweringTwentyCallsFromAPeerThatNeverDoesIce)
{
    const QString target = QStringLiteral("sip:%1@%2").arg(ourUser, qEnvironmentVariable("QUORVIX_SIP_DOMAIN"));
    for (int n = 1; n <= kCalls; ++n) {
        ourIncoming = nullptr;
        QPointer<SipCall> theirs = far->call(target);
        ASSERT_TRUE(theirs) << "call " << n;
        ASSERT_TRUE(waitUntil([&] { return ourIncoming && ourIncoming->state() == SipCall::State::Ringing; }, 15000))
            << "call " << n << " never rang";
        ourIncoming->answer();
        // Our 200 reached the far end: the answer was made and sent.
        ASSERT_TRUE(waitUntil([&] { return theirs && theirs->state() == SipCall::State::Established; }, 15000))
            << "call " << n << " was not answered";
        ASSERT_TRUE(waitUntil([&] { return ourIncoming && ourIncoming->state() == SipCall::State::Established; }, 15000))
            << "call " << n << " got no ACK";
        EXPECT_TRUE(ourIncoming->remoteSdp().contains(QStringLiteral("UDP/TLS/RTP/SAVPF")));
        spinFor(300);  // the relay's permission and checks toward the silent candidate
        endCall(ourIncoming);
    }
}

TEST_F(WebRtcPeerLoop, PlacingTwentyCallsToAPeerThatNeverDoesIce)
{
    const QString target = QStringLiteral("sip:%1@%2").arg(farUser, qEnvironmentVariable("QUORVIX_SIP_DOMAIN"));
    for (int n = 1; n <= kCalls; ++n) {
        farIncoming = nullptr;
        QPointer<SipCall> ours = us->call(target);
        ASSERT_TRUE(ours) << "call " << n;
        ASSERT_TRUE(waitUntil([&] { return farIncoming && farIncoming->state() == SipCall::State::Ringing; }, 15000))
            << "call " << n << " never rang";
        farIncoming->answer();
        ASSERT_TRUE(waitUntil([&] { return ours && ours->state() == SipCall::State::Established; }, 15000))
            << "call " << n << " was not answered";
        spinFor(300);
        endCall(ours);
    }
}

}  // namespace

#include "platform/media/media_session_impl.h"
#include "private_coturn.h"

namespace {

// Each call's relay allocations are given back when its media is disposed:
// with a relay of six ports (three calls of two allocations), call after
// call still gets its relay candidates.
TEST(RelayRelease, EachDisposedCallGivesItsAllocationsBack)
{
    const MediaTestEnv env = MediaTestEnv::read();
    ASSERT_TRUE(env.missing.isEmpty()) << env.missing.toStdString();
    const QString user = env.user.isEmpty() ? QStringLiteral("quorvix") : env.user;
    const QString password = env.password.isEmpty() ? QStringLiteral("secret") : env.password;
    PrivateCoturn turn;
    ASSERT_TRUE(turn.start(user, password, 6)) << "turnserver did not start";
    MediaConfig config = env.config(QStringLiteral("turn:127.0.0.1:%1?transport=udp").arg(turn.port()), 440.0);
    config.iceServers.first().username = user;
    config.iceServers.first().credential = password;
    for (int call = 1; call <= 8; ++call) {
        MediaSessionImpl a(config);
        MediaSessionImpl b(config);
        QString error;
        bool done = false;
        a.createOffer(MediaSession::Direction::SendRecv, [&](const std::optional<QString>& offer, const QString& e1) {
            if (!offer) {
                error = QStringLiteral("offer: ") + e1;
                done = true;
                return;
            }
            b.createAnswer(*offer, [&](const std::optional<QString>& answer, const QString& e2) {
                if (!answer) {
                    error = QStringLiteral("answer: ") + e2;
                    done = true;
                    return;
                }
                a.setRemoteAnswer(*answer, [&](const QString& e3) {
                    error = e3;
                    done = true;
                });
            });
        });
        ASSERT_TRUE(waitUntil([&] { return done; }, 15000)) << "call " << call;
        ASSERT_TRUE(error.isEmpty()) << "call " << call << ": " << error.toStdString();
        a.dispose();
        b.dispose();
        ASSERT_TRUE(waitUntil([] { return MediaSessionImpl::pipelinesBeingReleased() == 0; }, 10000))
            << "call " << call << ": the relays were not released";
    }
}

}  // namespace
