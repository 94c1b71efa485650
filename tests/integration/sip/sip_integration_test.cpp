/*
 * Checks registration, calls, subscriptions and reconnection by sending commands to a probe
 * process and waiting for its event lines. The far end's view comes from sipp's exit code and, in
 * some registration tests, from Kamailio's log. Most tests share a fixture that checks the
 * environment, picks a random user and prints the probe's transcript on failure. The usual order
 * is to register the probe, start a sipp callee and only then call it. The last test runs itself
 * again as a child process that fails on purpose, to show that its private Kamailio is stopped.
 */
#include "private_kamailio.h"
#include "probe_process.h"
#include "sipp_process.h"

#include "support/child_test.h"
#include "support/wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// These tests run sip-probe (our SIP stack) against the Kamailio test peer,
// with sipp on Kamailio's UDP side as the far end.

namespace {

QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

// Appends a random number from 100000 to 999998, so tests that share one Kamailio seldom meet on
// the same user; "u" may become u482913.
QString uniqueUser(const char* prefix)
{
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(QRandomGenerator::global()->bounded(100000, 999999));
}

// The callee's name carries sipp's port: port 5070 gives sipp-5070. Two sipp processes on
// different ports are thus called by different names.
QString sippTarget(const SippProcess& sipp)
{
    return QStringLiteral("sipp-%1").arg(sipp.port());
}

// A loopback TCP port held bound but never listening: connections to it are
// refused, and no other process can take it while the test runs.
class RefusingPort {
public:
    // If one of the calls fails, port() stays 0, so the user of this class has to check it.
    RefusingPort()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // sin_port is still 0 here, which lets the kernel choose a free port; getsockname then
        // reads back which one it was.
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            m_port = ntohs(a.sin_port);
    }
    ~RefusingPort()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};

QString kamailioUdp()
{
    return QStringLiteral("127.0.0.1:") + env("QUORVIX_KAMAILIO_UDP_PORT");
}

// Reads the log afresh at each call, so a check sees what has been written up to then. Other tests
// write to the same log, so the checks include this test's own user. The text is empty if the file
// cannot be opened.
QString kamailioLog()
{
    QFile f(env("QUORVIX_KAMAILIO_LOG"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// gtest builds a new fixture for each test, so each has its own user and its own probe. The probe
// is ended by its destructor, which runs after TearDown has printed the transcript.
class SipAgainstKamailio : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* v : {"QUORVIX_KAMAILIO_WSS_URL", "QUORVIX_KAMAILIO_UDP_PORT", "QUORVIX_SIP_DOMAIN",
                              "QUORVIX_SIP_PASSWORD", "QUORVIX_TEST_CA_CERT", "QUORVIX_KAMAILIO_LOG"}) {
            // A fatal failure in SetUp makes gtest skip the test body, so no probe is started with
            // half an environment.
            if (qEnvironmentVariableIsEmpty(v))
                GTEST_FAIL() << v << " is not set: run these tests through tests/peers/with-peers (scripts/test)";
        }
        user = uniqueUser("u");
    }

    void TearDown() override
    {
        if (HasFailure() && shown) {
            shown->drain();
            std::cerr << "---- sip-probe transcript ----\n" << shown->transcript().toStdString() << std::endl;
        }
    }

    // Starts the probe and waits until it is registered.
    void registerProbe(ProbeProcess& p, const QStringList& extra = {})
    {
        ASSERT_TRUE(p.start(env("QUORVIX_KAMAILIO_WSS_URL"), user, env("QUORVIX_SIP_PASSWORD"), extra));
        // The space before "registered" matters: without it, "unregistered code=200" would match
        // as well.
        ASSERT_GE(p.waitFor({QStringLiteral(" registered code=200")}), 0) << p.transcript().toStdString();
    }

    // Places a call from the probe to a sipp callee and waits until it is up.
    void callUp(ProbeProcess& p, SippProcess& sipp, const QString& scenario)
    {
        // sipp has to be up before the call goes out, or the INVITE would find nobody on its port.
        // The wait names call #1, so this helper serves only for the first call of a probe.
        ASSERT_TRUE(sipp.start(scenario));
        p.send(QStringLiteral("call ") + sippTarget(sipp));
        ASSERT_GE(p.waitFor({QStringLiteral("call #1 confirmed")}), 0) << p.transcript().toStdString();
    }

    QString user;
    ProbeProcess probe;
    // The probe whose transcript is printed when the test fails; null prints none.
    ProbeProcess* shown = &probe;
};

} // namespace

// ---- registration -----------------------------------------------------------

TEST_F(SipAgainstKamailio, RegistersRefreshesAndUnregisters)
{
    ProbeProcess& p = probe;
    ASSERT_NO_FATAL_FAILURE(registerProbe(p, {QStringLiteral("--expires"), QStringLiteral("10")}));
    // registerProbe has already read this line, so the call returns at once. Its index is what
    // counts: the next wait starts one line later and can be met only by a renewal.
    const int first = p.waitFor({QStringLiteral(" registered code=200")});
    // The binding is renewed before its 10 s run out.
    EXPECT_GE(p.waitFor({QStringLiteral(" registered code=200")}, 15000, first + 1), 0) << p.transcript().toStdString();
    EXPECT_TRUE(kamailioLog().contains(QStringLiteral("REGISTER user=%1 expires=10").arg(user)));
    p.send(QStringLiteral("unregister"));
    EXPECT_GE(p.waitFor({QStringLiteral("unregistered code=200")}), 0) << p.transcript().toStdString();
    // Our own binding only ("*" would silence the account's other devices).
    const QString log = kamailioLog();
    // Requiring "<sip:" right after "contact=" picks a line that names a single binding; a line
    // with contact=* does not match. The last such line is the newest.
    const qsizetype at = log.lastIndexOf(QStringLiteral("REGISTER user=%1 expires=0 contact=<sip:").arg(user));
    EXPECT_GE(at, 0) << log.right(2000).toStdString();
    // Cuts out the one log line, from the match to its newline, so an ";expires=0" in a later
    // entry cannot satisfy the check.
    EXPECT_TRUE(log.mid(at, log.indexOf(QLatin1Char('\n'), at) - at).contains(QStringLiteral(";expires=0")));
    EXPECT_FALSE(log.contains(QStringLiteral("REGISTER user=%1 expires=0 contact=*").arg(user)));
}

TEST_F(SipAgainstKamailio, WrongPasswordFailsTheRegistration)
{
    ProbeProcess& p = probe;
    ASSERT_TRUE(p.start(env("QUORVIX_KAMAILIO_WSS_URL"), user, QStringLiteral("not-the-password")));
    // In digest authentication a 401 is also the challenge to a first request without credentials,
    // so the test looks for the probe's registration-failed event and not for the code alone.
    EXPECT_GE(p.waitFor({QStringLiteral("registration-failed code=401")}), 0) << p.transcript().toStdString();
    EXPECT_FALSE(p.seen({QStringLiteral(" registered code=200")}));
}

TEST_F(SipAgainstKamailio, ServerCertificateNotFromATrustedCaIsRefused)
{
    ProbeProcess& p = probe;
    // No --ca: the tests' CA is unknown, so TLS must fail and nothing registers.
    p.trustTestCa = false;
    ASSERT_TRUE(p.start(env("QUORVIX_KAMAILIO_WSS_URL"), user, env("QUORVIX_SIP_PASSWORD")));
    EXPECT_GE(p.waitFor({QStringLiteral("transport-error"), QStringLiteral("TLS")}), 0) << p.transcript().toStdString();
    // Something that must not happen cannot be awaited: the probe gets 300 ms more, and drain
    // reads whatever it printed in that time.
    spinFor(300);
    p.drain();
    EXPECT_FALSE(p.seen({QStringLiteral("transport connected")}));
    EXPECT_FALSE(p.seen({QStringLiteral(" registered")}));
}

TEST_F(SipAgainstKamailio, DndChangeRegistersAgainAtOnceWithTheNewHeader)
{
    ProbeProcess& p = probe;
    ASSERT_NO_FATAL_FAILURE(registerProbe(p, {QStringLiteral("--dnd"), QStringLiteral("0")}));
    EXPECT_TRUE(kamailioLog().contains(QStringLiteral("REGISTER user=%1 expires=60").arg(user)));
    // The dot does not match a newline by default, so the whole pattern has to fit within one line
    // of the log.
    const QRegularExpression dnd1(QStringLiteral("REGISTER user=%1 expires=60 .* x-dnd=1").arg(user));
    EXPECT_FALSE(kamailioLog().contains(dnd1));
    const int before = p.lineCount();
    p.send(QStringLiteral("dnd 1"));
    // The search starts after the first registration's line. The binding was asked for 60 s, so a
    // new 200 within about 5 s points to the dnd command and not to a routine renewal.
    EXPECT_GE(p.waitFor({QStringLiteral(" registered code=200")}, 5000, before), 0) << p.transcript().toStdString();
    EXPECT_TRUE(kamailioLog().contains(dnd1));
}

// ---- calls ------------------------------------------------------------------

TEST_F(SipAgainstKamailio, OutgoingCallAnsweredThenWeHangUp)
{
    ProbeProcess& p = probe;
    ASSERT_NO_FATAL_FAILURE(registerProbe(p));
    SippProcess sipp;
    ASSERT_NO_FATAL_FAILURE(callUp(p, sipp, QStringLiteral("uas_answer")));
    // callUp has read everything up to "confirmed", so the events that came before it can be
    // looked up without waiting.
    EXPECT_TRUE(p.seen({QStringLiteral("call #1 new direction=outgoing user=") + sippTarget(sipp)}));
    EXPECT_TRUE(p.seen({QStringLiteral("call #1 progress"), QStringLiteral("code=180")}));
    EXPECT_TRUE(p.seen({QStringLiteral("call #1 accepted originator=remote code=200")}));
    p.send(QStringLiteral("hangup"));
    EXPECT_GE(p.waitFor({QStringLiteral("call #1 ended originator=local cause=bye")}), 0);
    // sipp exits with 0 when its call went through the whole scenario, so this checks the far
    // end's side of the hangup.
    EXPECT_EQ(sipp.waitForExit(), 0) << sipp.output().toStdString();
}

TEST_F(SipAgainstKamailio, OutgoingCallAnsweredThenFarEndHangsUp)
{
    ProbeProcess& p = probe;
    ASSERT_NO_FATAL_FAILURE(registerProbe(p));
    SippProcess sipp;
    ASSERT_NO_FATAL_FAILURE(callUp(p, sipp, QStringLiteral("uas_answer_bye")));
    // The probe is given no command here: the end has to come from the callee's BYE, hence
    // originator=remote.
    EXPECT_GE(p.waitFor({QStringLiteral("call #1 ended originator=remote cause=bye")}), 0) << p.transcript().toStdString();
    EXPECT_EQ(sipp.waitForExit(), 0) << sipp.output().toStdString();
}

// The final answer of the far end, the cause the probe must name for it, and the sipp scenario
// that gives this answer.
struct RefusalCase {
    int code;
    const char* cause;
    const char* scenario;
};

// Joins the fixture with a parameter, so the body below runs once per case with a new user and
// probe.
class SipRefusedCall : public SipAgainstKamailio, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SipRefusedCall, FailsWithTheFarEndsCause)
{
    ProbeProcess& p = probe;
    ASSERT_NO_FATAL_FAILURE(registerProbe(p));
    SippProcess sipp;
    ASSERT_TRUE(sipp.start(QLatin1String(GetParam().scenario)));
    p.send(QStringLiteral("call ") + sippTarget(sipp));
    // Both parts must be on one line: for 486 it holds "call #1 failed originator=remote code=486"
    // and "cause=busy".
    EXPECT_GE(p.waitFor({QStringLiteral("call #1 failed originator=remote code=%1").arg(GetParam().code),
                         QStringLiteral("cause=") + QLatin1String(GetParam().cause)}),
              0)
        << p.transcript().toStdString();
    EXPECT_FALSE(p.seen({QStringLiteral("call #1 accepted")}));
    EXPECT_EQ(sipp.waitForExit(), 0) << sipp.output().toStdString();
}

// The lambda names each instance after its code, so the two tests end in /486 and /603. gtest
// needs unique names: a second case with the same code would need another way of naming.
INSTANTIATE_TEST_SUITE_P(Codes, SipRefusedCall,
                         ::testing::Values(RefusalCase{486, "busy", "uas_busy"}, RefusalCase{603, "rejected", "uas_decline"}),
                         [](const auto& info) { return std::to_string(info.param.code); });

TEST_F(SipAgainstKamailio, CancelBeforeAnswer)
{
    ProbeProcess& p = probe;
    ASSERT_NO_FATAL_FAILURE(registerProbe(p));
    SippProcess sipp;
    ASSERT_TRUE(sipp.start(QStringLiteral("uas_ring_cancel")));
    p.send(QStringLiteral("call ") + sippTarget(sipp));
    // The hangup must wait for a sign of progress, since in SIP a CANCEL may go out only after a
    // provisional answer has come in.
    ASSERT_GE(p.waitFor({QStringLiteral("call #1 progress")}), 0) << p.transcript().toStdString();
    p.send(QStringLiteral("hangup"));
    // A call given up before it was answered is reported as failed with cause canceled, not as
    // ended with cause bye.
    EXPECT_GE(p.waitFor({QStringLiteral("call #1 failed originator=local cause=canceled")}), 0);
    EXPECT_EQ(sipp.waitForExit(), 0) << sipp.output().toStdString();
}

TEST_F(SipAgainstKamailio, CallRefusedAtOnceWhileTheTransportIsDown)
{
    ProbeProcess& p = probe;
    // Nothing listens there: the transport never comes up.
    RefusingPort refusing;
    // A port of 0 means that the socket could not be set up, and there would be no refusing
    // address to connect to.
    ASSERT_NE(refusing.port(), 0);
    ASSERT_TRUE(p.start(QStringLiteral("wss://127.0.0.1:%1").arg(refusing.port()), user, env("QUORVIX_SIP_PASSWORD")));
    // Makes sure that the failed connection has been noticed before the call is tried.
    ASSERT_GE(p.waitFor({QStringLiteral("transport disconnected")}), 0);
    p.send(QStringLiteral("call sipp-1"));
    EXPECT_GE(p.waitFor({QStringLiteral("error call refused")}), 0);
    // Refused at once means that no session came into being, so no line may carry a call number.
    EXPECT_FALSE(p.seen({QStringLiteral("call #")}));
}

TEST_F(SipAgainstKamailio, IncomingCallWhileConnectedGivesThreeSessions)
{
    ProbeProcess& p = probe;
    ASSERT_NO_FATAL_FAILURE(registerProbe(p));
    SippProcess callee; // expects the hold and the resume of the first call
    ASSERT_NO_FATAL_FAILURE(callUp(p, callee, QStringLiteral("uas_hold")));

    // A second call comes in while the first is up: hold the first, take it.
    SippProcess caller2;
    // With -s sipp calls the probe's own user, and -key fills the scenario's keyword caller with
    // ann, the name the probe must report. Unlike the callee above, this sipp places the call
    // itself and so needs Kamailio's UDP address.
    ASSERT_TRUE(caller2.start(QStringLiteral("uac_call"), {QStringLiteral("-s"), user, QStringLiteral("-key"), QStringLiteral("caller"), QStringLiteral("ann")}, kamailioUdp()));
    ASSERT_GE(p.waitFor({QStringLiteral("call #2 new direction=incoming user=ann display=\"Sipp Caller\"")}), 0) << p.transcript().toStdString();
    EXPECT_TRUE(p.seen({QStringLiteral("call #2 progress originator=local code=180")}));
    p.send(QStringLiteral("hold #1"));
    // The first call must be on hold before the second is answered; the callee's scenario waits
    // for exactly this hold.
    ASSERT_GE(p.waitFor({QStringLiteral("call #1 hold originator=local")}), 0);
    p.send(QStringLiteral("answer #2"));
    // An incoming call is confirmed by the caller's ACK, hence originator=remote.
    ASSERT_GE(p.waitFor({QStringLiteral("call #2 confirmed originator=remote")}), 0) << p.transcript().toStdString();

    // A third one rings (waiting) while one is held and one is current.
    SippProcess caller3;
    ASSERT_TRUE(caller3.start(QStringLiteral("uac_call"), {QStringLiteral("-s"), user, QStringLiteral("-key"), QStringLiteral("caller"), QStringLiteral("bob")}, kamailioUdp()));
    ASSERT_GE(p.waitFor({QStringLiteral("call #3 new direction=incoming user=bob")}), 0) << p.transcript().toStdString();
    // No hold is sent for call #2 first: what counts here is that three sessions stand side by
    // side.
    p.send(QStringLiteral("answer #3"));
    ASSERT_GE(p.waitFor({QStringLiteral("call #3 confirmed")}), 0);
    // The text names no call number, so the end of any of the three would show. The check has to
    // stand before the hangups below.
    EXPECT_FALSE(p.seen({QStringLiteral("ended")}));

    // The two later calls go first, so the held call #1 is left over and can still be resumed and
    // hung up, as its callee expects.
    for (int n : {3, 2}) {
        p.send(QStringLiteral("hangup #%1").arg(n));
        EXPECT_GE(p.waitFor({QStringLiteral("call #%1 ended originator=local").arg(n)}), 0);
    }
    p.send(QStringLiteral("resume #1"));
    EXPECT_GE(p.waitFor({QStringLiteral("call #1 unhold originator=local")}), 0);
    p.send(QStringLiteral("hangup #1"));
    EXPECT_GE(p.waitFor({QStringLiteral("call #1 ended originator=local")}), 0);
    EXPECT_EQ(caller3.waitForExit(), 0) << caller3.output().toStdString();
    EXPECT_EQ(caller2.waitForExit(), 0) << caller2.output().toStdString();
    EXPECT_EQ(callee.waitForExit(), 0) << callee.output().toStdString();
}

TEST_F(SipAgainstKamailio, HoldAndResumeCarryTheSdpDirections)
{
    ProbeProcess& p = probe;
    ASSERT_NO_FATAL_FAILURE(registerProbe(p));
    SippProcess sipp; // fails unless the re-INVITEs carry a=sendonly, then a=sendrecv
    ASSERT_NO_FATAL_FAILURE(callUp(p, sipp, QStringLiteral("uas_hold")));
    p.send(QStringLiteral("hold"));
    // The re-INVITE of the hold has to be finished before the resume sends its own, since a SIP
    // dialog carries only one such exchange at a time.
    ASSERT_GE(p.waitFor({QStringLiteral("call #1 hold originator=local")}), 0) << p.transcript().toStdString();
    p.send(QStringLiteral("resume"));
    ASSERT_GE(p.waitFor({QStringLiteral("call #1 unhold originator=local")}), 0) << p.transcript().toStdString();
    // The far end answered recvonly to our hold: never reported as a remote hold.
    EXPECT_FALSE(p.seen({QStringLiteral("hold originator=remote")}));
    p.send(QStringLiteral("hangup"));
    EXPECT_GE(p.waitFor({QStringLiteral("call #1 ended")}), 0);
    EXPECT_EQ(sipp.waitForExit(), 0) << sipp.output().toStdString();
}

TEST_F(SipAgainstKamailio, ReferIsAcceptedAndReported)
{
    ProbeProcess& p = probe;
    ASSERT_NO_FATAL_FAILURE(registerProbe(p));
    SippProcess sipp;
    ASSERT_NO_FATAL_FAILURE(callUp(p, sipp, QStringLiteral("uas_refer")));
    p.send(QStringLiteral("transfer 5551234"));
    // A 202 says only that the transfer request was accepted. Its outcome comes later in a NOTIFY,
    // and the next wait looks for that one: code=200 together with the status line "SIP/2.0 200
    // OK".
    EXPECT_GE(p.waitFor({QStringLiteral("call #1 refer-progress originator=remote code=202")}), 0) << p.transcript().toStdString();
    EXPECT_GE(p.waitFor({QStringLiteral("call #1 refer-progress originator=remote code=200"), QStringLiteral("SIP/2.0 200 OK")}), 0)
        << p.transcript().toStdString();
    p.send(QStringLiteral("hangup"));
    EXPECT_GE(p.waitFor({QStringLiteral("call #1 ended")}), 0);
    EXPECT_EQ(sipp.waitForExit(), 0) << sipp.output().toStdString();
}

// ---- park-slot subscriptions ------------------------------------------------

TEST_F(SipAgainstKamailio, DialogNotifyReachesTheSubscriberAndAnUnsolicitedOneGets481)
{
    ProbeProcess& p = probe;
    ASSERT_NO_FATAL_FAILURE(registerProbe(p));
    // A slot code of this test only, so parallel runs do not meet.
    const QString slot = QStringLiteral("*59%1").arg(QRandomGenerator::global()->bounded(10000, 99999));
    SippProcess notifier;
    // The notifier goes first, because its port is passed to the registrar below as contact_port.
    ASSERT_TRUE(notifier.start(QStringLiteral("notifier"), {QStringLiteral("-key"), QStringLiteral("slot"), slot}));
    SippProcess registrar;
    ASSERT_TRUE(registrar.start(QStringLiteral("register_park"), {QStringLiteral("-key"), QStringLiteral("slot"), slot,
                                                                 QStringLiteral("-key"), QStringLiteral("contact_port"), QString::number(notifier.port())},
                                kamailioUdp()));
    // Awaited before subscribing: until this registration is done, nothing ties the slot to the
    // notifier's port.
    ASSERT_EQ(registrar.waitForExit(), 0) << registrar.output().toStdString();
    p.send(QStringLiteral("subscribe ") + slot);
    // All four parts must be in one event line: the slot, the active state, the confirmed dialog
    // state, and "park+" followed by the slot.
    EXPECT_GE(p.waitFor({QStringLiteral("notify slot=") + slot, QStringLiteral("state=active"), QStringLiteral("<state>confirmed</state>"),
                         QStringLiteral("park+") + slot}),
              0)
        << p.transcript().toStdString();
    EXPECT_EQ(notifier.waitForExit(), 0) << notifier.output().toStdString();

    const int before = p.lineCount();
    SippProcess faker; // succeeds only when its NOTIFY is answered 481
    ASSERT_TRUE(faker.start(QStringLiteral("unsolicited_notify"), {QStringLiteral("-s"), user, QStringLiteral("-key"), QStringLiteral("slot"), slot}, kamailioUdp()));
    EXPECT_EQ(faker.waitForExit(), 0) << faker.output().toStdString();
    spinFor(200);
    EXPECT_FALSE(p.seen({QStringLiteral("notify ")}, before));
}

// ---- reconnection -----------------------------------------------------------

TEST_F(SipAgainstKamailio, ReconnectsAndRegistersAgainAfterKamailioRestarts)
{
    // A private Kamailio, so stopping it disturbs no other test.
    PrivateKamailio kamailio;
    QString error;
    ASSERT_TRUE(kamailio.start(&error)) << error.toStdString();

    ProbeProcess& p = probe;
    // registerProbe cannot be used here, as it passes the shared Kamailio's address and password.
    ASSERT_TRUE(p.start(kamailio.wssUrl(), user, kamailio.password()));
    ASSERT_GE(p.waitFor({QStringLiteral(" registered code=200")}), 0) << p.transcript().toStdString();
    // Taken before the restart, so the first registration does not count and the disconnect falls
    // behind this mark.
    const int before = p.lineCount();
    ASSERT_TRUE(kamailio.restart());
    QElapsedTimer since;
    // Starts when the runner has finished the restart, so the time the restart itself took is not
    // counted.
    since.start();
    EXPECT_GE(p.waitFor({QStringLiteral("transport disconnected")}, 5000, before), 0);
    EXPECT_GE(p.waitFor({QStringLiteral(" registered code=200")}, 15000, before), 0) << p.transcript().toStdString();
    // Holds both waits together to 15 s of real time, also in builds where waitFor stretches its
    // own limits.
    EXPECT_LT(since.elapsed(), 15000);
    // kamailio is destroyed at the end of this body, before the fixture's probe. Quitting here
    // ends the probe while its server is still up.
    p.quit();
}

namespace {

// A process that exists and has not ended (a zombie has ended).
bool running(qint64 pid)
{
    // A process that is gone has no such file, so the failed open is the answer.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    // The state letter follows the command name, which stands in parentheses and may itself
    // contain spaces or a ')'. Hence the last ')' is sought: in "4711 (kamailio) S 1" the letter S
    // stands two places after it.
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() && line.at(close + 2) != 'Z';
}

} // namespace

// Every peer a test starts is stopped whatever the outcome: here the test
// fails (on purpose, in a process of its own) after restarting its Kamailio.
TEST(PrivateKamailioTest, IsStoppedWhenTheTestFailsAfterARestart)
{
    if (qEnvironmentVariableIsEmpty("QUORVIX_KAMAILIO_RUNNER"))
        GTEST_FAIL() << "QUORVIX_KAMAILIO_RUNNER is not set: run these tests through tests/peers/with-peers (scripts/test)";
    // This body is run twice: the outer run passes over this branch and starts the child below,
    // and the child takes the branch and ends in it.
    if (isChildTestRun()) {
        PrivateKamailio kamailio;
        QString error;
        ASSERT_TRUE(kamailio.start(&error)) << error.toStdString();
        ASSERT_TRUE(kamailio.restart());
        QFile out(qEnvironmentVariable("QUORVIX_PRIVATE_KAMAILIO_PID_FILE"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Written after the restart, so it is the id of the process that must be gone later. The
        // parent needs this copy, because the temporary directory with kamailio.pid is removed
        // along with the object.
        out.write(QByteArray::number(kamailio.pid()));
        out.close();
        // FAIL returns from the function, which destroys kamailio; the parent checks what that
        // destructor achieved.
        FAIL() << "failing after the restart, on purpose";
    }
    // The child's Kamailio, for the check and, whatever happens, the clean-up.
    struct ChildKamailio {
        QString pidFile;
        qint64 pid() const
        {
            // The answer is 0 if the child never got as far as writing the file, or if its content
            // is not a number.
            QFile in(pidFile);
            return in.open(QIODevice::ReadOnly) ? in.readAll().trimmed().toLongLong() : 0;
        }
        ~ChildKamailio()
        {
            // When the child has stopped its Kamailio, running() is false and nothing is killed.
            // The test for p > 0 is needed because kill() with 0 would signal the test's own
            // process group.
            if (const qint64 p = pid(); p > 0 && running(p)) ::kill(pid_t(p), SIGKILL);
        }
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared after dir and so destroyed before it: the destructor can still read the pid file.
    const ChildKamailio child{dir.filePath(QStringLiteral("pid"))};
    // The child run finds the file's path through this variable; it is removed again once the
    // child is done.
    qputenv("QUORVIX_PRIVATE_KAMAILIO_PID_FILE", child.pidFile.toUtf8());
    // The name must be this test's own suite and name, so renaming the test means changing it here
    // too.
    const ChildTestRun run = runChildTest(QStringLiteral("PrivateKamailioTest.IsStoppedWhenTheTestFailsAfterARestart"), 90000);
    qunsetenv("QUORVIX_PRIVATE_KAMAILIO_PID_FILE");
    ASSERT_TRUE(run.ended) << run.output.toStdString();
    EXPECT_NE(run.exitCode, 0) << run.output.toStdString();
    // A non-zero exit could also come from a failed start. The message shows that the child got
    // past the restart to its deliberate failure.
    EXPECT_TRUE(run.output.contains(QStringLiteral("on purpose"))) << run.output.toStdString();
    const qint64 pid = child.pid();
    ASSERT_GT(pid, 0) << run.output.toStdString();
    // Polled for up to 5 s, as the process may still be on its way out when the child has ended.
    EXPECT_TRUE(waitUntil([&] { return !running(pid); }, 5000))
        << "the private Kamailio is still running after the failed test";
}
