#include "media_test_env.h"
#include "sipp_process.h"

#include "platform/media/media_session_factory_impl.h"
#include "platform/media/media_session_impl.h"
#include "platform/sip/sip_call.h"
#include "platform/sip/sip_user_agent.h"
#include "sip/sip_stack_agent_impl.h"
#include "sip/sip_ua_helper.h"
#include "sip_test_media/test_media_session.h"
#include "support/wait.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

// SipUAHelper on our user agent against the Kamailio test peer, with the
// media engine relaying through coturn, or with SDP-only test media where
// the far end is sipp (which speaks no ICE).

namespace {

QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

QString kamailioLog()
{
    QFile f(env("QUORVIX_KAMAILIO_LOG"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The format list of the first audio media line ("9 111 0 8").
QString audioFormats(const QString& sdp)
{
    for (const QString& line : sdp.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        if (line.startsWith(QLatin1String("m=audio "))) return line.section(QLatin1Char(' '), 3);
    }
    return QString();
}

QString g722PayloadType(const QString& sdp)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("a=rtpmap:(\\d+) G722/8000"), QRegularExpression::CaseInsensitiveOption).match(sdp);
    return m.captured(1);
}

// A far end: our plain user agent, recording its calls.
struct FarEnd {
    explicit FarEnd(MediaSessionFactory* factory) : ua(factory)
    {
        QObject::connect(&ua, &SipUserAgent::newCall, [this](SipCall* c) { calls << c; });
    }
    SipCall* last() const { return calls.isEmpty() ? nullptr : calls.last().data(); }

    SipUserAgent ua;
    QList<QPointer<SipCall>> calls;
};

class SipUAHelperAgainstKamailio : public ::testing::Test {
protected:
    void SetUp() override
    {
        media = MediaTestEnv::read(true);
        if (!media.missing.isEmpty()) GTEST_FAIL() << media.missing.toStdString();
        domain = env("QUORVIX_SIP_DOMAIN");
        serial = QRandomGenerator::global()->bounded(100000, 999999);
        user = QStringLiteral("h%1").arg(serial);
    }

    void TearDown() override
    {
        if (HasFailure()) std::cerr << "listener log: " << log.join(QStringLiteral(", ")).toStdString() << std::endl;
        if (helper) helper->unregister();
        spinFor(200);
    }

    // The wrapper with the given media, its listeners writing into `log`.
    void makeHelper(std::shared_ptr<MediaSessionFactory> factory)
    {
        helper = std::make_unique<SipUAHelper>(std::make_unique<SipStackAgentImpl>(std::move(factory)), [] { return true; },
                                               media.caCertificates());
        helper->setRegisterListener({[this] { log << "registered"; }, [this] { log << "registrationFailed"; },
                                     [this] { log << "unregistered"; }, {}});
        helper->setIncomingCallListener(
            {[this](const QString& n, bool, const QString&) { log << "incoming:" + n; }});
        helper->setCallListener({[this](const QString& n, const QString&) { log << "connected:" + n; },
                                 [this](CallEndReason) { log << "ended"; }});
        helper->setHoldStateListener({[this](HoldState s) { log << "hold:" + holdStateText(s).section('.', 1); }});
        helper->setIceConnectionStateListener(
            {[this](IceConnectionState s) { log << "ice:" + iceConnectionStateText(s).section('.', 1); }});
        helper->setCallWaitingListener({[this](const QString& n, const QString&) { log << "waiting:" + n; },
                                        [this] { log << "waitingEnded"; }, [this] { log << "heldEnded"; },
                                        [this](const QString& n, const QString&) { log << "heldRestored:" + n; }});
        helper->setTransferListener(
            {[this](const QString& t) { log << "transferCompleted:" + t; },
             [this](const QString& t, int code, const QString&) { log << QStringLiteral("transferFailed:%1:%2").arg(t).arg(code); }});
        helper->setCallWaitingEnabled(true);
        helper->init();
    }

    void registerHelper()
    {
        const int before = int(log.count(QStringLiteral("registered")));
        helper->registerAccount(user, user + QStringLiteral("-Desk"), domain, env("QUORVIX_SIP_PASSWORD"), user,
                                env("QUORVIX_KAMAILIO_WSS_URL"));
        ASSERT_TRUE(waitUntil([&] { return log.count(QStringLiteral("registered")) > before; }, 15000));
    }

    SipUserAgentSettings farEndSettings(const QString& farUser) const
    {
        SipUserAgentSettings s;
        s.webSocketUrl = QUrl(env("QUORVIX_KAMAILIO_WSS_URL"));
        s.origin = QStringLiteral("https://") + domain;
        s.extraCaCertificates = media.caCertificates();
        s.sipUri = QStringLiteral("sip:%1@%2").arg(farUser, domain);
        s.authorizationUser = farUser;
        s.password = env("QUORVIX_SIP_PASSWORD");
        s.displayName = farUser;
        return s;
    }

    void startFarEnd(FarEnd& far, const QString& farUser)
    {
        far.ua.start(farEndSettings(farUser));
        ASSERT_TRUE(waitUntil([&] { return far.ua.isRegistered(); }, 15000)) << "far end not registered";
    }

    bool logged(const QString& line, int timeoutMs = 15000)
    {
        return waitUntil([&] { return log.contains(line); }, timeoutMs);
    }

    MediaTestEnv media;
    QString domain;
    int serial = 0;
    QString user;
    QStringList log;
    std::unique_ptr<SipUAHelper> helper;
};

TEST_F(SipUAHelperAgainstKamailio, RegistersWithTheDndHeaderOnAndOff)
{
    makeHelper(std::make_shared<TestMediaSessionFactory>());
    helper->setDnd(true);
    ASSERT_NO_FATAL_FAILURE(registerHelper());
    const QRegularExpression dnd(QStringLiteral("REGISTER user=%1 expires=60 .* x-dnd=(\\d)").arg(user));
    auto dndValues = [&] {
        QStringList values;
        auto it = dnd.globalMatch(kamailioLog());
        while (it.hasNext()) values << it.next().captured(1);
        return values;
    };
    EXPECT_EQ(dndValues(), QStringList{QStringLiteral("1")});
    // Switched off while registered: a REGISTER with the new header at once.
    helper->setDnd(false);
    EXPECT_TRUE(waitUntil([&] { return dndValues().contains(QStringLiteral("0")); }, 10000)) << dndValues().join(',').toStdString();
    EXPECT_EQ(dndValues().last(), QStringLiteral("0"));
    EXPECT_TRUE(helper->isRegistered());
}

// Our wrapper calls a far end through Kamailio with the media engine relaying
// through coturn: G722 first in the offer, answered, held, resumed, DTMF,
// hung up.
TEST_F(SipUAHelperAgainstKamailio, OutgoingCallWithG722FirstHeldResumedDtmfAndHungUp)
{
    auto factoryA = std::make_shared<MediaSessionFactoryImpl>(media.config(media.udpUrl(), 440.0));
    MediaSessionFactoryImpl factoryB(media.config(media.udpUrl(), 880.0));
    makeHelper(factoryA);
    ASSERT_NO_FATAL_FAILURE(registerHelper());
    FarEnd b(&factoryB);
    const QString userB = QStringLiteral("b%1").arg(serial);
    ASSERT_NO_FATAL_FAILURE(startFarEnd(b, userB));

    std::optional<bool> placed;
    helper->startCall(userB, [&](bool ok) { placed = ok; });
    ASSERT_TRUE(waitUntil([&] { return placed.has_value(); }, 5000));
    ASSERT_TRUE(*placed);
    ASSERT_TRUE(waitUntil([&] { return b.last() && b.last()->state() == SipCall::State::Ringing; }, 15000))
        << "the far end never rang";
    QPointer<SipCall> callB = b.last();
    const QString offer = callB->remoteSdp();
    ASSERT_FALSE(g722PayloadType(offer).isEmpty()) << offer.toStdString();
    EXPECT_EQ(audioFormats(offer).section(QLatin1Char(' '), 0, 0), g722PayloadType(offer)) << offer.toStdString();

    QString digits;
    callB->answer();
    ASSERT_TRUE(logged(QStringLiteral("connected:") + userB));
    // The engine may report the path completed without passing through connected.
    EXPECT_TRUE(waitUntil([&] {
        return log.contains(QStringLiteral("ice:connected")) || log.contains(QStringLiteral("ice:completed"));
    }, 20000));
    ASSERT_TRUE(callB && callB->media());
    static_cast<MediaSessionImpl*>(callB->media())->setDtmfListener([&](QChar c) { digits += c; });

    EXPECT_TRUE(helper->hold());
    ASSERT_TRUE(logged(QStringLiteral("hold:localHold")));
    EXPECT_TRUE(callB->isRemoteHold());
    EXPECT_TRUE(helper->isOnHold());
    EXPECT_TRUE(helper->hold());
    ASSERT_TRUE(logged(QStringLiteral("hold:active")));
    EXPECT_TRUE(waitUntil([&] { return callB && !callB->isRemoteHold(); }, 5000));

    helper->sendDTMF(QStringLiteral("5#"));
    EXPECT_TRUE(waitUntil([&] { return digits == QStringLiteral("5#"); }, 10000)) << digits.toStdString();

    helper->hangUp();
    EXPECT_TRUE(logged(QStringLiteral("ended")));
    EXPECT_TRUE(waitUntil([&] { return !callB || callB->state() == SipCall::State::Terminated; }, 10000));
    EXPECT_FALSE(helper->hasCurrentCall());
    b.ua.stop();
}

// The far end (sipp) accepts our REFER and reports the transfer target
// answered: our leg ends with a BYE, which sipp waits for.
TEST_F(SipUAHelperAgainstKamailio, AcceptedTransferByReferEndsOurLeg)
{
    makeHelper(std::make_shared<TestMediaSessionFactory>());
    ASSERT_NO_FATAL_FAILURE(registerHelper());
    SippProcess sipp;
    ASSERT_TRUE(sipp.start(QStringLiteral("uas_refer")));
    const QString target = QStringLiteral("sipp-%1").arg(sipp.port());
    std::optional<bool> placed;
    helper->startCall(target, [&](bool ok) { placed = ok; });
    ASSERT_TRUE(waitUntil([&] { return placed.has_value(); }, 5000));
    ASSERT_TRUE(*placed);
    ASSERT_TRUE(logged(QStringLiteral("connected:") + target));
    helper->transfer(QStringLiteral("5551234"));
    EXPECT_TRUE(logged(QStringLiteral("transferCompleted:5551234")));
    EXPECT_TRUE(logged(QStringLiteral("ended")));
    EXPECT_EQ(sipp.waitForExit(), 0) << sipp.output().toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("transferFailed:5551234:0")));
}

// A second call while one is connected waits; taken, it holds the first;
// swapped, the first is resumed and the second held; when the current call
// ends the held one comes back on hold.
TEST_F(SipUAHelperAgainstKamailio, IncomingCallWhileConnectedWaitsThenIsSwapped)
{
    auto testMedia = std::make_shared<TestMediaSessionFactory>();
    makeHelper(testMedia);
    ASSERT_NO_FATAL_FAILURE(registerHelper());
    TestMediaSessionFactory farMedia;
    FarEnd b(&farMedia), c(&farMedia);
    const QString userB = QStringLiteral("b%1").arg(serial), userC = QStringLiteral("c%1").arg(serial);
    ASSERT_NO_FATAL_FAILURE(startFarEnd(b, userB));
    ASSERT_NO_FATAL_FAILURE(startFarEnd(c, userC));
    const QString ownUri = QStringLiteral("sip:%1@%2").arg(user, domain);

    QPointer<SipCall> callB = b.ua.call(ownUri);
    ASSERT_TRUE(callB);
    ASSERT_TRUE(logged(QStringLiteral("incoming:") + userB));
    helper->answer();
    ASSERT_TRUE(logged(QStringLiteral("connected:") + userB));
    ASSERT_TRUE(waitUntil([&] { return callB && callB->state() == SipCall::State::Established; }, 10000));

    QPointer<SipCall> callC = c.ua.call(ownUri);
    ASSERT_TRUE(callC);
    ASSERT_TRUE(logged(QStringLiteral("waiting:") + userC));
    EXPECT_TRUE(helper->hasWaitingCall());
    EXPECT_TRUE(waitUntil([&] { return callC && callC->state() == SipCall::State::Ringing; }, 5000));

    std::optional<bool> accepted;
    helper->acceptWaiting([&](bool ok) { accepted = ok; });
    ASSERT_TRUE(waitUntil([&] { return accepted.has_value(); }, 5000));
    ASSERT_TRUE(*accepted);
    ASSERT_TRUE(logged(QStringLiteral("connected:") + userC));
    EXPECT_TRUE(waitUntil([&] { return callC && callC->state() == SipCall::State::Established; }, 10000));
    EXPECT_TRUE(waitUntil([&] { return callB && callB->isRemoteHold(); }, 10000)) << "the first call is not held";

    ASSERT_TRUE(helper->swapCalls());
    EXPECT_TRUE(waitUntil([&] { return callC && callC->isRemoteHold(); }, 10000)) << "the second call is not held";
    EXPECT_TRUE(waitUntil([&] { return callB && !callB->isRemoteHold(); }, 10000)) << "the first call is not resumed";

    // Swapped back at once, before the last hold and resume are through:
    // each goes out once the one before it is answered.
    ASSERT_TRUE(helper->swapCalls());
    ASSERT_TRUE(helper->swapCalls());
    spinFor(1500);
    EXPECT_TRUE(waitUntil([&] { return callC && callC->isRemoteHold(); }, 10000)) << "the second call is not held";
    EXPECT_TRUE(waitUntil([&] { return callB && !callB->isRemoteHold(); }, 10000)) << "the first call is not resumed";
    EXPECT_FALSE(helper->isOnHold());
    EXPECT_TRUE(waitUntil([&] { return callC && callC->isRemoteHold(); }, 10000)) << "the second call is not held";
    EXPECT_TRUE(waitUntil([&] { return callB && !callB->isRemoteHold(); }, 10000)) << "the first call is not resumed";

    // B (current) hangs up: C comes back, still on hold.
    callB->hangUp();
    ASSERT_TRUE(logged(QStringLiteral("heldRestored:") + userC));
    EXPECT_FALSE(log.contains(QStringLiteral("ended")));
    EXPECT_TRUE(helper->isOnHold());
    helper->hangUp();
    EXPECT_TRUE(logged(QStringLiteral("ended")));
    EXPECT_TRUE(waitUntil([&] { return !callC || callC->state() == SipCall::State::Terminated; }, 10000));
    b.ua.stop();
    c.ua.stop();
}

} // namespace
