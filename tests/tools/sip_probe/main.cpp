#include "sip_probe.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QSslCertificate>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// In --serve mode SIGINT and SIGTERM end the probe like "quit" (the account
// is unregistered first): the handler only writes a byte that the event
// loop reads.
int g_signalPipe[2] = {-1, -1};

void onStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sip-probe"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Registers a SIP account over secure WebSocket and runs commands read from stdin, one per line:\n"
        "  register | unregister | dnd 0|1 | call TARGET | answer [#N] | reject CODE [#N] | hangup [#N]\n"
        "  hold [#N] | resume [#N] | mute [#N] | unmute [#N] | dtmf TONES [#N] | transfer TARGET [#N]\n"
        "  subscribe SLOT | message TARGET TEXT | levels [#N] | pair [#N] | stop | quit\n"
        "With --serve no commands are read: the probe runs until SIGINT or SIGTERM.\n"
        "Every event is printed as one line: UTC time, kind, details."));
    p.addHelpOption();
    const QCommandLineOption ws(QStringLiteral("ws"), QStringLiteral("WebSocket address (default wss://DOMAIN:7443)."), QStringLiteral("url"));
    const QCommandLineOption domain(QStringLiteral("domain"), QStringLiteral("PBX domain."), QStringLiteral("domain"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("SIP user (extension)."), QStringLiteral("user"));
    const QCommandLineOption authUser(QStringLiteral("auth-user"), QStringLiteral("Authorization user (default: user)."), QStringLiteral("user"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Password."), QStringLiteral("password"));
    const QCommandLineOption passwordEnv(QStringLiteral("password-env"), QStringLiteral("Read the password from this environment variable."), QStringLiteral("name"));
    const QCommandLineOption display(QStringLiteral("display-name"), QStringLiteral("Display name."), QStringLiteral("name"));
    const QCommandLineOption ca(QStringLiteral("ca"), QStringLiteral("Extra CA certificate file (PEM) trusted for TLS."), QStringLiteral("file"));
    const QCommandLineOption dnd(QStringLiteral("dnd"), QStringLiteral("Do-not-disturb flag sent on REGISTER (0 or 1)."), QStringLiteral("flag"), QStringLiteral("0"));
    const QCommandLineOption noRegister(QStringLiteral("no-register"), QStringLiteral("Connect without registering."));
    const QCommandLineOption trace(QStringLiteral("trace"), QStringLiteral("Print every SIP message sent and received to stderr."));
    const QCommandLineOption expires(QStringLiteral("expires"), QStringLiteral("Registration expiry in seconds (default 60)."), QStringLiteral("seconds"), QStringLiteral("60"));
    const QCommandLineOption media(QStringLiteral("media"),
        QStringLiteral("sdp (default): SDP only, no audio. tone: the real media engine with a generated tone instead of "
                       "the microphone and a level meter instead of the speaker (see the levels and pair commands)."),
        QStringLiteral("mode"), QStringLiteral("sdp"));
    const QCommandLineOption turn(QStringLiteral("turn"), QStringLiteral("TURN relay entry, turn: or turns: (repeatable; tone mode needs one)."), QStringLiteral("url"));
    const QCommandLineOption turnUser(QStringLiteral("turn-user"), QStringLiteral("TURN user name."), QStringLiteral("user"));
    const QCommandLineOption turnCredentialEnv(QStringLiteral("turn-credential-env"), QStringLiteral("Read the TURN credential from this environment variable."), QStringLiteral("name"));
    const QCommandLineOption tone(QStringLiteral("tone"), QStringLiteral("Frequency of the test tone in Hz (default 440)."), QStringLiteral("hz"), QStringLiteral("440"));
    const QCommandLineOption loopbackIce(QStringLiteral("loopback-ice"), QStringLiteral("Offer 127.0.0.1 to the ICE agent (for machines whose only network is loopback)."));
    const QCommandLineOption autoAnswer(QStringLiteral("auto-answer"),
        QStringLiteral("Answer every incoming call this many seconds after it arrived (it rings meanwhile)."), QStringLiteral("seconds"));
    const QCommandLineOption serve(QStringLiteral("serve"),
        QStringLiteral("Read no commands from stdin; run until SIGINT or SIGTERM, then unregister and quit."));
    p.addOptions({expires, ws, domain, user, authUser, password, passwordEnv, display, ca, dnd, noRegister, trace,
                  media, turn, turnUser, turnCredentialEnv, tone, loopbackIce, autoAnswer, serve});
    p.process(app);

    if (!p.isSet(domain) || !p.isSet(user)) {
        std::fprintf(stderr, "sip-probe: --domain and --user are required\n");
        return 2;
    }
    SipProbe::Options o;
    o.domain = p.value(domain);
    o.dnd = p.value(dnd) == QLatin1String("1");
    o.trace = p.isSet(trace);
    SipUserAgentSettings& s = o.settings;
    s.webSocketUrl = QUrl(p.isSet(ws) ? p.value(ws) : QStringLiteral("wss://%1:7443").arg(o.domain));
    if (!s.webSocketUrl.isValid() || (s.webSocketUrl.scheme() != QLatin1String("wss") && s.webSocketUrl.scheme() != QLatin1String("ws"))) {
        std::fprintf(stderr, "sip-probe: --ws must be a ws:// or wss:// address\n");
        return 2;
    }
    s.origin = QStringLiteral("https://") + o.domain;
    s.sipUri = QStringLiteral("sip:%1@%2").arg(p.value(user), o.domain);
    s.authorizationUser = p.isSet(authUser) ? p.value(authUser) : p.value(user);
    s.password = p.isSet(passwordEnv) ? qEnvironmentVariable(p.value(passwordEnv).toLocal8Bit().constData()) : p.value(password);
    s.displayName = p.value(display);
    s.registerOnStart = !p.isSet(noRegister);
    s.registerExpires = qMax(1, p.value(expires).toInt());
    if (p.isSet(ca)) {
        QFile f(p.value(ca));
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "sip-probe: cannot read %s\n", qPrintable(p.value(ca)));
            return 2;
        }
        s.extraCaCertificates = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
        if (s.extraCaCertificates.isEmpty()) {
            std::fprintf(stderr, "sip-probe: no PEM certificate in %s\n", qPrintable(p.value(ca)));
            return 2;
        }
    }
    const QString mediaMode = p.value(media);
    if (mediaMode == QLatin1String("tone")) {
        o.mediaMode = SipProbe::Options::Media::Tone;
        MediaConfig& m = o.media;
        m = MediaConfig::fromEnvironment();
        m.testMode = true;
        bool toneOk = false;
        m.testToneHz = p.value(tone).toDouble(&toneOk);
        if (!toneOk || m.testToneHz < 20.0 || m.testToneHz > 8000.0) {
            std::fprintf(stderr, "sip-probe: --tone must be a frequency between 20 and 8000 Hz\n");
            return 2;
        }
        m.addLoopbackAddress = m.addLoopbackAddress || p.isSet(loopbackIce);
        const QString credential = p.isSet(turnCredentialEnv)
            ? qEnvironmentVariable(p.value(turnCredentialEnv).toLocal8Bit().constData()) : QString();
        m.iceServers = MediaConfig::parseIceServers(p.values(turn).join(QLatin1Char(';')), p.value(turnUser), credential);
        for (const IceServer& server : std::as_const(m.iceServers)) {
            if (!server.url.startsWith(QLatin1String("turn:")) && !server.url.startsWith(QLatin1String("turns:"))) {
                std::fprintf(stderr, "sip-probe: --turn entries must begin with turn: or turns:\n");
                return 2;
            }
        }
        if (m.iceServers.isEmpty()) {
            std::fprintf(stderr, "sip-probe: --media tone needs a --turn entry (media is relayed only)\n");
            return 2;
        }
        m.extraCaCertificates = s.extraCaCertificates;
    } else if (mediaMode != QLatin1String("sdp")) {
        std::fprintf(stderr, "sip-probe: --media must be sdp or tone\n");
        return 2;
    }
    if (p.isSet(autoAnswer)) {
        bool ok = false;
        const double seconds = p.value(autoAnswer).toDouble(&ok);
        if (!ok || seconds < 0 || seconds > 600) {
            std::fprintf(stderr, "sip-probe: --auto-answer must be a number of seconds between 0 and 600\n");
            return 2;
        }
        o.autoAnswerMs = static_cast<int>(seconds * 1000);
    }
    o.serve = p.isSet(serve);
    SipProbe probe(o);
    std::unique_ptr<QSocketNotifier> stopNotifier;
    if (o.serve) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
            std::perror("sip-probe: socketpair");
            return 1;
        }
        stopNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[1], QSocketNotifier::Read);
        QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, &probe, [&probe, &stopNotifier] {
            char byte;
            [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[1], &byte, 1);
            stopNotifier->setEnabled(false);
            probe.execute(QStringLiteral("quit"));
        });
        struct sigaction action = {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    }
    probe.start();
    return app.exec();
}
