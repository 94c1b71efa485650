#include "media_test_env.h"
#include "private_coturn.h"
#include "support/process_stall.h"
#include "support/time_scale.h"
#include "support/wait.h"

#include "platform/media/media_session_factory_impl.h"
#include "platform/media/media_session_impl.h"
#include "platform/media/sip_sdp_rewriter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

using IceState = MediaSession::IceState;

MediaSessionImpl* impl(const std::unique_ptr<MediaSession>& s)
{
    return static_cast<MediaSessionImpl*>(s.get());
}

// Offer from a, answer from b, answer back to a; answers whether all three
// steps succeeded. The SDPs handed over are kept for inspection.
struct Exchange {
    QString offer;
    QString answer;
    QString error;
};

Exchange negotiate(MediaSession& a, MediaSession& b, MediaSession::Direction direction)
{
    Exchange ex;
    bool offered = false, answered = false, applied = false;
    a.createOffer(direction, [&](const std::optional<QString>& sdp, const QString& error) {
        offered = true;
        if (!sdp) {
            ex.error = QStringLiteral("offer: ") + error;
            return;
        }
        ex.offer = *sdp;
        b.createAnswer(*sdp, [&](const std::optional<QString>& answer, const QString& error2) {
            answered = true;
            if (!answer) {
                ex.error = QStringLiteral("answer: ") + error2;
                return;
            }
            ex.answer = *answer;
            a.setRemoteAnswer(*answer, [&](const QString& error3) {
                applied = true;
                if (!error3.isEmpty()) ex.error = QStringLiteral("remote answer: ") + error3;
            });
        });
    });
    const bool finished = waitUntil([&] { return !ex.error.isEmpty() || applied; }, 15000);
    if (!finished && ex.error.isEmpty())
        ex.error = QStringLiteral("negotiation did not finish (offered %1, answered %2)").arg(offered).arg(answered);
    return ex;
}

class RelayCallTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        env = MediaTestEnv::read();
        if (!env.missing.isEmpty()) GTEST_FAIL() << env.missing.toStdString();
    }
    MediaTestEnv env;
};

// A full call between two sessions in one process, every packet through the
// loopback coturn: UDP relay, or the turns: entry through the TLS tunnel to
// coturn's TLS-only listener.
TEST_P(RelayCallTest, CallFlowsThroughTheRelayWithDtmfHoldAndCleanRelease)
{
    const bool overTls = GetParam();
    const QString url = overTls ? env.tlsUrl() : env.udpUrl();
    MediaSessionFactoryImpl factoryA(env.config(url, 440.0));
    MediaSessionFactoryImpl factoryB(env.config(url, 880.0));
    if (overTls) {
        ASSERT_EQ(factoryA.effectiveIceServers().size(), 1);
        EXPECT_TRUE(factoryA.effectiveIceServers().first().url.startsWith(QStringLiteral("turn:127.0.0.1:")));
        EXPECT_TRUE(factoryA.effectiveIceServers().first().url.endsWith(QStringLiteral("?transport=tcp")));
    }

    // GStreamer starts a few process-wide threads on first use; one gathered
    // offer brings them up before the count is taken.
    {
        auto warmUp = factoryA.create();
        bool offered = false;
        warmUp->createOffer(MediaSession::Direction::SendRecv, [&](const auto&, const auto&) { offered = true; });
        ASSERT_TRUE(waitUntil([&] { return offered; }, 10000));
        warmUp->dispose();
    }
    spinFor(100);
    const int threadsBefore = countEntries(QStringLiteral("/proc/self/task"));
    const int fdsBefore = countEntries(QStringLiteral("/proc/self/fd"));
    {
        auto a = factoryA.create();
        auto b = factoryB.create();
        QList<IceState> statesA;
        a->setIceStateListener([&](IceState s) { statesA << s; });
        QString digits;
        impl(b)->setDtmfListener([&](QChar c) { digits += c; });

        const Exchange ex = negotiate(*a, *b, MediaSession::Direction::SendRecv);
        ASSERT_TRUE(ex.error.isEmpty()) << ex.error.toStdString();
        // Full offers for a SIP peer: relay address in c= and m=, no trickle.
        for (const QString& sdp : {ex.offer, ex.answer}) {
            EXPECT_FALSE(sdp.contains(QStringLiteral("a=ice-options:trickle"))) << sdp.toStdString();
            EXPECT_TRUE(sdp.contains(QStringLiteral("a=end-of-candidates"))) << sdp.toStdString();
            EXPECT_TRUE(sdp.contains(QStringLiteral("c=IN IP4 127.0.0.1"))) << sdp.toStdString();
            EXPECT_NE(SipSdpRewriter::audioPort(sdp), 9) << sdp.toStdString();
            EXPECT_TRUE(sdp.contains(QStringLiteral(" typ relay"))) << sdp.toStdString();
            EXPECT_FALSE(sdp.contains(QStringLiteral(" typ host"))) << sdp.toStdString();
        }
        EXPECT_TRUE(ex.offer.contains(QStringLiteral("OPUS/48000"), Qt::CaseInsensitive));
        EXPECT_TRUE(ex.offer.contains(QStringLiteral("G722/8000")));
        EXPECT_TRUE(ex.offer.contains(QStringLiteral("PCMU/8000")));
        EXPECT_TRUE(ex.offer.contains(QStringLiteral("PCMA/8000")));
        EXPECT_TRUE(ex.offer.contains(QStringLiteral("telephone-event/8000"), Qt::CaseInsensitive));

        ASSERT_TRUE(waitUntil([&] { return isUp(a->iceState()) && isUp(b->iceState()); }, 20000))
            << "ICE states " << int(a->iceState()) << " " << int(b->iceState());
        EXPECT_TRUE(statesA.contains(IceState::Checking));

        // Each side hears the other's tone.
        ASSERT_TRUE(waitUntil([&] { return impl(a)->receivedLevel() > 0.05 && impl(b)->receivedLevel() > 0.05; },
                              15000))
            << "levels " << impl(a)->receivedLevel() << " " << impl(b)->receivedLevel();

        // Relay on both ends of the selected pair, on both sides.
        for (MediaSessionImpl* s : {impl(a), impl(b)}) {
            MediaSessionImpl::CandidatePair pair;
            bool read = false;
            s->readSelectedPair([&](MediaSessionImpl::CandidatePair p) {
                pair = p;
                read = true;
            });
            ASSERT_TRUE(waitUntil([&] { return read; }, 5000));
            ASSERT_TRUE(pair.valid);
            EXPECT_EQ(pair.localType, QStringLiteral("relay")) << pair.localAddress.toStdString();
            EXPECT_EQ(pair.remoteType, QStringLiteral("relay")) << pair.remoteAddress.toStdString();
        }

        // Mute silences what A sends, without stopping the packets.
        a->setMuted(true);
        EXPECT_TRUE(waitUntil([&] { return impl(b)->receivedLevel() < 0.01; }, 5000)) << impl(b)->receivedLevel();
        a->setMuted(false);
        EXPECT_TRUE(waitUntil([&] { return impl(b)->receivedLevel() > 0.05; }, 5000));

        // RFC 4733 digit from A reaches B.
        a->sendDtmf(QLatin1Char('5'), 160);
        EXPECT_TRUE(waitUntil([&] { return digits.contains(QLatin1Char('5')); }, 5000))
            << digits.toStdString();

        // Hold: A offers sendonly, B answers recvonly and stops sending.
        const Exchange hold = negotiate(*a, *b, MediaSession::Direction::SendOnly);
        ASSERT_TRUE(hold.error.isEmpty()) << hold.error.toStdString();
        EXPECT_TRUE(hold.answer.contains(QStringLiteral("a=recvonly"))) << hold.answer.toStdString();
        spinFor(500);
        const quint64 heldPackets = impl(a)->receivedPackets();
        spinFor(1000);
        EXPECT_LE(impl(a)->receivedPackets(), heldPackets + 2) << "B still sends while held";
        EXPECT_TRUE(isUp(a->iceState())) << "a held call is not a lost call";

        // Resume: the flow comes back.
        const Exchange resume = negotiate(*a, *b, MediaSession::Direction::SendRecv);
        ASSERT_TRUE(resume.error.isEmpty()) << resume.error.toStdString();
        const quint64 resumedFrom = impl(a)->receivedPackets();
        EXPECT_TRUE(waitUntil([&] { return impl(a)->receivedPackets() > resumedFrom + 20; }, 5000));

        a->dispose();
        b->dispose();
        EXPECT_EQ(a->iceState(), IceState::Closed);
    }
    // Every pipeline thread and socket is gone.
    EXPECT_TRUE(waitUntil([&] { return countEntries(QStringLiteral("/proc/self/fd")) <= fdsBefore; }, 5000))
        << countEntries(QStringLiteral("/proc/self/fd")) << " descriptors, " << fdsBefore << " before";
    EXPECT_TRUE(waitUntil([&] { return countEntries(QStringLiteral("/proc/self/task")) <= threadsBefore; }, 5000))
        << countEntries(QStringLiteral("/proc/self/task")) << " threads, " << threadsBefore << " before";
}

// Calls placed one after another each carry the tone both ways. A live
// source started before the elements after it stopped for good on its first
// push in roughly one call of five, so a run of calls shows it.
TEST(BackToBackCallsTest, EveryCallCarriesAudioBothWays)
{
    const MediaTestEnv env = MediaTestEnv::read();
    ASSERT_TRUE(env.missing.isEmpty()) << env.missing.toStdString();
    MediaSessionFactoryImpl factoryA(env.config(env.udpUrl(), 440.0));
    MediaSessionFactoryImpl factoryB(env.config(env.udpUrl(), 880.0));
    constexpr int kCalls = 15;
    for (int call = 1; call <= kCalls; ++call) {
        auto a = factoryA.create();
        auto b = factoryB.create();
        const Exchange ex = negotiate(*a, *b, MediaSession::Direction::SendRecv);
        ASSERT_TRUE(ex.error.isEmpty()) << "call " << call << ": " << ex.error.toStdString();
        const bool heard = waitUntil(
            [&] { return impl(a)->receivedLevel() > 0.05 && impl(b)->receivedLevel() > 0.05; }, 15000);
        ASSERT_TRUE(heard) << "call " << call << " of " << kCalls << " one-way: level at A "
                           << impl(a)->receivedLevel() << " (" << impl(a)->receivedPackets() << " packets), at B "
                           << impl(b)->receivedLevel() << " (" << impl(b)->receivedPackets() << " packets)";
        a->dispose();
        b->dispose();
    }
}

INSTANTIATE_TEST_SUITE_P(Relay, RelayCallTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "TurnsThroughTlsTunnel" : "UdpRelay"; });

}  // namespace

namespace {

TEST(RelayLossTest, KilledRelayIsReportedDisconnectedThenFailed)
{
    const MediaTestEnv env = MediaTestEnv::read();
    PrivateCoturn turn;
    ASSERT_TRUE(turn.start(env.user.isEmpty() ? QStringLiteral("quorvix") : env.user,
                           env.password.isEmpty() ? QStringLiteral("secret") : env.password))
        << "turnserver did not start";
    const QString url = QStringLiteral("turn:127.0.0.1:%1?transport=udp").arg(turn.port());
    MediaConfig configA = env.config(url, 440.0);
    MediaConfig configB = env.config(url, 880.0);
    for (MediaConfig* c : {&configA, &configB}) {
        c->iceServers.first().username = env.user.isEmpty() ? QStringLiteral("quorvix") : env.user;
        c->iceServers.first().credential = env.password.isEmpty() ? QStringLiteral("secret") : env.password;
        c->rtpFailMs = 8000;
    }
    MediaSessionImpl a(configA);
    MediaSessionImpl b(configB);
    QList<IceState> states;
    QElapsedTimer sinceKill;
    qint64 disconnectedAfter = -1, failedAfter = -1;
    a.setIceStateListener([&](IceState s) {
        states << s;
        if (!sinceKill.isValid()) return;
        if (s == IceState::Disconnected && disconnectedAfter < 0) disconnectedAfter = sinceKill.elapsed();
        if (s == IceState::Failed && failedAfter < 0) failedAfter = sinceKill.elapsed();
    });
    const Exchange ex = negotiate(a, b, MediaSession::Direction::SendRecv);
    ASSERT_TRUE(ex.error.isEmpty()) << ex.error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return a.receivedLevel() > 0.05 && b.receivedLevel() > 0.05; }, 20000));

    turn.kill();
    sinceKill.start();
    ASSERT_TRUE(waitUntil([&] { return disconnectedAfter >= 0; }, 6000)) << "no disconnected report";
    EXPECT_LE(disconnectedAfter, 5000);
    ASSERT_TRUE(waitUntil([&] { return failedAfter >= 0; }, 15000)) << "no failed report";
    EXPECT_GT(failedAfter, disconnectedAfter);
    EXPECT_EQ(a.iceState(), IceState::Failed);
    a.dispose();
    b.dispose();
}

}  // namespace

namespace {

// Shorter silence bounds, so a wrong report shows within a second or two
// (scaled in slower builds, where the gap between two packets handled can
// come near half a second).
MediaConfig quickWatchdog(MediaConfig config)
{
    config.rtpSilenceMs = scaledMs(500);
    config.rtpFailMs = scaledMs(1000);
    return config;
}

bool reportsLoss(const QList<IceState>& states, qsizetype from)
{
    for (qsizetype i = from; i < states.size(); ++i) {
        if (states.at(i) == IceState::Disconnected || states.at(i) == IceState::Failed) return true;
    }
    return false;
}

// The peer holds us (a=sendonly) and then sends nothing, as many phones do
// while holding: a held call, not a lost one.
TEST(HoldWatchdogTest, PeerHoldingUsWithoutSendingIsNotReportedLost)
{
    const MediaTestEnv env = MediaTestEnv::read();
    ASSERT_TRUE(env.missing.isEmpty()) << env.missing.toStdString();
    auto a = std::make_unique<MediaSessionImpl>(quickWatchdog(env.config(env.udpUrl(), 440.0)));
    MediaSessionImpl b(quickWatchdog(env.config(env.udpUrl(), 880.0)));
    QList<IceState> statesB;
    b.setIceStateListener([&](IceState s) { statesB << s; });
    const Exchange ex = negotiate(*a, b, MediaSession::Direction::SendRecv);
    ASSERT_TRUE(ex.error.isEmpty()) << ex.error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return a->receivedLevel() > 0.05 && b.receivedLevel() > 0.05; }, 15000));

    const Exchange hold = negotiate(*a, b, MediaSession::Direction::SendOnly);
    ASSERT_TRUE(hold.error.isEmpty()) << hold.error.toStdString();
    ASSERT_TRUE(hold.answer.contains(QStringLiteral("a=recvonly"))) << hold.answer.toStdString();
    const qsizetype from = statesB.size();
    a->dispose();  // not a packet more from the holder
    spinFor(scaledMs(2000));
    EXPECT_FALSE(reportsLoss(statesB, from));
    EXPECT_TRUE(isUp(b.iceState())) << int(b.iceState());
    b.dispose();
}

// Our own hold: silence from the held peer is no loss; resuming watches the
// path again, so a peer that is gone by then is reported.
TEST(HoldWatchdogTest, ResumeWatchesThePathAgain)
{
    const MediaTestEnv env = MediaTestEnv::read();
    ASSERT_TRUE(env.missing.isEmpty()) << env.missing.toStdString();
    MediaSessionImpl a(quickWatchdog(env.config(env.udpUrl(), 440.0)));
    auto b = std::make_unique<MediaSessionImpl>(quickWatchdog(env.config(env.udpUrl(), 880.0)));
    QList<IceState> statesA;
    a.setIceStateListener([&](IceState s) { statesA << s; });
    const Exchange ex = negotiate(a, *b, MediaSession::Direction::SendRecv);
    ASSERT_TRUE(ex.error.isEmpty()) << ex.error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return a.receivedLevel() > 0.05 && b->receivedLevel() > 0.05; }, 15000));

    const Exchange hold = negotiate(a, *b, MediaSession::Direction::SendOnly);
    ASSERT_TRUE(hold.error.isEmpty()) << hold.error.toStdString();
    const qsizetype from = statesA.size();
    b->dispose();
    spinFor(scaledMs(1500));
    EXPECT_FALSE(reportsLoss(statesA, from)) << "a call we hold was reported lost";

    // Resume against the peer's last answer, now sendrecv: nobody sends.
    bool offered = false, applied = false;
    a.createOffer(MediaSession::Direction::SendRecv, [&](const auto& sdp, const auto&) { offered = sdp.has_value(); });
    ASSERT_TRUE(waitUntil([&] { return offered; }, 5000));
    QString answer = hold.answer;
    answer.replace(QStringLiteral("a=recvonly"), QStringLiteral("a=sendrecv"));
    a.setRemoteAnswer(answer, [&](const QString& error) { applied = error.isEmpty(); });
    ASSERT_TRUE(waitUntil([&] { return applied; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return reportsLoss(statesA, from); }, scaledMs(3000)))
        << "silence after resume went unnoticed";
    a.dispose();
}

// The whole process stops for longer than the failure bound, as on a
// machine starved of the processor or paused for a moment: its threads could
// neither receive nor count a packet meanwhile, so that time is no silence of
// the path. Once the process runs again the call carries audio both ways and
// was never reported lost (a failed path ends the call).
TEST(StallWatchdogTest, ACallOutlivesAStopOfItsOwnProcess)
{
    const MediaTestEnv env = MediaTestEnv::read();
    ASSERT_TRUE(env.missing.isEmpty()) << env.missing.toStdString();
    MediaConfig configA = env.config(env.udpUrl(), 440.0);
    MediaConfig configB = env.config(env.udpUrl(), 880.0);
    for (MediaConfig* c : {&configA, &configB}) {
        c->rtpSilenceMs = scaledMs(1000);
        c->rtpFailMs = scaledMs(2000);
    }
    MediaSessionImpl a(configA);
    MediaSessionImpl b(configB);
    QList<IceState> statesA, statesB;
    a.setIceStateListener([&](IceState s) { statesA << s; });
    b.setIceStateListener([&](IceState s) { statesB << s; });
    ASSERT_TRUE(negotiate(a, b, MediaSession::Direction::SendRecv).error.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return a.receivedLevel() > 0.05 && b.receivedLevel() > 0.05; }, 20000))
        << "levels " << a.receivedLevel() << " " << b.receivedLevel();

    const qsizetype fromA = statesA.size(), fromB = statesB.size();
    const int stallMs = configA.rtpFailMs + 1000;
    ASSERT_GE(stallThisProcess(stallMs), stallMs) << "the process was not stopped";

    const quint64 packetsA = a.receivedPackets(), packetsB = b.receivedPackets();
    EXPECT_TRUE(waitUntil([&] { return a.receivedPackets() > packetsA + 20 && b.receivedPackets() > packetsB + 20; },
                          scaledMs(3000)))
        << "no audio after the stop: " << a.receivedPackets() - packetsA << " and " << b.receivedPackets() - packetsB
        << " packets";
    // A report that comes late has the silence bound to show.
    spinFor(configA.rtpSilenceMs);
    EXPECT_FALSE(reportsLoss(statesA, fromA)) << "A reported its path lost";
    EXPECT_FALSE(reportsLoss(statesB, fromB)) << "B reported its path lost";
    EXPECT_TRUE(isUp(a.iceState()) && isUp(b.iceState())) << int(a.iceState()) << " " << int(b.iceState());
    EXPECT_TRUE(waitUntil([&] { return a.receivedLevel() > 0.05 && b.receivedLevel() > 0.05; }, 5000))
        << "levels " << a.receivedLevel() << " " << b.receivedLevel();
    a.dispose();
    b.dispose();
}

// The call manager may end the call, and so dispose of its media, from the
// very listener that reported the state; the listener must outlive its own
// call.
TEST(DisposeFromListenerTest, ListenersMayDisposeOfTheirSession)
{
    const MediaTestEnv env = MediaTestEnv::read();
    ASSERT_TRUE(env.missing.isEmpty()) << env.missing.toStdString();
    MediaSessionImpl a(quickWatchdog(env.config(env.udpUrl(), 440.0)));
    MediaSessionImpl b(quickWatchdog(env.config(env.udpUrl(), 880.0)));

    // Sets its flag to false when the listener holding it is destroyed.
    struct Alive {
        std::shared_ptr<bool> flag = std::make_shared<bool>(true);
        ~Alive() { *flag = false; }
    };
    struct Probe {
        MediaSessionImpl* session = nullptr;
        std::shared_ptr<bool> alive;
        bool called = false;
        bool aliveAfterDispose = false;
    };
    Probe onIce{&a}, onDtmf{&b};
    {
        auto tokenA = std::make_shared<Alive>();
        auto tokenB = std::make_shared<Alive>();
        onIce.alive = tokenA->flag;
        onDtmf.alive = tokenB->flag;
        // Everything the listeners use after dispose() is on their own stack.
        a.setIceStateListener([probe = &onIce, tokenA](IceState s) {
            Probe* p = probe;
            if (s != IceState::Disconnected || p->called) return;
            p->called = true;
            p->session->dispose();
            p->aliveAfterDispose = *p->alive;
        });
        b.setDtmfListener([probe = &onDtmf, tokenB](QChar) {
            Probe* p = probe;
            if (p->called) return;
            p->called = true;
            p->session->dispose();
            p->aliveAfterDispose = *p->alive;
        });
    }
    const Exchange ex = negotiate(a, b, MediaSession::Direction::SendRecv);
    ASSERT_TRUE(ex.error.isEmpty()) << ex.error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return a.receivedLevel() > 0.05 && b.receivedLevel() > 0.05; }, 15000));

    // B ends the call on the digit; A then hears nothing and reports it.
    a.sendDtmf(QLatin1Char('1'), 120);
    ASSERT_TRUE(waitUntil([&] { return onDtmf.called; }, 5000));
    EXPECT_TRUE(onDtmf.aliveAfterDispose) << "the DTMF listener was destroyed while it ran";
    ASSERT_TRUE(waitUntil([&] { return onIce.called; }, scaledMs(5000)));
    EXPECT_TRUE(onIce.aliveAfterDispose) << "the ICE state listener was destroyed while it ran";
    EXPECT_TRUE(a.isDisposed() && b.isDisposed());
}

}  // namespace

namespace {

// Lowest and highest level heard over `ms`: one low reading between two
// tones is no proof of silence, one high reading no proof of steady audio.
struct LevelRange {
    double lowest = 1.0;
    double peak = 0.0;
};

LevelRange levelsOver(const MediaSessionImpl& s, int ms)
{
    LevelRange range;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        spinFor(50);
        range.peak = std::max(range.peak, s.receivedLevel());
        range.lowest = std::min(range.lowest, s.receivedLevel());
    }
    return range;
}

bool hears(const MediaSessionImpl& s)
{
    return waitUntil([&] { return s.receivedLevel() > 0.05; }, 5000);
}

bool hearsSilence(const MediaSessionImpl& s)
{
    return waitUntil([&] { return s.receivedLevel() < 0.01; }, 5000) && levelsOver(s, 600).peak < 0.01;
}

// The user's mute before the hold and, optionally, a change of it while the
// call is held; the hold itself never shows in isMuted().
struct HoldMuteCase {
    const char* name;
    bool mutedBeforeHold;
    std::optional<bool> muteWhileHeld;
    bool mutedAfterResume;
};

void PrintTo(const HoldMuteCase& c, std::ostream* os)
{
    *os << c.name;
}

class HoldSilenceTest : public ::testing::TestWithParam<HoldMuteCase> {};

// Holding a call sends silence instead of the microphone: the held party
// keeps receiving packets (its media path and watchdogs stay quiet) but hears
// nothing; resuming brings the microphone back unless the user muted it.
TEST_P(HoldSilenceTest, HeldPartyHearsSilenceAndResumeRestoresTheUsersMute)
{
    const HoldMuteCase c = GetParam();
    const MediaTestEnv env = MediaTestEnv::read();
    ASSERT_TRUE(env.missing.isEmpty()) << env.missing.toStdString();
    MediaSessionImpl a(env.config(env.udpUrl(), 440.0));
    MediaSessionImpl b(env.config(env.udpUrl(), 880.0));
    const Exchange ex = negotiate(a, b, MediaSession::Direction::SendRecv);
    ASSERT_TRUE(ex.error.isEmpty()) << ex.error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return a.receivedLevel() > 0.05 && b.receivedLevel() > 0.05; }, 20000))
        << "levels " << a.receivedLevel() << " " << b.receivedLevel();

    a.setMuted(c.mutedBeforeHold);
    if (c.mutedBeforeHold) {
        ASSERT_TRUE(hearsSilence(b)) << b.receivedLevel();
    }

    const Exchange hold = negotiate(a, b, MediaSession::Direction::SendOnly);
    ASSERT_TRUE(hold.error.isEmpty()) << hold.error.toStdString();
    ASSERT_TRUE(hold.offer.contains(QStringLiteral("a=sendonly"))) << hold.offer.toStdString();
    EXPECT_TRUE(hearsSilence(b)) << "the held party hears the microphone: level " << b.receivedLevel();
    EXPECT_EQ(a.isMuted(), c.mutedBeforeHold) << "the hold changed the user's mute";
    const quint64 packetsHeld = b.receivedPackets();
    if (c.muteWhileHeld) {
        a.setMuted(*c.muteWhileHeld);
        EXPECT_EQ(a.isMuted(), *c.muteWhileHeld);
        EXPECT_LT(levelsOver(b, 800).peak, 0.01) << "unmuting a held call let the microphone through";
    }
    EXPECT_TRUE(waitUntil([&] { return b.receivedPackets() > packetsHeld + 20; }, 5000))
        << "the held party gets no packets at all";
    EXPECT_TRUE(isUp(a.iceState()) && isUp(b.iceState()));

    const Exchange resume = negotiate(a, b, MediaSession::Direction::SendRecv);
    ASSERT_TRUE(resume.error.isEmpty()) << resume.error.toStdString();
    EXPECT_EQ(a.isMuted(), c.mutedAfterResume);
    if (c.mutedAfterResume) {
        EXPECT_LT(levelsOver(b, 1000).peak, 0.01) << "resume unmuted a muted call";
        a.setMuted(false);
    }
    EXPECT_TRUE(hears(b)) << "no audio after resume: level " << b.receivedLevel();
    EXPECT_TRUE(hears(a)) << "the held party's audio did not come back";
    a.dispose();
    b.dispose();
}

INSTANTIATE_TEST_SUITE_P(
    Mute, HoldSilenceTest,
    ::testing::Values(HoldMuteCase{"Unmuted", false, std::nullopt, false},
                      HoldMuteCase{"MutedBefore", true, std::nullopt, true},
                      HoldMuteCase{"MutedWhileHeld", false, true, true},
                      HoldMuteCase{"UnmutedWhileHeld", true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The held party re-offers sendrecv (a session refresh, a transfer on its
// side): that does not resume our hold. We answer sendonly and go on sending
// silence, until we resume ourselves.
TEST(HoldSilenceReofferTest, PeerReofferDoesNotResumeOurHold)
{
    const MediaTestEnv env = MediaTestEnv::read();
    ASSERT_TRUE(env.missing.isEmpty()) << env.missing.toStdString();
    MediaSessionImpl a(env.config(env.udpUrl(), 440.0));
    MediaSessionImpl b(env.config(env.udpUrl(), 880.0));
    ASSERT_TRUE(negotiate(a, b, MediaSession::Direction::SendRecv).error.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return a.receivedLevel() > 0.05 && b.receivedLevel() > 0.05; }, 20000));
    ASSERT_TRUE(negotiate(a, b, MediaSession::Direction::SendOnly).error.isEmpty());
    ASSERT_TRUE(hearsSilence(b)) << b.receivedLevel();

    const Exchange refresh = negotiate(b, a, MediaSession::Direction::SendRecv);
    ASSERT_TRUE(refresh.error.isEmpty()) << refresh.error.toStdString();
    EXPECT_TRUE(refresh.answer.contains(QStringLiteral("a=sendonly"))) << refresh.answer.toStdString();
    EXPECT_TRUE(hearsSilence(b)) << "the peer's re-offer let the microphone through: " << b.receivedLevel();
    spinFor(300);
    const quint64 packetsAtA = a.receivedPackets();
    spinFor(800);
    EXPECT_LE(a.receivedPackets(), packetsAtA + 2) << "the held party sends again";

    ASSERT_TRUE(negotiate(a, b, MediaSession::Direction::SendRecv).error.isEmpty());
    EXPECT_TRUE(hears(b)) << b.receivedLevel();
    EXPECT_TRUE(hears(a)) << a.receivedLevel();
    a.dispose();
    b.dispose();
}

// A takes a second call while the first is held: the held party hears
// silence, the live call carries audio both ways, and releasing the held call
// leaves the live one as it was.
TEST(HoldSilenceSecondCallTest, LiveCallIsUnaffectedByTheHeldOneAndItsRelease)
{
    const MediaTestEnv env = MediaTestEnv::read();
    ASSERT_TRUE(env.missing.isEmpty()) << env.missing.toStdString();
    auto held = std::make_unique<MediaSessionImpl>(env.config(env.udpUrl(), 440.0));
    auto heldPeer = std::make_unique<MediaSessionImpl>(env.config(env.udpUrl(), 880.0));
    MediaSessionImpl live(env.config(env.udpUrl(), 440.0));
    MediaSessionImpl livePeer(env.config(env.udpUrl(), 660.0));

    ASSERT_TRUE(negotiate(*held, *heldPeer, MediaSession::Direction::SendRecv).error.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return heldPeer->receivedLevel() > 0.05; }, 20000));
    ASSERT_TRUE(negotiate(*held, *heldPeer, MediaSession::Direction::SendOnly).error.isEmpty());
    ASSERT_TRUE(negotiate(live, livePeer, MediaSession::Direction::SendRecv).error.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return live.receivedLevel() > 0.05 && livePeer.receivedLevel() > 0.05; }, 20000))
        << "levels " << live.receivedLevel() << " " << livePeer.receivedLevel();

    EXPECT_TRUE(hearsSilence(*heldPeer)) << "the held party hears the user: level " << heldPeer->receivedLevel();
    EXPECT_FALSE(live.isMuted());
    EXPECT_GT(levelsOver(livePeer, 600).peak, 0.05);

    held->dispose();
    heldPeer->dispose();
    EXPECT_EQ(held->iceState(), IceState::Closed);
    held.reset();
    heldPeer.reset();
    const quint64 packetsBefore = livePeer.receivedPackets();
    EXPECT_GT(levelsOver(livePeer, 1000).lowest, 0.05) << "the live call lost its audio";
    EXPECT_GT(levelsOver(live, 300).lowest, 0.05);
    EXPECT_GT(livePeer.receivedPackets(), packetsBefore + 20);
    EXPECT_TRUE(isUp(live.iceState()));
    live.dispose();
    livePeer.dispose();
}

}  // namespace
