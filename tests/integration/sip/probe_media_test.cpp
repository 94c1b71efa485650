/*
 * Places a call between two probe processes that send tones, then judges the media by the event
 * lines they print: ICE state, levels, the candidate pair in use and DTMF. The fixture reads the
 * environment, hands over the TURN credential and prints both transcripts when a test has failed.
 * A second test does without the fixture: it starts the probe with bad media options and expects
 * exit code 2 and a matching message on stderr.
 */
#include "media_test_env.h"
#include "probe_process.h"

#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <iostream>

// sip-probe with the real media engine in test mode: two probes call each
// other through Kamailio, media relayed by coturn, tones instead of sound
// hardware.

namespace {

// The two numbers of one levels line; both are 0 until such a line has been parsed.
struct Levels {
    double sent = 0;
    double received = 0;
};

class ProbeWithMediaEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        env = MediaTestEnv::read(true);
        if (!env.missing.isEmpty()) GTEST_FAIL() << env.missing.toStdString();
        // Must come before the probes start: ProbeProcess::start copies this process's environment
        // for its child. On the command line the probe gets only the variable's name.
        qputenv("SIP_PROBE_TURN_CREDENTIAL", env.password.toUtf8());
    }

    void TearDown() override
    {
        if (!HasFailure()) return;
        for (ProbeProcess* p : {&a, &b}) {
            // Takes in output that arrived after the last wait, so the transcript has it too.
            p->drain();
            std::cerr << "---- sip-probe transcript ----\n" << p->transcript().toStdString() << std::endl;
        }
    }

    QStringList mediaArgs(const QString& turnUrl, int toneHz) const
    {
        return {QStringLiteral("--media"), QStringLiteral("tone"), QStringLiteral("--tone"), QString::number(toneHz),
                QStringLiteral("--turn"), turnUrl, QStringLiteral("--turn-user"), env.user,
                QStringLiteral("--turn-credential-env"), QStringLiteral("SIP_PROBE_TURN_CREDENTIAL"),
                QStringLiteral("--loopback-ice")};
    }

    void registerProbe(ProbeProcess& p, const QString& user, const QStringList& extra)
    {
        // A failed ASSERT returns only from this helper; the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that they end as well.
        ASSERT_TRUE(p.start(qEnvironmentVariable("QUORVIX_KAMAILIO_WSS_URL"), user,
                            qEnvironmentVariable("QUORVIX_SIP_PASSWORD"), extra));
        ASSERT_GE(p.waitFor({QStringLiteral(" registered code=200")}), 0);
    }

    // Asks for the levels of call #1 until `enough` holds or 10 s pass;
    // answers the last levels read.
    static Levels levelsUntil(ProbeProcess& p, const std::function<bool(const Levels&)>& enough)
    {
        static const QRegularExpression re(QStringLiteral("levels #1 sent=([0-9.]+) received=([0-9.]+)"));
        Levels last;
        for (int attempt = 0; attempt < 40; ++attempt) {
            // Taken before the command goes out, so a levels line from an earlier round is not
            // taken for this answer.
            const int from = p.lineCount();
            p.send(QStringLiteral("levels"));
            const int at = p.waitFor({QStringLiteral("levels #1 ")}, 5000, from);
            if (at < 0) break;
            const auto m = re.match(p.lines().at(at));
            if (m.hasMatch()) last = Levels{m.captured(1).toDouble(), m.captured(2).toDouble()};
            if (enough(last)) break;
            // No line is expected to match, so this is a pause of 250 ms between two questions; 40
            // rounds of it make up the 10 s.
            p.waitFor({QStringLiteral("never printed")}, 250, p.lineCount());
        }
        return last;
    }

    MediaTestEnv env;
    ProbeProcess a;
    ProbeProcess b;
};

TEST_F(ProbeWithMediaEngine, TonesDtmfAndRelayPairOnACallBetweenTwoProbes)
{
    // The upper bound is exclusive, so the suffix runs from 100000 to 999998. It makes it unlikely
    // that two runs register the same user at one Kamailio.
    const QString userA = QStringLiteral("pa%1").arg(QRandomGenerator::global()->bounded(100000, 999999));
    const QString userB = QStringLiteral("pb%1").arg(QRandomGenerator::global()->bounded(100000, 999999));
    ASSERT_NO_FATAL_FAILURE(registerProbe(a, userA, mediaArgs(env.udpUrl(), 440)));
    ASSERT_NO_FATAL_FAILURE(registerProbe(b, userB, mediaArgs(env.udpUrl(), 880)));

    a.send(QStringLiteral("call ") + userB);
    ASSERT_GE(b.waitFor({QStringLiteral("call #1 new direction=incoming user=") + userA}), 0);
    // Sent only after B has reported the call; before that there is nothing to answer.
    b.send(QStringLiteral("answer"));
    ASSERT_GE(a.waitFor({QStringLiteral("call #1 confirmed")}), 0);
    ASSERT_GE(b.waitFor({QStringLiteral("call #1 confirmed")}), 0);
    ASSERT_GE(a.waitFor({QStringLiteral("ice #1 state=co")}), 0);  // connected or completed
    ASSERT_GE(b.waitFor({QStringLiteral("ice #1 state=co")}), 0);

    // Each side hears the other's tone.
    const auto hears = [](const Levels& l) { return l.received > 0.05; };
    // levelsUntil also returns its last reading when the time has run out, so the limit is checked
    // again here.
    EXPECT_GT(levelsUntil(a, hears).received, 0.05);
    EXPECT_GT(levelsUntil(b, hears).received, 0.05);

    // Media goes through the relay on both sides.
    for (ProbeProcess* p : {&a, &b}) {
        // The search for the answer starts at the lines that follow the command.
        const int from = p->lineCount();
        p->send(QStringLiteral("pair"));
        EXPECT_GE(p->waitFor({QStringLiteral("pair #1 local=relay remote=relay")}, 5000, from), 0);
    }

    a.send(QStringLiteral("dtmf 5"));
    EXPECT_GE(b.waitFor({QStringLiteral("dtmf #1 tone=5")}), 0);

    // Muted, A's tone no longer reaches B.
    a.send(QStringLiteral("mute"));
    ASSERT_GE(a.waitFor({QStringLiteral("call #1 muted")}), 0);
    // Polled, as a reading taken just after the mute may still hold some of the tone. The limit is
    // a fifth of the 0.05 that counted as hearing it.
    EXPECT_LT(levelsUntil(b, [](const Levels& l) { return l.received < 0.01; }).received, 0.01);

    a.send(QStringLiteral("hangup"));
    // One hangup, seen from both ends: local for the side that asked for it, remote for the other.
    EXPECT_GE(a.waitFor({QStringLiteral("call #1 ended originator=local")}), 0);
    EXPECT_GE(b.waitFor({QStringLiteral("call #1 ended originator=remote")}), 0);
}

// The probe's own checks of its media options.
TEST(ProbeMediaOptions, ToneModeWithoutARelayOrWithABadToneIsRefused)
{
    // Each row holds the arguments added to the common ones, and a piece of the message they must
    // produce.
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{QStringLiteral("--media"), QStringLiteral("tone")}, "needs a --turn entry"},
        {{QStringLiteral("--media"), QStringLiteral("tone"), QStringLiteral("--turn"), QStringLiteral("stun:x:3478")},
         "must begin with turn:"},
        {{QStringLiteral("--media"), QStringLiteral("tone"), QStringLiteral("--turn"), QStringLiteral("turn:x:3478"),
          QStringLiteral("--tone"), QStringLiteral("loud")},
         "--tone must be"},
        {{QStringLiteral("--media"), QStringLiteral("video")}, "--media must be sdp or tone"},
    };
    for (const auto& c : cases) {
        QProcess p;
        // No --ws address is passed: each case is expected to end at the check of the options.
        p.start(QStringLiteral(QUORVIX_SIP_PROBE),
                QStringList{QStringLiteral("--domain"), QStringLiteral("quorvix.test"), QStringLiteral("--user"),
                            QStringLiteral("100")} + c.args);
        // The exit code means something only once the process has finished, and by then its stderr
        // is complete.
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2) << c.message;
        EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QLatin1String(c.message))) << c.message;
    }
}

}  // namespace
