#include "platform/core/media_config.h"
#include "platform/media/media_session_factory_impl.h"
#include "platform/media/media_session_impl.h"
#include "platform/sip/sip_call.h"
#include "platform/sip/sip_user_agent.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QThread>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
    return true;
}

QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

QList<QSslCertificate> testCa()
{
    QFile ca(env("QUORVIX_TEST_CA_CERT"));
    return ca.open(QIODevice::ReadOnly) ? QSslCertificate::fromData(ca.readAll()) : QList<QSslCertificate>{};
}

MediaConfig mediaConfig(double tone)
{
    MediaConfig config;
    config.iceServers = {IceServer{QStringLiteral("turn:127.0.0.1:%1?transport=udp").arg(env("QUORVIX_TURN_PORT")),
                                   env("QUORVIX_TURN_USER"), env("QUORVIX_TURN_PASSWORD")}};
    config.addLoopbackAddress = true;
    config.testMode = true;
    config.testToneHz = tone;
    return config;
}

// Two registered user agents on the test Kamailio; B answers every call.
struct Rig {
    MediaSessionFactoryImpl factoryA{mediaConfig(440.0)};
    MediaSessionFactoryImpl factoryB{mediaConfig(880.0)};
    SipUserAgent uaA{&factoryA};
    SipUserAgent uaB{&factoryB};
    QPointer<SipCall> incoming;
    QString targetB;

    bool start()
    {
        const QString domain = env("QUORVIX_SIP_DOMAIN");
        const int serial = QRandomGenerator::global()->bounded(100000, 999999);
        auto settings = [&](const QString& user) {
            SipUserAgentSettings s;
            s.webSocketUrl = QUrl(env("QUORVIX_KAMAILIO_WSS_URL"));
            s.origin = QStringLiteral("https://") + domain;
            s.extraCaCertificates = testCa();
            s.sipUri = QStringLiteral("sip:%1@%2").arg(user, domain);
            s.authorizationUser = user;
            s.password = env("QUORVIX_SIP_PASSWORD");
            return s;
        };
        QObject::connect(&uaB, &SipUserAgent::newCall, [this](SipCall* c) {
            if (c->direction() != SipCall::Direction::Incoming) return;
            incoming = c;
        });
        QObject::connect(&uaB, &SipUserAgent::callEvent, [this](SipCall* c, const SipCallEvent& e) {
            if (c == incoming && e.type == SipCallEvent::Type::Progress) c->answer();
        });
        uaA.start(settings(QStringLiteral("ba%1").arg(serial)));
        uaB.start(settings(QStringLiteral("bb%1").arg(serial)));
        targetB = QStringLiteral("sip:bb%1@%2").arg(serial).arg(domain);
        return waitUntil([&] { return uaA.isRegistered() && uaB.isRegistered(); }, 15000);
    }

    // Places a call and waits until audio is heard both ways; answers the call.
    SipCall* callUntilAudio()
    {
        incoming = nullptr;
        SipCall* call = uaA.call(targetB);
        if (!call) return nullptr;
        const bool heard = waitUntil([&] {
            auto* a = static_cast<MediaSessionImpl*>(call->media());
            auto* b = incoming ? static_cast<MediaSessionImpl*>(incoming->media()) : nullptr;
            return a && b && a->receivedLevel() > 0.05 && b->receivedLevel() > 0.05;
        }, 30000);
        if (!heard) {
            auto* a = static_cast<MediaSessionImpl*>(call->media());
            auto* b = incoming ? static_cast<MediaSessionImpl*>(incoming->media()) : nullptr;
            qWarning() << "no audio: state" << int(call->state()) << "incoming" << bool(incoming)
                       << (a ? a->receivedLevel() : -1) << (b ? b->receivedLevel() : -1)
                       << (a ? int(a->iceState()) : -1) << (b ? int(b->iceState()) : -1);
        }
        return heard ? call : nullptr;
    }

    void hangUp(SipCall* call)
    {
        QPointer<SipCall> guard = call;
        if (guard) guard->hangUp();
        waitUntil([&] { return uaA.calls().isEmpty() && uaB.calls().isEmpty(); }, 10000);
    }
};

bool peersPresent(benchmark::State& state)
{
    for (const char* v : {"QUORVIX_KAMAILIO_WSS_URL", "QUORVIX_SIP_DOMAIN", "QUORVIX_SIP_PASSWORD", "QUORVIX_TURN_PORT",
                          "QUORVIX_TURN_USER", "QUORVIX_TURN_PASSWORD"}) {
        if (qEnvironmentVariableIsEmpty(v)) {
            state.SkipWithError("run through tests/peers/with-peers (Kamailio and coturn)");
            return false;
        }
    }
    return true;
}

// From the INVITE to the far end's tone heard on both sides.
void BM_CallSetupInviteToFirstAudio(benchmark::State& state)
{
    if (!peersPresent(state)) return;
    Rig rig;
    if (!rig.start()) {
        state.SkipWithError("user agents did not register");
        return;
    }
    int withoutAudio = 0;
    for (auto _ : state) {
        // A call without audio both ways within 30 s is counted, not timed.
        SipCall* call = nullptr;
        double seconds = 0;
        for (int attempt = 0; attempt < 3 && !call; ++attempt) {
            QElapsedTimer timer;
            timer.start();
            call = rig.callUntilAudio();
            seconds = timer.nsecsElapsed() / 1e9;
            if (!call) {
                ++withoutAudio;
                for (SipCall* c : rig.uaA.calls()) rig.hangUp(c);
            }
        }
        if (!call) {
            state.SkipWithError("no audio");
            break;
        }
        state.SetIterationTime(seconds);
        rig.hangUp(call);
    }
    state.counters["calls_without_audio"] = withoutAudio;
}
BENCHMARK(BM_CallSetupInviteToFirstAudio)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The stages of one call's media set-up, both sessions in this process and
// no SIP: A's offer (its relay allocation and gathering), B's answer (the
// same on B's side), the connectivity checks (A applies the answer → ICE
// connected on both), DTLS (→ the first RTP packet on both sides: SRTP flows
// only once the handshake gave its keys) and first audio (→ the far end's
// tone heard on both sides: decoder, playout chain, the level's 100 ms).
void BM_CallSetupByStage(benchmark::State& state)
{
    if (!peersPresent(state)) return;
    std::map<std::string, double> sums;
    int timed = 0;
    for (auto _ : state) {
        MediaSessionImpl a(mediaConfig(440.0));
        MediaSessionImpl b(mediaConfig(880.0));
        QElapsedTimer clock;
        clock.start();
        double mark = 0;
        std::map<std::string, double> stage;
        auto lap = [&](const char* name) {
            const double now = clock.nsecsElapsed() / 1e6;
            stage[name] = now - mark;
            mark = now;
        };
        std::optional<QString> offer, answer;
        bool answered = false;
        a.createOffer(MediaSession::Direction::SendRecv, [&](const std::optional<QString>& sdp, const QString&) {
            offer = sdp.value_or(QString());
        });
        if (!waitUntil([&] { return offer.has_value(); }, 30000) || offer->isEmpty()) {
            state.SkipWithError("no offer");
            break;
        }
        lap("relay_offer_ms");
        b.createAnswer(*offer, [&](const std::optional<QString>& sdp, const QString&) {
            answer = sdp.value_or(QString());
        });
        if (!waitUntil([&] { return answer.has_value(); }, 30000) || answer->isEmpty()) {
            state.SkipWithError("no answer");
            break;
        }
        lap("relay_answer_ms");
        a.setRemoteAnswer(*answer, [&](const QString&) { answered = true; });
        auto connected = [](const MediaSessionImpl& s) {
            return s.iceState() == MediaSession::IceState::Connected
                || s.iceState() == MediaSession::IceState::Completed;
        };
        if (!waitUntil([&] { return answered && connected(a) && connected(b); }, 30000)) {
            state.SkipWithError("ICE did not connect");
            break;
        }
        lap("ice_checks_ms");
        if (!waitUntil([&] { return a.receivedPackets() > 0 && b.receivedPackets() > 0; }, 30000)) {
            state.SkipWithError("no RTP");
            break;
        }
        lap("dtls_to_first_rtp_ms");
        if (!waitUntil([&] { return a.receivedLevel() > 0.05 && b.receivedLevel() > 0.05; }, 30000)) {
            state.SkipWithError("no audio");
            break;
        }
        lap("first_audio_ms");
        state.SetIterationTime(mark / 1e3);
        for (const auto& [name, ms] : stage) sums[name] += ms;
        ++timed;
        a.dispose();
        b.dispose();
        // The relays are released before the next call allocates again.
        waitUntil([] { return MediaSessionImpl::pipelinesBeingReleased() == 0; }, 10000);
    }
    for (const auto& [name, ms] : sums) state.counters[name] = timed ? ms / timed : 0;
}
BENCHMARK(BM_CallSetupByStage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Both ends of a 20 s call live in this process: the figure is the CPU of
// two calls, as a share of one core.
void BM_CpuDuringTwentySecondCall(benchmark::State& state)
{
    if (!peersPresent(state)) return;
    Rig rig;
    if (!rig.start()) {
        state.SkipWithError("user agents did not register");
        return;
    }
    for (auto _ : state) {
        SipCall* call = rig.callUntilAudio();
        for (int attempt = 0; attempt < 2 && !call; ++attempt) {
            for (SipCall* c : rig.uaA.calls()) rig.hangUp(c);
            call = rig.callUntilAudio();
        }
        if (!call) {
            state.SkipWithError("no audio");
            break;
        }
        const double cpuBefore = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        waitUntil([] { return false; }, 20000);
        const double cpu = cpuSeconds() - cpuBefore;
        state.counters["cpu_percent_both_ends"] = 100.0 * cpu / (wall.nsecsElapsed() / 1e9);
        state.SetIterationTime(wall.nsecsElapsed() / 1e9);
        rig.hangUp(call);
    }
}
BENCHMARK(BM_CpuDuringTwentySecondCall)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
