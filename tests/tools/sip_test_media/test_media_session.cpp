#include "sip_test_media/test_media_session.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>

TestMediaSession::TestMediaSession(std::shared_ptr<Log> log)
    : m_log(std::move(log)),
      m_sessionId(QRandomGenerator::global()->bounded(100000000u, 999999999u)),
      m_port(2 * int(QRandomGenerator::global()->bounded(10000u, 30000u)))
{
}

TestMediaSession::~TestMediaSession()
{
    *m_alive = false;
}

void TestMediaSession::later(std::function<void()> f)
{
    std::weak_ptr<bool> alive = m_alive;
    QTimer::singleShot(0, [alive, f = std::move(f)] {
        auto a = alive.lock();
        if (a && *a) f();
    });
}

void TestMediaSession::setIce(IceState s)
{
    if (s == m_ice) return;
    m_ice = s;
    if (m_iceListener) m_iceListener(s);
}

QString TestMediaSession::directionAttribute(Direction d)
{
    switch (d) {
    case Direction::SendRecv: return QStringLiteral("sendrecv");
    case Direction::SendOnly: return QStringLiteral("sendonly");
    case Direction::RecvOnly: return QStringLiteral("recvonly");
    case Direction::Inactive: return QStringLiteral("inactive");
    }
    return QString();
}

TestMediaSession::Direction TestMediaSession::answerDirection(const QString& remoteSdp)
{
    if (remoteSdp.contains(QLatin1String("a=sendonly"))) return Direction::RecvOnly;
    if (remoteSdp.contains(QLatin1String("a=recvonly"))) return Direction::SendOnly;
    if (remoteSdp.contains(QLatin1String("a=inactive"))) return Direction::Inactive;
    return Direction::SendRecv;
}

QString TestMediaSession::sdp(Direction direction, int payloadType) const
{
    QString formats;
    QString maps;
    auto add = [&](int pt, const char* map) {
        formats += QLatin1Char(' ') + QString::number(pt);
        maps += QStringLiteral("a=rtpmap:%1 %2\r\n").arg(pt).arg(QLatin1String(map));
    };
    if (payloadType < 0 || payloadType == 0) add(0, "PCMU/8000");
    if (payloadType < 0 || payloadType == 8) add(8, "PCMA/8000");
    if (payloadType < 0 || payloadType == 9) add(9, "G722/8000");
    add(101, "telephone-event/8000");
    return QStringLiteral("v=0\r\n"
                          "o=- %1 %2 IN IP4 127.0.0.1\r\n"
                          "s=-\r\n"
                          "c=IN IP4 127.0.0.1\r\n"
                          "t=0 0\r\n"
                          "m=audio %3 RTP/AVP%4\r\n"
                          "%5"
                          "a=fmtp:101 0-16\r\n"
                          "a=ptime:20\r\n"
                          "a=%6\r\n")
        .arg(m_sessionId)
        .arg(m_version)
        .arg(m_port)
        .arg(formats, maps, directionAttribute(direction));
}

void TestMediaSession::createOffer(Direction direction, SdpCallback done)
{
    ++m_version;
    const QString offer = sdp(direction);
    m_log->offers << offer;
    later([done, offer] { done(offer, QString()); });
}

void TestMediaSession::createAnswer(const QString& remoteOffer, SdpCallback done)
{
    m_log->remoteDescriptions << remoteOffer;
    static const QRegularExpression media(QStringLiteral("^m=audio \\d+ [^ ]+((?: \\d+)+)"), QRegularExpression::MultilineOption);
    const auto m = media.match(remoteOffer);
    int chosen = -1;
    if (m.hasMatch()) {
        for (const QString& f : m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const int pt = f.toInt();
            if (pt == 0 || pt == 8 || pt == 9) {
                chosen = pt;
                break;
            }
        }
    }
    if (chosen < 0) {
        later([done] { done(std::nullopt, QStringLiteral("no common audio codec")); });
        return;
    }
    ++m_version;
    const QString answer = sdp(answerDirection(remoteOffer), chosen);
    m_log->answers << answer;
    later([this, done, answer] {
        done(answer, QString());
        setIce(IceState::Connected);
    });
}

void TestMediaSession::setRemoteAnswer(const QString& remoteAnswer, DoneCallback done)
{
    m_log->remoteDescriptions << remoteAnswer;
    const bool ok = remoteAnswer.startsWith(QLatin1String("v=0")) && remoteAnswer.contains(QLatin1String("m=audio"));
    later([this, done, ok] {
        done(ok ? QString() : QStringLiteral("the answer has no audio"));
        if (ok) setIce(IceState::Connected);
    });
}

void TestMediaSession::setIceStateListener(std::function<void(IceState)> listener)
{
    m_iceListener = std::move(listener);
}

void TestMediaSession::sendDtmf(QChar tone, int)
{
    m_log->dtmf += tone;
}

void TestMediaSession::dispose()
{
    if (m_log->disposed) return;
    m_log->disposed = true;
    *m_alive = false;
    m_ice = IceState::Closed;
}

std::unique_ptr<MediaSession> TestMediaSessionFactory::create()
{
    auto log = std::make_shared<TestMediaSession::Log>();
    logs << log;
    return std::make_unique<TestMediaSession>(log);
}
