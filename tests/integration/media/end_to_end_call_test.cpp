#include "media_test_env.h"
#include "support/wait.h"

#include "platform/media/media_session_factory_impl.h"
#include "platform/media/media_session_impl.h"
#include "platform/sip/sip_call.h"
#include "platform/sip/sip_user_agent.h"

#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

MediaSessionImpl* mediaOf(SipCall* call)
{
    return call ? static_cast<MediaSessionImpl*>(call->media()) : nullptr;
}

// The outgoing offer puts G722 first, as the softphone's offers do.
QString g722First(const QString& sdp)
{
    QStringList lines = sdp.split(QStringLiteral("\r\n"));
    for (QString& line : lines) {
        if (!line.startsWith(QLatin1String("m=audio "))) continue;
        QStringList tokens = line.split(QLatin1Char(' '));
        if (tokens.size() < 4 || !tokens.mid(3).contains(QStringLiteral("9"))) continue;
        tokens.removeAt(tokens.indexOf(QStringLiteral("9"), 3));
        tokens.insert(3, QStringLiteral("9"));
        line = tokens.join(QLatin1Char(' '));
    }
    return lines.join(QStringLiteral("\r\n"));
}

class EndToEndCall : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        env = MediaTestEnv::read(true);
        if (!env.missing.isEmpty()) GTEST_FAIL() << env.missing.toStdString();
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
        s.displayName = user;
        return s;
    }

    MediaTestEnv env;
};

// Two of our user agents on Kamailio over WSS, media relayed by coturn: the
// UDP relay entry, or the turns: entry through the TLS tunnel.
TEST_P(EndToEndCall, CallHoldDtmfAndHangUpThroughKamailioAndTheRelay)
{
    const bool overTls = GetParam();
    const QString url = overTls ? env.tlsUrl() : env.udpUrl();
    MediaSessionFactoryImpl factoryA(env.config(url, 440.0));
    MediaSessionFactoryImpl factoryB(env.config(url, 880.0));
    const int serial = QRandomGenerator::global()->bounded(100000, 999999);
    const QString userA = QStringLiteral("a%1").arg(serial), userB = QStringLiteral("b%1").arg(serial);

    SipUserAgent uaA(&factoryA), uaB(&factoryB);
    SipCall* callB = nullptr;
    QList<SipCallEvent::Type> eventsA, eventsB;
    QObject::connect(&uaB, &SipUserAgent::newCall, [&](SipCall* c) {
        if (c->direction() == SipCall::Direction::Incoming) callB = c;
    });
    QObject::connect(&uaA, &SipUserAgent::callEvent, [&](SipCall*, const SipCallEvent& e) { eventsA << e.type; });
    QObject::connect(&uaB, &SipUserAgent::callEvent, [&](SipCall*, const SipCallEvent& e) { eventsB << e.type; });
    uaA.start(settingsFor(userA));
    uaB.start(settingsFor(userB));
    ASSERT_TRUE(waitUntil([&] { return uaA.isRegistered() && uaB.isRegistered(); }, 15000)) << "not registered";

    // Counted after registration: what the call itself opens must be gone after it.
    {
        // GStreamer's process-wide threads come up with the first session.
        auto warmUp = factoryA.create();
        bool offered = false;
        warmUp->createOffer(MediaSession::Direction::SendRecv, [&](const auto&, const auto&) { offered = true; });
        ASSERT_TRUE(waitUntil([&] { return offered; }, 10000));
        warmUp->dispose();
    }
    spinFor(200);
    const int fdsBefore = countEntries(QStringLiteral("/proc/self/fd"));
    const int threadsBefore = countEntries(QStringLiteral("/proc/self/task"));

    QPointer<SipCall> callA = uaA.call(QStringLiteral("sip:%1@%2").arg(userB, qEnvironmentVariable("QUORVIX_SIP_DOMAIN")),
                                       g722First);
    ASSERT_TRUE(callA);
    ASSERT_TRUE(waitUntil([&] { return callB && callB->state() == SipCall::State::Ringing; }, 15000))
        << "B never rang";
    QPointer<SipCall> guardB = callB;
    QString digits;
    callB->answer();
    ASSERT_TRUE(waitUntil([&] {
        return callA && guardB && callA->state() == SipCall::State::Established
               && guardB->state() == SipCall::State::Established;
    }, 15000));
    MediaSessionImpl* mediaA = mediaOf(callA);
    MediaSessionImpl* mediaB = mediaOf(guardB);
    ASSERT_TRUE(mediaA && mediaB);
    mediaB->setDtmfListener([&](QChar c) { digits += c; });
    // The answer is applied to A's media shortly after the 200 arrives.
    EXPECT_TRUE(waitUntil([&] { return !mediaA->sendCodec().isEmpty(); }, 5000));
    EXPECT_EQ(mediaA->sendCodec(), QStringLiteral("G722"));

    // Both tones heard at the other side.
    ASSERT_TRUE(waitUntil([&] { return mediaA->receivedLevel() > 0.05 && mediaB->receivedLevel() > 0.05; }, 20000))
        << "levels " << mediaA->receivedLevel() << " " << mediaB->receivedLevel();

    // Relay at both ends of the selected pair, on both sides.
    for (MediaSessionImpl* m : {mediaA, mediaB}) {
        MediaSessionImpl::CandidatePair pair;
        bool read = false;
        m->readSelectedPair([&](MediaSessionImpl::CandidatePair p) {
            pair = p;
            read = true;
        });
        ASSERT_TRUE(waitUntil([&] { return read; }, 5000));
        ASSERT_TRUE(pair.valid);
        EXPECT_EQ(pair.localType, QStringLiteral("relay"));
        EXPECT_EQ(pair.remoteType, QStringLiteral("relay"));
    }

    callA->sendDtmf(QStringLiteral("7"), 160);
    EXPECT_TRUE(waitUntil([&] { return digits.contains(QLatin1Char('7')); }, 5000)) << digits.toStdString();

    // Hold stops what A hears and B hears only silence from A; resume brings
    // both back. The hold is not a mute.
    callA->hold();
    ASSERT_TRUE(waitUntil([&] { return eventsA.contains(SipCallEvent::Type::Hold); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return mediaB->receivedLevel() < 0.01; }, 5000))
        << "the held party hears A: level " << mediaB->receivedLevel();
    EXPECT_FALSE(mediaA->isMuted());
    spinFor(500);
    const quint64 held = mediaA->receivedPackets();
    spinFor(1000);
    EXPECT_LE(mediaA->receivedPackets(), held + 2);
    callA->unhold();
    ASSERT_TRUE(waitUntil([&] { return eventsA.contains(SipCallEvent::Type::Unhold); }, 10000)) << [&] {
        std::string out = "A:";
        for (auto t : eventsA) out += " " + SipCallEvent::typeName(t).toStdString();
        out += " B:";
        for (auto t : eventsB) out += " " + SipCallEvent::typeName(t).toStdString();
        return out;
    }();
    const quint64 resumed = mediaA->receivedPackets();
    EXPECT_TRUE(waitUntil([&] { return mediaA->receivedPackets() > resumed + 20; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return mediaA->receivedLevel() > 0.05; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return mediaB->receivedLevel() > 0.05; }, 5000));

    // Hang-up: both sides idle, every pipeline released.
    callA->hangUp();
    EXPECT_TRUE(waitUntil([&] {
        return eventsA.contains(SipCallEvent::Type::Ended) && eventsB.contains(SipCallEvent::Type::Ended);
    }, 10000));
    EXPECT_TRUE(waitUntil([&] { return uaA.calls().isEmpty() && uaB.calls().isEmpty(); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return countEntries(QStringLiteral("/proc/self/fd")) <= fdsBefore; }, 5000))
        << countEntries(QStringLiteral("/proc/self/fd")) << " descriptors, " << fdsBefore << " before";
    EXPECT_TRUE(waitUntil([&] { return countEntries(QStringLiteral("/proc/self/task")) <= threadsBefore; }, 5000))
        << countEntries(QStringLiteral("/proc/self/task")) << " threads, " << threadsBefore << " before";

    uaA.stop();
    uaB.stop();
}

INSTANTIATE_TEST_SUITE_P(Relay, EndToEndCall, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TurnsThroughTlsTunnel" : "UdpRelay"; });

}  // namespace
