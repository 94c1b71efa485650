#include "sip_probe.h"

#include "platform/media/media_session_factory_impl.h"
#include "platform/media/media_session_impl.h"
#include "platform/sip/sip_call.h"
#include "platform/sip/sip_subscription.h"
#include "sip_test_media/test_media_session.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

QString oneLine(const QByteArray& body)
{
    QString s = QString::fromUtf8(body);
    s.replace(QLatin1String("\r\n"), QLatin1String("\\n")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return s;
}

const char* iceStateName(MediaSession::IceState state)
{
    switch (state) {
    case MediaSession::IceState::New: return "new";
    case MediaSession::IceState::Checking: return "checking";
    case MediaSession::IceState::Connected: return "connected";
    case MediaSession::IceState::Completed: return "completed";
    case MediaSession::IceState::Disconnected: return "disconnected";
    case MediaSession::IceState::Failed: return "failed";
    case MediaSession::IceState::Closed: return "closed";
    }
    return "unknown";
}

QString quoted(const QString& s)
{
    QString e = s;
    e.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + e + QLatin1Char('"');
}

} // namespace

SipProbe::SipProbe(const Options& options, QObject* parent)
    : QObject(parent), m_options(options), m_media(makeMedia(options)), m_ua(m_media.get()),
      m_stdin(STDIN_FILENO, QSocketNotifier::Read)
{
    if (options.serve) m_stdin.setEnabled(false);
    else connect(&m_stdin, &QSocketNotifier::activated, this, &SipProbe::onInput);

    connect(&m_ua, &SipUserAgent::transportStateChanged, this, [this](SipTransport::State s) {
        const char* name = s == SipTransport::State::Connected ? "connected"
            : s == SipTransport::State::Connecting ? "connecting" : "disconnected";
        print(QStringLiteral("transport %1").arg(QLatin1String(name)));
    });
    connect(&m_ua, &SipUserAgent::transportError, this, [this](const QString& t) { print(QStringLiteral("transport-error %1").arg(quoted(t))); });
    connect(&m_ua, &SipUserAgent::registrationStateChanged, this,
            [this](SipUserAgent::RegistrationState s, int code, const QString& reason) {
                const char* name = s == SipUserAgent::RegistrationState::Registered ? "registered"
                    : s == SipUserAgent::RegistrationState::Failed ? "registration-failed"
                    : s == SipUserAgent::RegistrationState::Registering ? "registering" : "unregistered";
                print(QStringLiteral("%1 code=%2 reason=%3").arg(QLatin1String(name)).arg(code).arg(quoted(reason)));
            });
    if (options.trace) {
        connect(&m_ua, &SipUserAgent::trace, this, [](bool out, const QByteArray& m) {
            std::fprintf(stderr, "%s %s\n%s\n", qPrintable(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)),
                         out ? ">>>>" : "<<<<", m.constData());
        });
    }
    connect(&m_ua, &SipUserAgent::newCall, this, [this](SipCall* c) {
        const int n = numberOf(c);
        if (m_options.autoAnswerMs < 0 || c->direction() != SipCall::Direction::Incoming) return;
        QTimer::singleShot(m_options.autoAnswerMs, this, [this, n, call = QPointer<SipCall>(c)] {
            // Gone or no longer ringing (cancelled, already answered): nothing to do.
            if (!call || call->state() != SipCall::State::Ringing) return;
            print(QStringLiteral("auto-answer #%1").arg(n));
            call->answer();
        });
    });
    connect(&m_ua, &SipUserAgent::callEvent, this, [this](SipCall* c, const SipCallEvent& e) {
        const int n = numberOf(c);
        QString line = QStringLiteral("call #%1 %2").arg(n).arg(SipCallEvent::typeName(e.type));
        if (e.type == SipCallEvent::Type::New) {
            line += QStringLiteral(" direction=%1 user=%2 display=%3")
                        .arg(c->direction() == SipCall::Direction::Incoming ? QStringLiteral("incoming") : QStringLiteral("outgoing"),
                             c->remoteUser(), quoted(c->remoteDisplayName()));
        }
        line += QStringLiteral(" originator=%1").arg(SipCallEvent::originatorName(e.originator));
        if (e.statusCode) line += QStringLiteral(" code=%1").arg(e.statusCode);
        if (e.cause != SipCallEvent::Cause::None) line += QStringLiteral(" cause=%1").arg(SipCallEvent::causeName(e.cause));
        if (!e.text.isEmpty()) line += QStringLiteral(" text=%1").arg(quoted(e.text));
        print(line);
        if (e.type == SipCallEvent::Type::Accepted || e.type == SipCallEvent::Type::Confirmed) watchMedia(c, n);
        if (e.type == SipCallEvent::Type::Ended || e.type == SipCallEvent::Type::Failed) {
            m_numbers.remove(c);
            m_calls.remove(n);
            m_watched.remove(n);
        }
    });
    connect(&m_ua, &SipUserAgent::notifyReceived, this, [this](SipSubscription* s, const SipMessage& n) {
        print(QStringLiteral("notify slot=%1 from=%2 state=%3 body=%4")
                  .arg(m_slots.value(s), quoted(n.header(QStringLiteral("From"))),
                       n.header(QStringLiteral("Subscription-State")).section(QLatin1Char(';'), 0, 0), oneLine(n.body())));
    });
    connect(&m_ua, &SipUserAgent::messageReceived, this, [this](const QString& from, const QString&, const QByteArray& body) {
        print(QStringLiteral("message from=%1 body=%2").arg(quoted(from), oneLine(body)));
    });
}

std::unique_ptr<MediaSessionFactory> SipProbe::makeMedia(const Options& options)
{
    if (options.mediaMode == Options::Media::Sdp) return std::make_unique<TestMediaSessionFactory>();
    return std::make_unique<MediaSessionFactoryImpl>(options.media);
}

void SipProbe::watchMedia(SipCall* call, int number)
{
    auto* media = dynamic_cast<MediaSessionImpl*>(call->media());
    if (!media || m_watched.contains(number)) return;
    m_watched.insert(number);
    media->setIceStateListener([this, number](MediaSession::IceState state) {
        print(QStringLiteral("ice #%1 state=%2").arg(number).arg(QLatin1String(iceStateName(state))));
    });
    media->setDtmfListener([this, number](QChar tone) { print(QStringLiteral("dtmf #%1 tone=%2").arg(number).arg(tone)); });
    print(QStringLiteral("ice #%1 state=%2").arg(number).arg(QLatin1String(iceStateName(media->iceState()))));
}

bool SipProbe::printLevels(SipCall* call)
{
    auto* media = dynamic_cast<MediaSessionImpl*>(call->media());
    if (!media) return false;
    print(QStringLiteral("levels #%1 sent=%2 received=%3 packets=%4 codec=%5")
              .arg(numberOf(call))
              .arg(media->sentLevel(), 0, 'f', 3)
              .arg(media->receivedLevel(), 0, 'f', 3)
              .arg(media->receivedPackets())
              .arg(media->sendCodec().isEmpty() ? QStringLiteral("none") : media->sendCodec()));
    return true;
}

bool SipProbe::printPair(SipCall* call)
{
    auto* media = dynamic_cast<MediaSessionImpl*>(call->media());
    if (!media) return false;
    const int number = numberOf(call);
    media->readSelectedPair([this, number](const MediaSessionImpl::CandidatePair& pair) {
        if (!pair.valid) {
            print(QStringLiteral("pair #%1 none").arg(number));
            return;
        }
        print(QStringLiteral("pair #%1 local=%2 remote=%3 local-address=%4 remote-address=%5")
                  .arg(number)
                  .arg(pair.localType, pair.remoteType, pair.localAddress, pair.remoteAddress));
    });
    return true;
}

QString SipProbe::dndLine(bool dnd)
{
    return QStringLiteral("X-DND: ") + (dnd ? QLatin1Char('1') : QLatin1Char('0'));
}

void SipProbe::start()
{
    SipUserAgentSettings s = m_options.settings;
    s.extraRegisterHeaders = {dndLine(m_options.dnd)};
    print(QStringLiteral("start uri=%1 ws=%2").arg(s.sipUri, s.webSocketUrl.toString()));
    m_ua.start(s);
}

void SipProbe::print(const QString& line)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    std::fprintf(stdout, "%s %s\n", qPrintable(stamp), line.toUtf8().constData());
    std::fflush(stdout);
}

int SipProbe::numberOf(SipCall* call)
{
    auto it = m_numbers.constFind(call);
    if (it != m_numbers.constEnd()) return *it;
    const int n = m_nextNumber++;
    m_numbers.insert(call, n);
    m_calls.insert(n, call);
    return n;
}

SipCall* SipProbe::callFor(const QStringList& args, int index)
{
    if (args.size() > index && args.at(index).startsWith(QLatin1Char('#'))) return m_calls.value(args.at(index).mid(1).toInt());
    // Without a number: the newest live call.
    int best = 0;
    for (auto it = m_calls.constBegin(); it != m_calls.constEnd(); ++it)
        if (it.value() && it.key() > best) best = it.key();
    return best ? m_calls.value(best).data() : nullptr;
}

void SipProbe::onInput()
{
    char buf[4096];
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n <= 0) {
        m_stdin.setEnabled(false);
        execute(QStringLiteral("quit"));
        return;
    }
    m_pending.append(buf, n);
    qsizetype nl;
    while ((nl = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(nl)).trimmed();
        m_pending.remove(0, nl + 1);
        if (!line.isEmpty() && !execute(line)) print(QStringLiteral("error unknown or malformed command: %1").arg(line));
    }
}

bool SipProbe::execute(const QString& line)
{
    const QStringList a = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (a.isEmpty()) return false;
    const QString cmd = a.first();
    auto needCall = [this](SipCall* c) {
        if (!c) print(QStringLiteral("error no such call"));
        return c != nullptr;
    };
    if (cmd == QLatin1String("register")) m_ua.registerNow();
    else if (cmd == QLatin1String("unregister")) m_ua.unregister();
    else if (cmd == QLatin1String("dnd") && a.size() == 2) {
        m_ua.setExtraRegisterHeaders({dndLine(a.at(1) == QLatin1String("1"))});
        if (m_ua.isRegistered()) m_ua.registerNow();
    } else if (cmd == QLatin1String("call") && a.size() == 2) {
        SipCall* c = m_ua.call(a.at(1));
        if (!c) print(QStringLiteral("error call refused (transport down or bad target)"));
        else print(QStringLiteral("calling #%1 %2").arg(numberOf(c)).arg(a.at(1)));
    } else if (cmd == QLatin1String("answer")) {
        if (SipCall* c = callFor(a, 1); needCall(c)) c->answer();
    } else if (cmd == QLatin1String("reject") && a.size() >= 2) {
        if (SipCall* c = callFor(a, 2); needCall(c)) c->hangUp(a.at(1).toInt());
    } else if (cmd == QLatin1String("hangup")) {
        if (SipCall* c = callFor(a, 1); needCall(c)) c->hangUp();
    } else if (cmd == QLatin1String("hold")) {
        if (SipCall* c = callFor(a, 1); needCall(c)) c->hold();
    } else if (cmd == QLatin1String("resume")) {
        if (SipCall* c = callFor(a, 1); needCall(c)) c->unhold();
    } else if (cmd == QLatin1String("mute") || cmd == QLatin1String("unmute")) {
        if (SipCall* c = callFor(a, 1); needCall(c)) c->mute(cmd == QLatin1String("mute"));
    } else if (cmd == QLatin1String("dtmf") && a.size() >= 2) {
        if (SipCall* c = callFor(a, 2); needCall(c)) c->sendDtmf(a.at(1));
    } else if (cmd == QLatin1String("levels") || cmd == QLatin1String("pair")) {
        if (SipCall* c = callFor(a, 1); needCall(c)) {
            const bool shown = cmd == QLatin1String("levels") ? printLevels(c) : printPair(c);
            if (!shown) print(QStringLiteral("error no media engine on this call (start with --media tone)"));
        }
    } else if (cmd == QLatin1String("transfer") && a.size() >= 2) {
        if (SipCall* c = callFor(a, 2); needCall(c)) c->refer(a.at(1));
    } else if (cmd == QLatin1String("subscribe") && a.size() == 2) {
        const QString target = QStringLiteral("sip:park+%1@%2").arg(a.at(1), m_options.domain);
        SipSubscription* s = m_ua.subscribe(target, QStringLiteral("dialog"), QStringLiteral("application/dialog-info+xml"));
        if (!s) {
            print(QStringLiteral("error subscribe refused (transport down or bad target)"));
        } else {
            m_slots.insert(s, a.at(1));
            connect(s, &SipSubscription::terminated, this, [this, s](int code, const QString& reason) {
                print(QStringLiteral("subscription-ended slot=%1 code=%2 reason=%3").arg(m_slots.take(s)).arg(code).arg(quoted(reason)));
            });
            print(QStringLiteral("subscribing %1").arg(target));
        }
    } else if (cmd == QLatin1String("message") && a.size() >= 3) {
        m_ua.sendMessage(a.at(1), QStringLiteral("text/plain"), a.mid(2).join(QLatin1Char(' ')).toUtf8());
    } else if (cmd == QLatin1String("stop")) {
        m_ua.stop();
        print(QStringLiteral("stopped"));
    } else if (cmd == QLatin1String("quit")) {
        m_ua.stop();
        // Give the un-REGISTER a moment before leaving.
        QTimer::singleShot(m_ua.isConnected() ? 1500 : 0, qApp, &QCoreApplication::quit);
    } else {
        return false;
    }
    return true;
}
